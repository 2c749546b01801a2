#include "DimensionColours.h"

#include "EntityData.h"

#include <adslib.h>

#include <cmath>
#include <memory>
#include <string_view>

namespace {

struct ReleaseList {
    void operator()(resbuf* list) const { acutRelRb(list); }
};

bool IsText(const resbuf* item, std::string_view text)
{
    if (acdbGroupCodeValueType(item->restype) != RTSTR || !item->resval.rstring) return false;
    const ACHAR* value = item->resval.rstring;
    for (char c : text) {
        if (*value++ != static_cast<ACHAR>(c)) return false;
    }
    return *value == 0;
}

// How far the point lies from the line through the segment, against the segment's length.
bool OnLineOf(const AcGePoint3d& from, const AcGePoint3d& to, const AcGePoint3d& point)
{
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double length = std::hypot(dx, dy);
    if (!(length > 0)) return false;
    const double distance = std::abs(dx * (point.y - from.y) - dy * (point.x - from.x)) / length;
    return distance <= 1e-6 * std::max(1.0, length);
}

// A line of the block that runs along an extension line: through one of the points the extension
// lines start from (a line through both is the measured one), along the angle's legs, or the
// leader of an ordinate dimension.
bool IsExtensionLine(const EntityData& dimension, const EntityData& line)
{
    const AcGePoint3d a = line.point(10), b = line.point(11);
    const AcGePoint3d p13 = dimension.point(13), p14 = dimension.point(14);
    const auto along = [&](const AcGePoint3d& p, const AcGePoint3d& q) { return OnLineOf(p, q, a) && OnLineOf(p, q, b); };
    switch (dimension.integer(70) & 7) {
    case 0:  // rotated, horizontal or vertical
    case 1:  // aligned
        return OnLineOf(a, b, p13) != OnLineOf(a, b, p14);
    case 2:  // angular, two lines: 13 to 14 and 10 to 15
        return along(p13, p14) || along(dimension.point(10), dimension.point(15));
    case 5:  // angular, three points: from the vertex 15 to 13 and to 14
        return along(dimension.point(15), p13) || along(dimension.point(15), p14);
    case 6:  // ordinate
        return true;
    default: return false;
    }
}

}  // namespace

DimensionColours ReadDimensionColours(const EntityData& dimension)
{
    DimensionColours colours;
    ads_name name;
    if (!dimension.getName(name)) return colours;
    const std::unique_ptr<resbuf, ReleaseList> applications(acutBuildList(RTSTR, ACRX_T("ACAD"), 0));
    const std::unique_ptr<resbuf, ReleaseList> list(acdbEntGetX(name, applications.get()));
    // DSTYLE { 1070 variable, value ... }: pairs from the brace on.
    const resbuf* item = list.get();
    while (item && !(item->restype == 1000 && IsText(item, "DSTYLE"))) item = item->rbnext;
    if (item) item = item->rbnext;
    if (!item || item->restype != 1002) return colours;
    for (item = item->rbnext; item && item->rbnext && item->restype == 1070; item = item->rbnext->rbnext) {
        const resbuf* value = item->rbnext;
        if (value->restype != 1070) continue;
        switch (item->resval.rint) {
        case 176: colours.line = value->resval.rint; break;
        case 177: colours.extension = value->resval.rint; break;
        case 178: colours.text = value->resval.rint; break;
        default: break;
        }
    }
    return colours;
}

int DimensionColours::of(const EntityData& dimension, const EntityData& part, bool placesText) const
{
    const QString& type = part.type();
    if (type == QLatin1String("TEXT") || type == QLatin1String("MTEXT") || placesText) return text;
    // The definition points mark where the extension lines start.
    if (type == QLatin1String("POINT")) return extension;
    if (type == QLatin1String("LINE") && IsExtensionLine(dimension, part)) return extension;
    return line;
}
