// Points, vectors and matrices of the geometry library, as far as the database uses them.
#pragma once

// Plain coordinate values, zero by default, with points and vectors kept as separate types: point
// minus point gives a vector, and point plus vector gives a point.
class AcGeVector3d {
public:
    AcGeVector3d() = default;
    AcGeVector3d(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
    double x = 0, y = 0, z = 0;
    static const AcGeVector3d kXAxis, kYAxis, kZAxis;
};

class AcGePoint3d {
public:
    AcGePoint3d() = default;
    AcGePoint3d(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
    // Compares exactly, without a tolerance: an x computed as 0.1 + 0.2 does not equal 0.3.
    bool operator==(const AcGePoint3d& other) const { return x == other.x && y == other.y && z == other.z; }
    AcGePoint3d operator+(const AcGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    AcGeVector3d operator-(const AcGePoint3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
    double x = 0, y = 0, z = 0;
    static const AcGePoint3d kOrigin;
};

class AcGePoint2d {
public:
    AcGePoint2d() = default;
    AcGePoint2d(double ax, double ay) : x(ax), y(ay) {}
    double x = 0, y = 0;
};
