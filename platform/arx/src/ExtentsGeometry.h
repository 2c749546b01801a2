// The geometry behind entity extents: points and affine maps in three dimensions, an entity's
// object coordinate system, and a box that curves are added to exactly (conics by their extreme
// points, not by samples), through the map from the entity's coordinates to the world.
#pragma once

#include <dbmain.h>

#include <cmath>
#include <vector>

namespace arx::geometry {

struct Vec3 {
    double x = 0, y = 0, z = 0;

    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
    double operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
    double length() const { return std::sqrt(x * x + y * y + z * z); }
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};

inline Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The unit vector of v, or the fallback when v has no usable length.
inline Vec3 Unit(const Vec3& v, const Vec3& fallback = {0, 0, 1})
{
    const double length = v.length();
    if (!(length > 1e-12) || !std::isfinite(length)) return fallback;
    return v * (1 / length);
}

// p -> linear * p + origin; the columns of the linear part are the images of the axes.
struct Affine {
    Vec3 xAxis{1, 0, 0}, yAxis{0, 1, 0}, zAxis{0, 0, 1};
    Vec3 origin;

    Vec3 applyVector(const Vec3& v) const { return xAxis * v.x + yAxis * v.y + zAxis * v.z; }
    Vec3 apply(const Vec3& p) const { return applyVector(p) + origin; }
    // This map after the inner one: p -> this(inner(p)).
    Affine after(const Affine& inner) const
    {
        return {applyVector(inner.xAxis), applyVector(inner.yAxis), applyVector(inner.zAxis), apply(inner.origin)};
    }
    static Affine Translation(const Vec3& by) { return {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, by}; }
    static Affine Scaling(double sx, double sy, double sz) { return {{sx, 0, 0}, {0, sy, 0}, {0, 0, sz}, {}}; }
    static Affine RotationZ(double radians)
    {
        const double c = std::cos(radians), s = std::sin(radians);
        return {{c, s, 0}, {-s, c, 0}, {0, 0, 1}, {}};
    }
};

// The object coordinate system of an extrusion direction by the arbitrary-axis algorithm: its x axis
// lies in the world's x-y plane unless the direction is within 1/64 of the world's z axis. A zero
// direction gives the world system.
Affine ObjectToWorld(const Vec3& extrusion);

// The arc a polyline segment with a bulge (the tangent of a quarter of its included angle, positive
// counter-clockwise) makes between two points of its plane; false for a straight segment.
struct BulgeArc {
    double centreX = 0, centreY = 0, radius = 0;
    double t0 = 0, t1 = 0;  // angles from the centre, t1 - t0 the signed included angle
};
bool ArcOfBulge(double fromX, double fromY, double toX, double toY, double bulge, BulgeArc& arc);

// Points along a B-spline (rational when weights are given, one per control point) over its whole
// parameter range; empty when the degree, knots and control points do not make a curve.
std::vector<Vec3> SampleSpline(int degree, const std::vector<double>& knots, const std::vector<Vec3>& control,
                               const std::vector<double>& weights);

// The box of everything added, in world coordinates. Points and curves are given in the
// coordinates of `transform` (an entity's OCS, a block's coordinates inside a reference); an
// extrusion (a thickness, in world coordinates) adds every point once more, moved by it.
class ExtentsCollector {
public:
    Affine transform;
    Vec3 extrusion;

    void add(const Vec3& local);
    // centre + u cos t + v sin t for t from t0 to t1 (either order; a whole turn or more is the
    // closed curve): circles, arcs, ellipses, and any of them under a block's scaling.
    void addConic(const Vec3& centre, const Vec3& u, const Vec3& v, double t0, double t1);
    void addWorldBox(const AcDbExtents& box);

    const AcDbExtents& box() const { return m_box; }
    bool isEmpty() const { return !m_box.isValid(); }

private:
    void addWorld(const Vec3& world);
    AcDbExtents m_box;
};

}  // namespace arx::geometry
