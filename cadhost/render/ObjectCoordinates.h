// An entity's object coordinate system (from its extrusion direction by the arbitrary-axis rule),
// seen from above: the views show the world's x-y plane.
#pragma once

#include <gepnt3d.h>

#include <QPointF>
#include <QTransform>

class ObjectCoordinates {
public:
    explicit ObjectCoordinates(const AcGeVector3d& normal);

    QPointF map(double x, double y, double z = 0) const;
    QPointF map(const AcGePoint3d& p) const { return map(p.x, p.y, p.z); }
    QPointF mapVector(double x, double y) const;
    // The plane at the elevation z, as a transform of its x and y.
    QTransform plane(double z) const;

private:
    AcGeVector3d m_xAxis{1, 0, 0};
    AcGeVector3d m_yAxis{0, 1, 0};
    AcGeVector3d m_normal{0, 0, 1};
};
