/*
 * Fetches an entity's data list from the host and offers its groups as typed values. The
 * constructor reads the list and then the type from it; the readers search from the head by group
 * code and use a fallback when the group is absent. Conversions go by the value type of the item's
 * code, which tells which member of the resval union is valid.
 */
#include "EntityData.h"

#include <cadrelease.h>

EntityData::EntityData(const ads_name name)
{
    // Without a name the list stays empty: isValid is false and the readers return their
    // fallbacks.
    if (!name) return;
    ads_name_set(name, m_name);
    m_list.reset(acdbEntGetX(name, nullptr));
    m_type = text(0);
}

bool EntityData::getName(ads_name name) const
{
    if (!m_list) return false;
    ads_name_set(m_name, name);
    return true;
}

// Starts after from, so passing each hit back in visits every item of a repeated code in list
// order.
const resbuf* EntityData::find(int code, const resbuf* from) const
{
    for (const resbuf* item = from ? from->rbnext : m_list.get(); item; item = item->rbnext) {
        if (item->restype == code) return item;
    }
    return nullptr;
}

// A point gives its x, and a kind without a number gives 0.
double EntityData::RealOf(const resbuf* item)
{
    switch (acdbGroupCodeValueType(item->restype)) {
    case RTREAL: return item->resval.rreal;
    case RTSHORT: return item->resval.rint;
    case RTLONG: return item->resval.rlong;
    case RTINT64: return static_cast<double>(item->resval.mnInt64);
    case RT3DPOINT: return item->resval.rpoint[0];
    default: return 0;
    }
}

// Reals lose their fraction: 2.9 gives 2.
int EntityData::IntegerOf(const resbuf* item)
{
    switch (acdbGroupCodeValueType(item->restype)) {
    case RTSHORT: return item->resval.rint;
    case RTLONG: return item->resval.rlong;
    case RTINT64: return static_cast<int>(item->resval.mnInt64);
    case RTREAL: return static_cast<int>(item->resval.rreal);
    default: return 0;
    }
}

QString EntityData::TextOf(const resbuf* item)
{
    if (acdbGroupCodeValueType(item->restype) != RTSTR || !item->resval.rstring) return QString();
#ifdef CAD_UNICODE
    return QString::fromWCharArray(item->resval.rstring);
#else
    return QString::fromUtf8(item->resval.rstring);
#endif
}

AcGePoint3d EntityData::PointOf(const resbuf* item)
{
    if (acdbGroupCodeValueType(item->restype) != RT3DPOINT) return AcGePoint3d();
    return {item->resval.rpoint[0], item->resval.rpoint[1], item->resval.rpoint[2]};
}

std::basic_string<ACHAR> EntityData::rawText(int code) const
{
    const resbuf* item = find(code);
    if (!item || acdbGroupCodeValueType(code) != RTSTR || !item->resval.rstring) return {};
    return item->resval.rstring;
}

QString EntityData::text(int code, const QString& fallback) const
{
    const resbuf* item = find(code);
    return item ? TextOf(item) : fallback;
}

double EntityData::real(int code, double fallback) const
{
    const resbuf* item = find(code);
    return item ? RealOf(item) : fallback;
}

int EntityData::integer(int code, int fallback) const
{
    const resbuf* item = find(code);
    return item ? IntegerOf(item) : fallback;
}

AcGePoint3d EntityData::point(int code, const AcGePoint3d& fallback) const
{
    const resbuf* item = find(code);
    return item ? PointOf(item) : fallback;
}

AcGeVector3d EntityData::normal() const
{
    const resbuf* item = find(210);
    if (!item) return AcGeVector3d(0, 0, 1);
    // Returned as stored; the length is not made 1.
    const AcGePoint3d n = PointOf(item);
    return AcGeVector3d(n.x, n.y, n.z);
}

std::vector<EntityData> EntityData::subEntities() const
{
    std::vector<EntityData> subs;
    ads_name at;
    ads_name_set(m_name, at);
    ads_name next;
    while (acdbEntNext(at, next) == RTNORM) {
        EntityData sub(next);
        const QString type = sub.type();
        if (type != QLatin1String("VERTEX") && type != QLatin1String("ATTRIB")) break;  // SEQEND or the next entity
        subs.push_back(std::move(sub));
        // acdbEntNext steps on from the name in at, so it has to move after each hit or the same
        // entity would come again.
        ads_name_set(next, at);
    }
    return subs;
}
