/*
 * Derives three perpendicular unit axes from an extrusion direction once, in the constructor, and
 * then maps points as weighted sums of them, keeping only the world's x and y. If the axes cannot
 * be derived, the members keep their defaults and the mapping leaves x and y unchanged.
 */
#include "ObjectCoordinates.h"

#include <cmath>

namespace {

AcGeVector3d Cross(const AcGeVector3d& a, const AcGeVector3d& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

bool Normalise(AcGeVector3d& v)
{
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // The negated comparison also rejects NaN. On failure the vector is left untouched.
    if (!(length > 1e-12) || !std::isfinite(length)) return false;
    v = {v.x / length, v.y / length, v.z / length};
    return true;
}

}  // namespace

ObjectCoordinates::ObjectCoordinates(const AcGeVector3d& normal)
{
    AcGeVector3d n = normal;
    if (!Normalise(n)) return;  // a zero extrusion: the world system
    // The arbitrary-axis rule: the x axis lies in the world's x-y plane unless the normal is
    // almost the world's z axis.
    constexpr double kNearZ = 1.0 / 64;
    // For the normal (0, 0, -1) this gives x = (-1, 0, 0) and then y = (0, 1, 0), so the point (5,
    // 2) appears mirrored at (-5, 2).
    AcGeVector3d x = std::abs(n.x) < kNearZ && std::abs(n.y) < kNearZ ? Cross(AcGeVector3d(0, 1, 0), n)
                                                                     : Cross(AcGeVector3d(0, 0, 1), n);
    if (!Normalise(x)) return;
    AcGeVector3d y = Cross(n, x);
    Normalise(y);
    m_xAxis = x;
    m_yAxis = y;
    m_normal = n;
}

QPointF ObjectCoordinates::map(double x, double y, double z) const
{
    return {x * m_xAxis.x + y * m_yAxis.x + z * m_normal.x, x * m_xAxis.y + y * m_yAxis.y + z * m_normal.y};
}

QPointF ObjectCoordinates::mapVector(double x, double y) const
{
    return {x * m_xAxis.x + y * m_yAxis.x, x * m_xAxis.y + y * m_yAxis.y};
}

QTransform ObjectCoordinates::plane(double z) const
{
    return QTransform(m_xAxis.x, m_xAxis.y, m_yAxis.x, m_yAxis.y, z * m_normal.x, z * m_normal.y);
}
