/*
 * Turns an entity's data groups into primitives seen from above, with x and y kept and z dropped.
 * AddEntityGeometry finds the type in a table and hands over to the function listed there, which
 * reads its groups through EntityData and writes to the PrimitiveWriter. Entities given in a plane
 * of their own go through ObjectCoordinates with their normal, while the others are taken in world
 * coordinates. Circles, arcs and bulges stay arcs, to be divided up when a view is drawn; splines
 * are sampled here.
 */
#include "EntityGeometry.h"

#include "CurveSampling.h"
#include "EntityData.h"
#include "HatchBoundary.h"
#include "HatchPattern.h"
#include "ObjectCoordinates.h"
#include "PrimitiveList.h"
#include "SplineSampling.h"
#include "TextContent.h"
#include "TextFont.h"

#include <cmath>
#include <numbers>
#include <string_view>

namespace {

constexpr double kTurn = 2 * std::numbers::pi;
constexpr double kDegree = std::numbers::pi / 180;

QPointF XY(const AcGePoint3d& p)
{
    return {p.x, p.y};
}

std::vector<QPointF> PointsOf(const EntityData& e, int code)
{
    std::vector<QPointF> points;
    for (const resbuf* item = e.find(code); item; item = e.find(code, item)) points.push_back(XY(EntityData::PointOf(item)));
    return points;
}

std::vector<double> RealsOf(const EntityData& e, int code)
{
    std::vector<double> values;
    for (const resbuf* item = e.find(code); item; item = e.find(code, item)) values.push_back(EntityData::RealOf(item));
    return values;
}

// The bulge belongs to the segment that starts at this vertex. It is the tangent of a quarter of
// the arc's angle, so 1 is a half circle and 0 a straight line.
struct Vertex {
    QPointF at;
    double bulge = 0;
};

// A 2D polyline in its object coordinates: straight runs as polylines, bulged segments as arcs, so
// that arcs stay round at any zoom.
void AddPlanarPolyline(const std::vector<Vertex>& vertices, bool closed, const ObjectCoordinates& ocs, double elevation,
                       PrimitiveWriter& out)
{
    if (vertices.empty()) return;
    auto world = [&](QPointF p) { return ocs.map(p.x(), p.y(), elevation); };
    if (vertices.size() == 1) {
        out.point(world(vertices.front().at));
        return;
    }
    std::vector<QPointF> run{world(vertices.front().at)};
    // The segment that closes the outline starts at the last vertex: a square has four when closed
    // and three when open.
    const size_t segments = closed ? vertices.size() : vertices.size() - 1;
    for (size_t s = 0; s < segments; ++s) {
        const Vertex& from = vertices[s];
        const Vertex& to = vertices[(s + 1) % vertices.size()];
        BulgeArc arc;
        if (!ArcOfBulge(from.at, to.at, from.bulge, arc)) {
            run.push_back(world(to.at));
            continue;
        }
        // The straight run is written before the arc, and a new one starts at the arc's end. After
        // two arcs in a row it holds a single point, which is no line.
        if (run.size() > 1) out.polyline(run, false);
        out.arc(world(arc.centre), ocs.mapVector(arc.radius, 0), ocs.mapVector(0, arc.radius), arc.t0, arc.t1);
        run.assign(1, world(to.at));
    }
    if (run.size() > 1) out.polyline(run, false);
}

bool AddLine(const EntityData& e, PrimitiveWriter& out, bool)
{
    out.line(XY(e.point(10)), XY(e.point(11)));
    return true;
}

bool AddPoint(const EntityData& e, PrimitiveWriter& out, bool)
{
    out.point(XY(e.point(10)));
    return true;
}

bool AddCircle(const EntityData& e, PrimitiveWriter& out, bool)
{
    const ObjectCoordinates ocs(e.normal());
    const double radius = e.real(40);
    // Written so that NaN fails too. The type is known, so the answer is still true, with nothing
    // drawn.
    if (!(radius > 0)) return true;
    out.arc(ocs.map(e.point(10)), ocs.mapVector(radius, 0), ocs.mapVector(0, radius), 0, kTurn);
    return true;
}

bool AddArc(const EntityData& e, PrimitiveWriter& out, bool)
{
    const ObjectCoordinates ocs(e.normal());
    const double radius = e.real(40);
    if (!(radius > 0)) return true;
    const double t0 = e.real(50) * kDegree;
    // An end at or before the start moves on by whole turns: t0 = 6 and t1 = 0.5 gives t1 = 6.78,
    // a sweep of 0.78. Equal angles give a full circle.
    double t1 = e.real(51) * kDegree;
    while (t1 <= t0) t1 += kTurn;  // counter-clockwise from start to end
    while (t1 - t0 > kTurn) t1 -= kTurn;
    out.arc(ocs.map(e.point(10)), ocs.mapVector(radius, 0), ocs.mapVector(0, radius), t0, t1);
    return true;
}

bool AddEllipse(const EntityData& e, PrimitiveWriter& out, bool)
{
    const AcGePoint3d major = e.point(11);
    AcGeVector3d n = e.normal();
    // The normal must have length 1, or it would scale the minor axis computed from it.
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (!(length > 0)) n = AcGeVector3d(0, 0, 1);
    else n = AcGeVector3d(n.x / length, n.y / length, n.z / length);
    // With the normal (0, 0, 1), a major axis (4, 0, 0) and a ratio of 0.5, the minor axis is (0,
    // 2).
    const double ratio = e.real(40, 1);
    // The minor axis: the normal crossed with the major axis, scaled by the ratio.
    const QPointF minor((n.y * major.z - n.z * major.y) * ratio, (n.z * major.x - n.x * major.z) * ratio);
    const double t0 = e.real(41, 0);
    // These are parameters of the curve and not angles at the centre. The small allowance below
    // keeps a full ellipse whose sweep exceeds a turn by rounding from shrinking to almost
    // nothing.
    double t1 = e.real(42, kTurn);
    while (t1 <= t0) t1 += kTurn;
    while (t1 - t0 > kTurn + 1e-9) t1 -= kTurn;
    out.arc(XY(e.point(10)), QPointF(major.x, major.y), minor, t0, t1);
    return true;
}

bool AddLightPolyline(const EntityData& e, PrimitiveWriter& out, bool)
{
    std::vector<Vertex> vertices;
    // The order of the items carries the meaning: a 10 starts a vertex and a 42 belongs to the
    // vertex before it, so the two codes cannot be read separately.
    for (const resbuf* item = e.items(); item; item = item->rbnext) {
        if (item->restype == 10) vertices.push_back({XY(EntityData::PointOf(item)), 0});
        else if (item->restype == 42 && !vertices.empty()) vertices.back().bulge = EntityData::RealOf(item);
    }
    AddPlanarPolyline(vertices, e.integer(70) & 1, ObjectCoordinates(e.normal()), e.real(38), out);
    return true;
}

// Faces of a polyface mesh: their visible edges (a negative vertex index hides the edge it starts).
void AddPolyfaceMesh(const std::vector<EntityData>& vertices, PrimitiveWriter& out)
{
    // Positions are collected first, since faces refer to them by number. Flags 128 and 64
    // together mark a position, 128 without 64 a face.
    std::vector<QPointF> positions;
    for (const EntityData& v : vertices) {
        const int flags = v.integer(70);
        if ((flags & 128) && (flags & 64)) positions.push_back(XY(v.point(10)));
    }
    for (const EntityData& v : vertices) {
        const int flags = v.integer(70);
        if (!(flags & 128) || (flags & 64)) continue;
        int corners[4];
        int count = 0;
        for (int code = 71; code <= 74; ++code) {
            const int index = v.integer(code);
            if (index != 0) corners[count++] = index;
        }
        for (int i = 0; i < count; ++i) {
            // Indices count from 1, and the sign is only a mark. Corners 1, -2, 3 draw the edges
            // 1-2 and 3-1 and hide 2-3. An index past the positions drops its edge.
            const int from = corners[i], to = corners[(i + 1) % count];
            if (from < 0) continue;
            const size_t a = static_cast<size_t>(std::abs(from) - 1), b = static_cast<size_t>(std::abs(to) - 1);
            if (a < positions.size() && b < positions.size()) out.line(positions[a], positions[b]);
        }
    }
}

// A polygon mesh of m by n vertices: its rows and columns. A smoothed mesh carries the vertices of
// its surface (vertex flag 8) after those of its control net; the surface is what shows.
void AddPolygonMesh(const EntityData& e, const std::vector<EntityData>& vertices, PrimitiveWriter& out)
{
    const int flags = e.integer(70);
    std::vector<QPointF> control, surface;
    for (const EntityData& v : vertices) (v.integer(70) & 8 ? surface : control).push_back(XY(v.point(10)));
    size_t m = static_cast<size_t>(std::max(e.integer(71), 0)), n = static_cast<size_t>(std::max(e.integer(72), 0));
    const size_t surfaceM = static_cast<size_t>(std::max(e.integer(73), 0)), surfaceN = static_cast<size_t>(std::max(e.integer(74), 0));
    const std::vector<QPointF>* positions = &control;
    // The surface is used only if its vertex count matches its own two sizes; otherwise the
    // control net shows.
    if ((flags & 4) && !surface.empty() && surface.size() == surfaceM * surfaceN) {
        positions = &surface;
        m = surfaceM;
        n = surfaceN;
    }
    if (m * n != positions->size() || m == 0 || n == 0) {
        for (QPointF p : *positions) out.point(p);
        return;
    }
    const std::vector<QPointF>& grid = *positions;
    // Vertices lie row by row: with m = 3 and n = 4, row 1 is 4 to 7 and column 1 is 1, 5, 9. Flag
    // 32 closes the rows and flag 1 the columns.
    for (size_t i = 0; i < m; ++i) out.polyline(std::vector<QPointF>(grid.begin() + i * n, grid.begin() + (i + 1) * n), flags & 32);
    for (size_t j = 0; j < n; ++j) {
        std::vector<QPointF> column;
        for (size_t i = 0; i < m; ++i) column.push_back(grid[i * n + j]);
        out.polyline(column, flags & 1);
    }
}

bool AddHeavyPolyline(const EntityData& e, PrimitiveWriter& out, bool)
{
    const int flags = e.integer(70);
    const std::vector<EntityData> vertices = e.subEntities();
    if (flags & 64) {
        AddPolyfaceMesh(vertices, out);
        return true;
    }
    if (flags & 16) {
        AddPolygonMesh(e, vertices, out);
        return true;
    }
    // Frame points of a spline-fit polyline (vertex flag 16) are not on the curve.
    if (flags & 8) {
        std::vector<QPointF> points;
        for (const EntityData& v : vertices) {
            if (!(v.integer(70) & 16)) points.push_back(XY(v.point(10)));
        }
        out.polyline(points, flags & 1);
        return true;
    }
    std::vector<Vertex> planar;
    for (const EntityData& v : vertices) {
        if (!(v.integer(70) & 16)) planar.push_back({XY(v.point(10)), v.real(42)});
    }
    // The vertices share one height, the z of the polyline's own point.
    AddPlanarPolyline(planar, flags & 1, ObjectCoordinates(e.normal()), e.point(10).z, out);
    return true;
}

// Single-line text: the alignment point and justification place the line, as the host does.
void AddTextLine(const EntityData& e, PrimitiveWriter& out, const QString& content, int verticalCode)
{
    const QString text = PlainText(content);
    if (text.isEmpty()) return;
    const ObjectCoordinates ocs(e.normal());
    const AcGePoint3d first = e.point(10);
    const AcGePoint3d second = e.point(11, first);
    double height = e.real(40, 1);
    if (!(height > 0)) height = 1;
    double widthFactor = e.real(41, 1);
    if (!(widthFactor > 0)) widthFactor = 1;
    double rotation = e.real(50) * kDegree;
    const int mirror = e.integer(71);
    const int horizontal = e.integer(72);
    const int vertical = e.integer(verticalCode);
    const double advance = textfont::Advance(text);

    // Left-justified text on the baseline stands at the first point; other justifications use the
    // second, if there is one.
    AcGePoint3d anchor = (horizontal == 0 && vertical == 0) || !e.has(11) ? first : second;
    double along = horizontal == 1 || horizontal == 4 ? 0.5 : horizontal == 2 ? 1.0 : 0.0;
    if ((horizontal == 3 || horizontal == 5) && e.has(11)) {
        // Aligned (the height follows) or fit (the width follows) between the two points.
        const double dx = second.x - first.x, dy = second.y - first.y;
        const double length = std::hypot(dx, dy);
        // Over a distance of 12, a text with an advance of 4 gets height 3 when aligned at width
        // factor 1; when fitted at height 2 it gets width factor 1.5.
        if (length > 0 && advance > 0) {
            rotation = std::atan2(dy, dx);
            if (horizontal == 3) height = length / (advance * widthFactor);
            else widthFactor = length / (advance * height);
        }
        anchor = first;
        along = 0;
    }
    // A negative value puts the baseline below the anchor: half a capital's height for middle, a
    // whole one for top.
    double baseline = 0;  // of the anchor, in text units
    if (vertical == 1) baseline = textfont::Descent();
    else if (vertical == 2 || (vertical == 0 && horizontal == 4)) baseline = -0.5;
    else if (vertical == 3) baseline = -1;

    const double c = std::cos(rotation), s = std::sin(rotation);
    // Flag 2 mirrors left to right and flag 4 upside down. The origin is offset along the mirrored
    // axes, so a centred or right-justified text still centres or ends at its anchor.
    const double xSign = mirror & 2 ? -1 : 1, ySign = mirror & 4 ? -1 : 1;
    const QPointF xAxis(c * height * widthFactor * xSign, s * height * widthFactor * xSign);
    const QPointF yAxis(-s * height * ySign, c * height * ySign);
    const QPointF origin = QPointF(anchor.x, anchor.y) + xAxis * (-along * advance) + yAxis * baseline;
    const QPointF worldX = ocs.mapVector(xAxis.x(), xAxis.y()), worldY = ocs.mapVector(yAxis.x(), yAxis.y());
    const QPointF worldOrigin = ocs.map(origin.x(), origin.y(), anchor.z);
    out.text(text, {worldX.x(), worldX.y(), worldY.x(), worldY.y(), worldOrigin.x(), worldOrigin.y()}, advance);
}

bool AddText(const EntityData& e, PrimitiveWriter& out, bool)
{
    // TEXT keeps its vertical justification in group 73, attributes keep theirs in 74.
    AddTextLine(e, out, e.text(1), 73);
    return true;
}

bool AddAttribute(const EntityData& e, PrimitiveWriter& out, bool)
{
    if (e.integer(70) & 1) return true;  // invisible
    AddTextLine(e, out, e.text(1), 74);
    return true;
}

bool AddAttributeDefinition(const EntityData& e, PrimitiveWriter& out, bool inBlock)
{
    const int flags = e.integer(70);
    // In a block only constant attributes show (the references carry the others); on their own
    // the definitions show their tags.
    if (inBlock) {
        // Flag 2 marks a constant attribute, flag 1 an invisible one.
        if ((flags & 2) && !(flags & 1)) AddTextLine(e, out, e.text(1), 74);
        return true;
    }
    AddTextLine(e, out, e.text(2), 74);
    return true;
}

// The lines of a paragraph that fit the reference width, broken between words.
QStringList WrapParagraph(const QString& paragraph, double widthInTextUnits)
{
    if (!(widthInTextUnits > 0) || textfont::Advance(paragraph) <= widthInTextUnits) return {paragraph};
    QStringList lines;
    QString line;
    for (const QString& word : paragraph.split(u' ')) {
        const QString candidate = line.isEmpty() ? word : line + u' ' + word;
        // A word wider than the width gets a line of its own and is not cut, since a break needs
        // something already on the line.
        if (!line.isEmpty() && textfont::Advance(candidate) > widthInTextUnits) {
            lines << line;
            line = word;
        } else {
            line = candidate;
        }
    }
    lines << line;
    return lines;
}

bool AddMText(const EntityData& e, PrimitiveWriter& out, bool)
{
    QString contents;
    // Long contents are split over several groups 3 with the end in group 1; reading them in list
    // order puts the text together again.
    for (const resbuf* item = e.items(); item; item = item->rbnext) {
        if (item->restype == 3 || item->restype == 1) contents += EntityData::TextOf(item);
    }
    double height = e.real(40, 1);
    if (!(height > 0)) height = 1;
    double spacing = e.real(44, 1);
    if (!(spacing > 0)) spacing = 1;
    const int attachment = std::clamp(e.integer(71, 1), 1, 9);
    const ObjectCoordinates ocs(e.normal());

    QPointF direction(1, 0);
    const AcGePoint3d axis = e.point(11);
    // A direction vector goes before the rotation angle. If the angle's direction has no length
    // when seen from above, nothing is drawn.
    if (e.has(11) && (axis.x != 0 || axis.y != 0)) direction = QPointF(axis.x, axis.y);
    else direction = ocs.mapVector(std::cos(e.real(50)), std::sin(e.real(50)));
    const double length = std::hypot(direction.x(), direction.y());
    if (!(length > 0)) return true;
    direction /= length;
    const AcGeVector3d n = e.normal();
    const double up = n.z < 0 ? -1 : 1;  // seen from below, the text is mirrored
    const QPointF xAxis = direction * height;
    const QPointF yAxis = QPointF(-direction.y(), direction.x()) * height * up;

    QStringList lines;
    // The reference width is turned into text units, in which advances are measured. Empty lines
    // at the end are then removed, since they would count towards the block's height.
    for (const QString& paragraph : PlainMTextParagraphs(contents)) lines << WrapParagraph(paragraph, e.real(41) / height);
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty()) lines.removeLast();
    if (lines.isEmpty()) return true;

    const double lineStep = 5.0 / 3.0 * spacing;  // the host's line spacing, in text heights
    const double blockHeight = (lines.size() - 1) * lineStep + 1;
    // Attachments run row by row from the top left: 6 is row 1, column 2, the middle right.
    const int row = (attachment - 1) / 3, column = (attachment - 1) % 3;
    const double top = row == 0 ? 0 : row == 1 ? blockHeight / 2 : blockHeight;
    const double along = column * 0.5;
    const QPointF insertion = XY(e.point(10));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.trimmed().isEmpty()) continue;
        const double advance = textfont::Advance(line);
        // Three lines at spacing 1 make a block 4.33 high; attached at the middle, their baselines
        // lie at 1.17, -0.5 and -2.17 heights from the insertion point. Blank lines are skipped
        // but keep their place through i.
        const QPointF origin = insertion + xAxis * (-along * advance) + yAxis * (top - 1 - i * lineStep);
        out.text(line, {xAxis.x(), xAxis.y(), yAxis.x(), yAxis.y(), origin.x(), origin.y()}, advance);
    }
    return true;
}

bool AddSpline(const EntityData& e, PrimitiveWriter& out, bool)
{
    const std::vector<QPointF> control = PointsOf(e, 10);
    const std::vector<QPointF> fit = PointsOf(e, 11);
    const std::vector<double> weights = RealsOf(e, 41);
    // Weights are passed on only when there is one for each control point. If sampling yields
    // nothing, the fit points joined by straight lines take its place, or the control points when
    // there are none.
    std::vector<QPointF> points = SampleSpline(e.integer(71, 3), RealsOf(e, 40), control,
                                               weights.size() == control.size() ? weights : std::vector<double>());
    if (points.empty()) points = fit.empty() ? control : fit;
    out.polyline(points, false);
    return true;
}

// Solids and traces: the third and fourth corners swap places in the outline.
bool AddSolid(const EntityData& e, PrimitiveWriter& out, bool)
{
    const ObjectCoordinates ocs(e.normal());
    const QPointF a = ocs.map(e.point(10)), b = ocs.map(e.point(11)), c = ocs.map(e.point(12));
    const QPointF d = e.has(13) ? ocs.map(e.point(13)) : c;
    // Stored corners (0, 0), (1, 0), (0, 1), (1, 1) would cross like a bow tie; taken as a, b, d,
    // c they go round the square.
    std::vector<QPointF> outline{a, b, d};
    if (d != c) outline.push_back(c);
    out.fill({outline});
    return true;
}

bool AddFace(const EntityData& e, PrimitiveWriter& out, bool)
{
    // A face without a fourth corner repeats the third, which makes an edge of no length that the
    // loop skips.
    const QPointF corners[4] = {XY(e.point(10)), XY(e.point(11)), XY(e.point(12)), XY(e.point(13, e.point(12)))};
    const int hidden = e.integer(70);
    for (int i = 0; i < 4; ++i) {
        const QPointF from = corners[i], to = corners[(i + 1) % 4];
        // Bit i hides the edge that starts at corner i: 5 hides the first and the third.
        if (!(hidden & (1 << i)) && from != to) out.line(from, to);
    }
    return true;
}

// A pattern hatch gives at most this many segments; a denser one shows its boundary.
constexpr size_t kMostPatternSegments = 200'000;

bool AddHatch(const EntityData& e, PrimitiveWriter& out, bool)
{
    QTransform plane;
    std::vector<std::vector<QPointF>> loops = HatchBoundaryLoopsInPlane(e, plane);
    const bool filled = (e.integer(70) & 1) || e.integer(450) == 1;  // solid, or a gradient
    std::vector<QPointF> pattern;
    // The pattern is computed against loops still in the hatch's plane, so they must not be mapped
    // before this. If it fails, the boundary is drawn instead.
    if (!filled && HatchPatternSegments(e, loops, kMostPatternSegments, pattern)) {
        for (QPointF& p : pattern) p = plane.map(p);
        out.segments(pattern, 0, pattern.size());
        return true;
    }
    for (std::vector<QPointF>& loop : loops) {
        for (QPointF& p : loop) p = plane.map(p);
    }
    if (filled) {
        // All loops go into one fill, so that inner ones become holes when it is painted.
        out.fill(loops);
        return true;
    }
    for (const std::vector<QPointF>& loop : loops) out.polyline(loop, true);
    return true;
}

bool AddLeader(const EntityData& e, PrimitiveWriter& out, bool)
{
    out.polyline(PointsOf(e, 10), false);
    return true;
}

bool AddRay(const EntityData& e, PrimitiveWriter& out, bool)
{
    // Group 11 is a direction and not a second point; the last argument tells a line without ends
    // from a ray.
    out.ray(XY(e.point(10)), XY(e.point(11)), false);
    return true;
}

bool AddXline(const EntityData& e, PrimitiveWriter& out, bool)
{
    out.ray(XY(e.point(10)), XY(e.point(11)), true);
    return true;
}

struct TypeGeometry {
    std::u16string_view type;
    bool (*add)(const EntityData&, PrimitiveWriter&, bool inBlock);
};

const TypeGeometry kTypes[] = {
    {u"LINE", &AddLine},          {u"POINT", &AddPoint},       {u"CIRCLE", &AddCircle},
    {u"ARC", &AddArc},            {u"ELLIPSE", &AddEllipse},   {u"LWPOLYLINE", &AddLightPolyline},
    {u"POLYLINE", &AddHeavyPolyline}, {u"TEXT", &AddText},     {u"ATTRIB", &AddAttribute},
    {u"ATTDEF", &AddAttributeDefinition}, {u"MTEXT", &AddMText}, {u"SPLINE", &AddSpline},
    {u"SOLID", &AddSolid},        {u"TRACE", &AddSolid},       {u"3DFACE", &AddFace},
    {u"HATCH", &AddHatch},        {u"LEADER", &AddLeader},     {u"RAY", &AddRay},
    {u"XLINE", &AddXline},
};

}  // namespace

bool AddEntityGeometry(const EntityData& entity, PrimitiveWriter& out, bool inBlock)
{
    const QString& type = entity.type();
    for (const TypeGeometry& geometry : kTypes) {
        if (QStringView(type) == QStringView(geometry.type.data(), static_cast<qsizetype>(geometry.type.size()))) {
            return geometry.add(entity, out, inBlock);
        }
    }
    // False says only that the type is not in the table; a known type that draws nothing gives
    // true.
    return false;
}
