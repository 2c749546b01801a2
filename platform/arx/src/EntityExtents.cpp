// getGeomExtents: one function per kind of geometry, chosen by the entity's run-time class from a
// table, each reading the entity's own groups. Coordinates are taken in the system each type keeps
// them in: world for lines, points, 3D polylines, ellipses, splines and multiline texts; the
// object coordinate system of the extrusion direction for circles, arcs, 2D polylines, solids,
// texts, hatches and block references.
#include "EntityExtents.h"

#include "DatabaseImpl.h"
#include "EntityGroups.h"

#include <dbdim.h>
#include <dbents.h>

#include <algorithm>
#include <numbers>
#include <unordered_map>

namespace arx {

namespace {

using geometry::Affine;
using geometry::ExtentsCollector;
using geometry::Vec3;

constexpr double kTurn = 2 * std::numbers::pi;
constexpr double kDegree = std::numbers::pi / 180;
// Block references nest at most this deep, so that a block that holds itself ends.
constexpr int kMaxDepth = 16;

struct Entity {
    const DatabaseImpl& db;
    uint32_t record;
    const EntityGroups& groups;
    ExtentsCollector& out;
    int depth;
};

// Switches the collector to the entity's object coordinate system, with its thickness.
void EnterObjectCoordinates(const Entity& e)
{
    e.out.transform = e.out.transform.after(geometry::ObjectToWorld(e.groups.normal()));
    e.out.extrusion = e.out.transform.applyVector({0, 0, e.groups.real(39, 0)});
}

// A thickness along the extrusion direction of an entity that keeps world coordinates.
void ExtrudeInWorld(const Entity& e)
{
    e.out.extrusion = e.out.transform.applyVector(geometry::Unit(e.groups.normal()) * e.groups.real(39, 0));
}

// Counter-clockwise sweep from the start angle to the end angle, both in radians.
double SweepEnd(double start, double end)
{
    while (end <= start) end += kTurn;
    while (end - start > kTurn) end -= kTurn;
    return end;
}

// ---- Curves ---------------------------------------------------------------------------------------

bool AddLine(const Entity& e)
{
    ExtrudeInWorld(e);
    e.out.add(e.groups.point(10));
    e.out.add(e.groups.point(11));
    return true;
}

bool AddPoint(const Entity& e)
{
    if (!e.groups.has(10)) return false;
    ExtrudeInWorld(e);
    e.out.add(e.groups.point(10));
    return true;
}

bool AddCircle(const Entity& e)
{
    const double r = e.groups.real(40, 0);
    if (!(r >= 0)) return false;
    EnterObjectCoordinates(e);
    e.out.addConic(e.groups.point(10), {r, 0, 0}, {0, r, 0}, 0, kTurn);
    return true;
}

bool AddArc(const Entity& e)
{
    const double r = e.groups.real(40, 0);
    if (!(r >= 0)) return false;
    EnterObjectCoordinates(e);
    const double start = e.groups.real(50, 0) * kDegree;
    e.out.addConic(e.groups.point(10), {r, 0, 0}, {0, r, 0}, start, SweepEnd(start, e.groups.real(51, 360) * kDegree));
    return true;
}

bool AddEllipse(const Entity& e)
{
    const Vec3 major = e.groups.point(11);
    if (!(major.length() > 0)) return false;
    const Vec3 minor = geometry::Cross(geometry::Unit(e.groups.normal()), major) * e.groups.real(40, 1);
    const double start = e.groups.real(41, 0);
    e.out.addConic(e.groups.point(10), major, minor, start, SweepEnd(start, e.groups.real(42, kTurn)));
    return true;
}

struct PlanarVertex {
    double x = 0, y = 0, bulge = 0, startWidth = 0, endWidth = 0;
};

// A polyline of the OCS plane at an elevation: straight segments and arcs of their bulges, each as
// wide as its widths make it.
bool AddPlanarPolyline(const std::vector<PlanarVertex>& vertices, bool closed, double elevation, ExtentsCollector& out)
{
    if (vertices.empty()) return false;
    if (vertices.size() == 1) {
        out.add({vertices.front().x, vertices.front().y, elevation});
        return true;
    }
    const size_t segments = closed ? vertices.size() : vertices.size() - 1;
    for (size_t s = 0; s < segments; ++s) {
        const PlanarVertex& from = vertices[s];
        const PlanarVertex& to = vertices[(s + 1) % vertices.size()];
        geometry::BulgeArc arc;
        if (geometry::ArcOfBulge(from.x, from.y, to.x, to.y, from.bulge, arc)) {
            // A wide arc lies between the arcs half its width inside and outside; where the width
            // changes along the arc, the wider end bounds it.
            const double half = std::max(std::abs(from.startWidth), std::abs(from.endWidth)) / 2;
            const Vec3 centre{arc.centreX, arc.centreY, elevation};
            for (double r : {arc.radius + half, arc.radius - half}) {
                if (r > 0) out.addConic(centre, {r, 0, 0}, {0, r, 0}, arc.t0, arc.t1);
                else out.add(centre);
            }
            continue;
        }
        const double dx = to.x - from.x, dy = to.y - from.y;
        const Vec3 across = geometry::Unit({-dy, dx, 0}, {0, 0, 0});
        for (double side : {-0.5, 0.5}) {
            out.add(Vec3{from.x, from.y, elevation} + across * (side * from.startWidth));
            out.add(Vec3{to.x, to.y, elevation} + across * (side * from.endWidth));
        }
    }
    return true;
}

bool AddLightweightPolyline(const Entity& e)
{
    const EntityGroups& g = e.groups;
    const double constantWidth = g.real(43, 0);
    std::vector<PlanarVertex> vertices;
    for (size_t i = 0; i < g.size(); ++i) {
        switch (g.code(i)) {
        case 10: {
            const Vec3 p = g.pointAt(i);
            vertices.push_back({p.x, p.y, 0, constantWidth, constantWidth});
            break;
        }
        case 40: if (!vertices.empty()) vertices.back().startWidth = g.realAt(i); break;
        case 41: if (!vertices.empty()) vertices.back().endWidth = g.realAt(i); break;
        case 42: if (!vertices.empty()) vertices.back().bulge = g.realAt(i); break;
        default: break;
        }
    }
    EnterObjectCoordinates(e);
    return AddPlanarPolyline(vertices, g.integer(70, 0) & 1, g.real(38, 0), e.out);
}

// The vertex records that follow a polyline, with their groups read.
template <class Visit>
void ForEachVertex(const Entity& e, Visit visit)
{
    for (uint32_t sub : e.db.SubEntitiesOf(e.record)) {
        const ObjectRecord& r = e.db.records[sub];
        if (r.is(kErased) || !r.objectClass->isDerivedFrom(AcDbVertex::desc())) continue;
        visit(EntityGroups(e.db.drawing, e.db.TagsOf(sub)));
    }
}

// Vertex flag 16: a frame point of a spline-fit polyline, which the curve does not pass through.
constexpr int64_t kFrameVertex = 16;

bool Add2dPolyline(const Entity& e)
{
    const EntityGroups& g = e.groups;
    const double startWidth = g.real(40, 0), endWidth = g.real(41, 0);
    std::vector<PlanarVertex> vertices;
    ForEachVertex(e, [&](const EntityGroups& v) {
        if (v.integer(70, 0) & kFrameVertex) return;
        const Vec3 p = v.point(10);
        vertices.push_back({p.x, p.y, v.real(42, 0), v.real(40, startWidth), v.real(41, endWidth)});
    });
    EnterObjectCoordinates(e);
    return AddPlanarPolyline(vertices, g.integer(70, 0) & 1, g.point(10).z, e.out);
}

bool Add3dPolyline(const Entity& e)
{
    bool any = false;
    ForEachVertex(e, [&](const EntityGroups& v) {
        if (v.integer(70, 0) & kFrameVertex) return;
        e.out.add(v.point(10));
        any = true;
    });
    return any;
}

bool AddPolygonMesh(const Entity& e)
{
    bool any = false;
    ForEachVertex(e, [&](const EntityGroups& v) {
        e.out.add(v.point(10));
        any = true;
    });
    return any;
}

// A polyface mesh's vertices carry flag 64; its face records (128 alone) hold no position.
bool AddPolyFaceMesh(const Entity& e)
{
    bool any = false;
    ForEachVertex(e, [&](const EntityGroups& v) {
        if (!(v.integer(70, 0) & 64)) return;
        e.out.add(v.point(10));
        any = true;
    });
    return any;
}

// A vertex on its own: a 2D polyline's vertex lies in its polyline's plane.
bool AddVertex(const Entity& e)
{
    const int64_t flags = e.groups.integer(70, 0);
    if ((flags & 128) && !(flags & 64)) return false;  // a face record
    const Vec3 p = e.groups.point(10);
    const ObjectRecord& r = e.db.records[e.record];
    if (r.owner != kNone && e.db.records[r.owner].objectClass->isDerivedFrom(AcDb2dPolyline::desc())) {
        const EntityGroups polyline(e.db.drawing, e.db.TagsOf(r.owner));
        e.out.transform = e.out.transform.after(geometry::ObjectToWorld(polyline.normal()));
        e.out.add({p.x, p.y, polyline.point(10).z});
        return true;
    }
    e.out.add(p);
    return true;
}

bool AddSpline(const Entity& e)
{
    const EntityGroups& g = e.groups;
    const std::vector<Vec3> control = g.points(10);
    const std::vector<double> weights = g.reals(41);
    const bool weighted = weights.size() == control.size();
    std::vector<Vec3> points = geometry::SampleSpline(static_cast<int>(g.integer(71, 3)), g.reals(40), control,
                                                      weighted ? weights : std::vector<double>());
    // Without a curve to evaluate, the fit points lie on it, and the control points bound it.
    if (points.empty()) points = g.points(11);
    if (points.empty()) points = control;
    for (const Vec3& p : points) e.out.add(p);
    return !points.empty();
}

bool AddLeader(const Entity& e)
{
    const std::vector<Vec3> vertices = e.groups.points(10);
    for (const Vec3& p : vertices) e.out.add(p);
    return !vertices.empty();
}

// A multiline: each element runs at its offset along the miter direction of every vertex.
bool AddMline(const Entity& e)
{
    const EntityGroups& g = e.groups;
    const int64_t vertexCount = g.integer(72, 0), elementCount = g.integer(73, 0);
    const size_t first = g.find(11);
    if (first == EntityGroups::npos) return false;
    GroupCursor c(g, first);
    bool any = false;
    for (int64_t i = 0; i < vertexCount; ++i) {
        Vec3 vertex, direction, miter;
        if (!c.takePoint(11, vertex) || !c.takePoint(12, direction) || !c.takePoint(13, miter)) break;
        e.out.add(vertex);
        any = true;
        for (int64_t element = 0; element < elementCount; ++element) {
            int64_t count = 0;
            if (!c.takeInteger(74, count)) break;
            for (int64_t k = 0; k < count; ++k) {
                double parameter = 0;
                if (!c.takeReal(41, parameter)) break;
                if (k == 0) e.out.add(vertex + geometry::Unit(miter, {0, 0, 0}) * parameter);
            }
            if (!c.takeInteger(75, count)) break;
            for (int64_t k = 0; k < count; ++k) c.take(42);
        }
    }
    return any;
}

// ---- Areas ----------------------------------------------------------------------------------------

// Solids and traces: three or four corners in the OCS.
bool AddSolid(const Entity& e)
{
    EnterObjectCoordinates(e);
    for (int code : {10, 11, 12, 13}) {
        if (e.groups.has(code)) e.out.add(e.groups.point(code));
    }
    return true;
}

bool AddFace(const Entity& e)
{
    for (int code : {10, 11, 12, 13}) {
        if (e.groups.has(code)) e.out.add(e.groups.point(code));
    }
    return true;
}

// The angle of a point on an ellipse, seen from its centre and measured from its major axis, as
// the parameter of that point; whole turns are kept.
double EllipseParameter(double angle, double ratio)
{
    const double turns = std::floor(angle / kTurn);
    const double within = angle - turns * kTurn;
    double parameter = std::atan2(std::sin(within), ratio * std::cos(within));
    if (parameter < 0) parameter += kTurn;
    return parameter + turns * kTurn;
}

// An edge's angles in degrees, with its direction flag, as the range of the curve's parameter.
// A clockwise edge keeps its angles as if mirrored: it runs from -start to -end.
void EdgeRange(double start, double end, bool counterClockwise, double ratio, double& t0, double& t1)
{
    double a = start * kDegree, b = end * kDegree;
    if (!counterClockwise) {
        a = -a;
        b = -b;
        std::swap(a, b);
    }
    t0 = EllipseParameter(a, ratio);
    t1 = SweepEnd(t0, EllipseParameter(b, ratio));
}

bool AddPolylinePath(GroupCursor& c, ExtentsCollector& out, double elevation)
{
    int64_t hasBulge = 0, closed = 0, count = 0;
    c.takeInteger(72, hasBulge);
    c.takeInteger(73, closed);
    if (!c.takeInteger(93, count)) return false;
    std::vector<PlanarVertex> vertices;
    for (int64_t i = 0; i < count; ++i) {
        Vec3 p;
        if (!c.takePoint(10, p)) return false;
        double bulge = 0;
        if (hasBulge) c.takeReal(42, bulge);
        vertices.push_back({p.x, p.y, bulge, 0, 0});
    }
    // A boundary path is closed whatever its flag says.
    return AddPlanarPolyline(vertices, true, elevation, out);
}

bool AddSplineEdge(GroupCursor& c, ExtentsCollector& out, double elevation)
{
    int64_t degree = 3, rational = 0, periodic = 0, knotCount = 0, controlCount = 0;
    c.takeInteger(94, degree);
    c.takeInteger(73, rational);
    c.takeInteger(74, periodic);
    if (!c.takeInteger(95, knotCount) || !c.takeInteger(96, controlCount)) return false;
    std::vector<double> knots, weights;
    std::vector<Vec3> control, fit;
    for (int64_t i = 0; i < knotCount; ++i) {
        double knot = 0;
        if (!c.takeReal(40, knot)) return false;
        knots.push_back(knot);
    }
    for (int64_t i = 0; i < controlCount; ++i) {
        Vec3 p;
        if (!c.takePoint(10, p)) return false;
        control.push_back({p.x, p.y, elevation});
        double weight = 1;
        if (c.takeReal(42, weight)) weights.push_back(weight);
    }
    // Newer files add fit data; its count shares the code of the source-object count that follows
    // the edges, and only what comes after it tells the two apart.
    if (c.is(97) && (c.nextCode() == 11 || c.nextCode() == 72 || c.nextCode() == 97)) {
        int64_t fitCount = 0;
        c.takeInteger(97, fitCount);
        for (int64_t i = 0; i < fitCount; ++i) {
            Vec3 p;
            if (!c.takePoint(11, p)) break;
            fit.push_back({p.x, p.y, elevation});
        }
        Vec3 tangent;
        c.takePoint(12, tangent);
        c.takePoint(13, tangent);
    }
    const bool weighted = weights.size() == control.size();
    std::vector<Vec3> points =
        geometry::SampleSpline(static_cast<int>(degree), knots, control, weighted ? weights : std::vector<double>());
    if (points.empty()) points = fit.empty() ? control : fit;
    for (const Vec3& p : points) out.add(p);
    return true;
}

bool AddEdgePath(GroupCursor& c, ExtentsCollector& out, double elevation)
{
    int64_t count = 0;
    if (!c.takeInteger(93, count)) return false;
    for (int64_t i = 0; i < count; ++i) {
        int64_t type = 0;
        if (!c.takeInteger(72, type)) return false;
        switch (type) {
        case 1: {
            Vec3 from, to;
            if (!c.takePoint(10, from) || !c.takePoint(11, to)) return false;
            out.add({from.x, from.y, elevation});
            out.add({to.x, to.y, elevation});
            break;
        }
        case 2:
        case 3: {
            Vec3 centre, major;
            double radius = 0, ratio = 1, start = 0, end = 360;
            int64_t counterClockwise = 1;
            if (!c.takePoint(10, centre)) return false;
            if (type == 2 && !c.takeReal(40, radius)) return false;
            if (type == 3 && (!c.takePoint(11, major) || !c.takeReal(40, ratio))) return false;
            c.takeReal(50, start);
            c.takeReal(51, end);
            c.takeInteger(73, counterClockwise);
            if (type == 2) {
                major = {radius, 0, 0};
                ratio = 1;
            }
            double t0 = 0, t1 = 0;
            EdgeRange(start, end, counterClockwise != 0, ratio, t0, t1);
            const Vec3 u{major.x, major.y, 0}, v{-major.y * ratio, major.x * ratio, 0};
            out.addConic({centre.x, centre.y, elevation}, u, v, t0, t1);
            break;
        }
        case 4:
            if (!AddSplineEdge(c, out, elevation)) return false;
            break;
        default: return false;
        }
    }
    return true;
}

// A hatch is where its boundary paths are; its own point 10 only carries the elevation, and its
// seed points lie inside.
bool AddHatch(const Entity& e)
{
    const EntityGroups& g = e.groups;
    const size_t countAt = g.find(91);
    if (countAt == EntityGroups::npos) return false;
    const int64_t loopCount = g.integerAt(countAt);
    const double elevation = g.point(10).z;
    EnterObjectCoordinates(e);
    GroupCursor c(g, countAt + 1);
    bool any = false;
    for (int64_t i = 0; i < loopCount; ++i) {
        int64_t flags = 0;
        if (!c.takeInteger(92, flags)) break;
        // A damaged path ends the reading; the paths before it count.
        ExtentsCollector path;
        path.transform = e.out.transform;
        if (!(flags & 2 ? AddPolylinePath(c, path, elevation) : AddEdgePath(c, path, elevation))) break;
        e.out.addWorldBox(path.box());
        any = any || !path.isEmpty();
        int64_t sources = 0;
        if (c.takeInteger(97, sources)) {
            while (c.take(330)) {
            }
        }
    }
    return any;
}

// An image or a wipeout: its frame, or its clipping boundary when clipping is on. Boundary
// vertices are pixel coordinates from the image's top left corner, pixel centres on whole numbers.
bool AddImage(const Entity& e)
{
    const EntityGroups& g = e.groups;
    if (!g.has(10) || !g.has(11) || !g.has(12)) return false;
    const Vec3 insertion = g.point(10), u = g.point(11), v = g.point(12), size = g.point(13, {1, 1, 0});
    const std::vector<Vec3> boundary = g.points(14);
    if (g.integer(280, 0) == 0 || boundary.size() < 2) {
        for (double a : {0.0, size.x}) {
            for (double b : {0.0, size.y}) e.out.add(insertion + u * a + v * b);
        }
        return true;
    }
    const Vec3 origin = insertion + u * 0.5 - v * 0.5;
    auto pixel = [&](double x, double y) { e.out.add(origin + u * x + v * (size.y - y)); };
    if (g.integer(71, 1) == 1 && boundary.size() == 2) {
        for (double x : {boundary[0].x, boundary[1].x}) {
            for (double y : {boundary[0].y, boundary[1].y}) pixel(x, y);
        }
        return true;
    }
    for (const Vec3& p : boundary) pixel(p.x, p.y);
    return true;
}

bool AddOle2Frame(const Entity& e)
{
    if (!e.groups.has(10) || !e.groups.has(11)) return false;
    e.out.add(e.groups.point(10));
    e.out.add(e.groups.point(11));
    return true;
}

bool AddViewport(const Entity& e)
{
    const double width = e.groups.real(40, 0), height = e.groups.real(41, 0);
    if (!(width > 0) || !(height > 0)) return false;
    const Vec3 centre = e.groups.point(10);
    e.out.add(centre - Vec3{width / 2, height / 2, 0});
    e.out.add(centre + Vec3{width / 2, height / 2, 0});
    return true;
}

// ---- Texts ----------------------------------------------------------------------------------------

bool AddText(const Entity& e)
{
    return AddTextExtents(e.groups, 1, 73, e.out);
}

// Attributes keep their vertical alignment in 74 (73 is their field length).
bool AddAttribute(const Entity& e)
{
    return AddTextExtents(e.groups, 1, 74, e.out);
}

// An attribute definition shows its tag, except inside a block, where a constant one shows its value.
bool AddAttributeDefinition(const Entity& e)
{
    const uint32_t owner = e.db.records[e.record].owner;
    const uint32_t block = owner == kNone ? kNone : e.db.records[owner].aux;
    const bool inSpace = block == kNone || block >= e.db.blocks.size() || e.db.blocks[block].isModelSpace ||
                         e.db.blocks[block].isPaperSpace;
    return AddTextExtents(e.groups, inSpace ? 2 : 1, 74, e.out);
}

bool AddMText(const Entity& e)
{
    return AddMTextExtents(e.groups, e.out);
}

// ---- Blocks ---------------------------------------------------------------------------------------

// Whether a block's entity shows in a reference to the block: attribute definitions show only when
// constant and visible (the references carry the others as attributes).
bool ShowsInReference(const DatabaseImpl& db, uint32_t record)
{
    const ObjectRecord& r = db.records[record];
    if (r.is(kErased)) return false;
    if (!r.objectClass->isDerivedFrom(AcDbAttributeDefinition::desc())) return true;
    const int64_t flags = EntityGroups(db.drawing, db.TagsOf(record)).integer(70, 0);
    return (flags & 2) && !(flags & 1);
}

// The extents of a block's entities, through the placement from block to world coordinates.
bool AddBlockContents(const Entity& e, uint32_t block, const Affine& placement, ExtentsCollector& into)
{
    if (block == kNone || e.depth >= kMaxDepth) return false;
    into.transform = placement;
    bool any = false;
    for (uint32_t entity : e.db.blocks[block].entities) {
        if (ShowsInReference(e.db, entity)) any = AddEntityExtents(e.db, entity, into, e.depth + 1) || any;
    }
    return any;
}

Vec3 BlockBasePoint(const DatabaseImpl& db, uint32_t block)
{
    if (db.blocks[block].begin == kNone) return {};
    return EntityGroups(db.drawing, db.TagsOf(db.blocks[block].begin)).point(10);
}

uint32_t BlockOf(const Entity& e)
{
    const size_t at = e.groups.find(2);
    return at == EntityGroups::npos ? kNone : e.db.BlockNamed(e.groups.textAt(at));
}

// A block reference: its block placed by insertion point, scale, rotation and extrusion, repeated
// over its rows and columns, and its visible attributes.
bool AddBlockReference(const Entity& e)
{
    const EntityGroups& g = e.groups;
    const uint32_t block = BlockOf(e);
    const Affine world = e.out.transform.after(geometry::ObjectToWorld(g.normal()));
    double rotation = g.real(50, 0) * kDegree;
    double sx = g.real(41, 1), sy = g.real(42, 1), sz = g.real(43, 1);
    if (e.db.records[e.record].objectClass->isDerivedFrom(AcDbTable::desc())) {
        // A table keeps its direction as a vector and has no scale.
        const Vec3 direction = g.point(11, {1, 0, 0});
        rotation = std::atan2(direction.y, direction.x);
        sx = sy = sz = 1;
    }
    bool any = false;
    if (block != kNone) {
        const Affine placement = world.after(Affine::Translation(g.point(10)))
                                     .after(Affine::RotationZ(rotation))
                                     .after(Affine::Scaling(sx, sy, sz))
                                     .after(Affine::Translation(BlockBasePoint(e.db, block) * -1));
        ExtentsCollector contents;
        if (AddBlockContents(e, block, placement, contents)) {
            any = true;
            e.out.addWorldBox(contents.box());
            // The copies of a multiple insert are the first one moved along its rows and columns.
            const int64_t columns = std::max<int64_t>(g.integer(70, 1), 1);
            const int64_t rows = std::max<int64_t>(g.integer(71, 1), 1);
            const Affine grid = world.after(Affine::RotationZ(rotation));
            const Vec3 lastColumn = grid.applyVector({static_cast<double>(columns - 1) * g.real(44, 0), 0, 0});
            const Vec3 lastRow = grid.applyVector({0, static_cast<double>(rows - 1) * g.real(45, 0), 0});
            for (const Vec3& shift : {lastColumn, lastRow, lastColumn + lastRow}) {
                const AcDbExtents& box = contents.box();
                e.out.addWorldBox(AcDbExtents(
                    AcGePoint3d(box.minPoint().x + shift.x, box.minPoint().y + shift.y, box.minPoint().z + shift.z),
                    AcGePoint3d(box.maxPoint().x + shift.x, box.maxPoint().y + shift.y, box.maxPoint().z + shift.z)));
            }
        }
    }
    for (uint32_t sub : e.db.SubEntitiesOf(e.record)) {
        const ObjectRecord& r = e.db.records[sub];
        if (r.is(kErased) || !r.objectClass->isDerivedFrom(AcDbAttribute::desc())) continue;
        if (EntityGroups(e.db.drawing, e.db.TagsOf(sub)).integer(70, 0) & 1) continue;  // invisible
        any = AddEntityExtents(e.db, sub, e.out, e.depth + 1) || any;
    }
    return any;
}

// A dimension is what its block draws: the block's entities are placed in world coordinates,
// moved by the insertion point of baseline and continued copies.
bool AddDimension(const Entity& e)
{
    const Vec3 clone = geometry::ObjectToWorld(e.groups.normal()).applyVector(e.groups.point(12));
    const Affine shift = Affine::Translation(clone);
    ExtentsCollector contents;
    if (!AddBlockContents(e, BlockOf(e), e.out.transform.after(shift), contents)) return false;
    e.out.addWorldBox(contents.box());
    return true;
}

// ---- The table ------------------------------------------------------------------------------------

struct ClassExtents {
    AcRxClass* (*desc)();
    bool (*add)(const Entity&);
};

// The first class the entity is or derives from decides: attribute classes before texts, 2D
// polylines before curves in general. Classes without a row have no extents: rays and construction
// lines are endless, and shapes, tolerances, regions, solids, bodies, proxies and OLE frames of the
// first kind keep their geometry in data the stand-in does not read.
const ClassExtents kClassExtents[] = {
    {&AcDbLine::desc, &AddLine},
    {&AcDbPolyline::desc, &AddLightweightPolyline},
    {&AcDb2dPolyline::desc, &Add2dPolyline},
    {&AcDb3dPolyline::desc, &Add3dPolyline},
    {&AcDbPolygonMesh::desc, &AddPolygonMesh},
    {&AcDbPolyFaceMesh::desc, &AddPolyFaceMesh},
    {&AcDbVertex::desc, &AddVertex},
    {&AcDbCircle::desc, &AddCircle},
    {&AcDbArc::desc, &AddArc},
    {&AcDbEllipse::desc, &AddEllipse},
    {&AcDbSpline::desc, &AddSpline},
    {&AcDbLeader::desc, &AddLeader},
    {&AcDbMline::desc, &AddMline},
    {&AcDbPoint::desc, &AddPoint},
    {&AcDbSolid::desc, &AddSolid},
    {&AcDbTrace::desc, &AddSolid},
    {&AcDbFace::desc, &AddFace},
    {&AcDbHatch::desc, &AddHatch},
    {&AcDbRasterImage::desc, &AddImage},
    {&AcDbOle2Frame::desc, &AddOle2Frame},
    {&AcDbViewport::desc, &AddViewport},
    {&AcDbAttributeDefinition::desc, &AddAttributeDefinition},
    {&AcDbAttribute::desc, &AddAttribute},
    {&AcDbText::desc, &AddText},
    {&AcDbMText::desc, &AddMText},
    {&AcDbBlockReference::desc, &AddBlockReference},
    {&AcDbDimension::desc, &AddDimension},
};

// The row of a class, looked up once per class: the answer depends on the class alone.
const ClassExtents* RowOf(const AcRxClass* own)
{
    // Per thread: the extents of a large drawing are measured side by side.
    static thread_local std::unordered_map<const AcRxClass*, const ClassExtents*> rowOfClass;
    auto known = rowOfClass.find(own);
    if (known != rowOfClass.end()) return known->second;
    const ClassExtents* found = nullptr;
    for (const ClassExtents& row : kClassExtents) {
        if (own->isDerivedFrom(row.desc())) {
            found = &row;
            break;
        }
    }
    rowOfClass.emplace(own, found);
    return found;
}

}  // namespace

bool AddEntityExtents(const DatabaseImpl& db, uint32_t record, ExtentsCollector& out, int depth)
{
    if (record >= db.records.size() || db.records[record].object == kNone) return false;
    const ClassExtents* row = RowOf(db.records[record].objectClass);
    if (!row) return false;
    // Into a collector of its own, so that an entity that fails adds nothing.
    const EntityGroups groups(db.drawing, db.TagsOf(record));
    ExtentsCollector entity;
    entity.transform = out.transform;
    if (!row->add(Entity{db, record, groups, entity, depth}) || entity.isEmpty()) return false;
    out.addWorldBox(entity.box());
    return true;
}

}  // namespace arx

Acad::ErrorStatus AcDbEntity::getGeomExtents(AcDbExtents& extents) const
{
    extents = AcDbExtents();
    if (!impl() || isNewObject()) return Acad::eInvalidExtents;
    arx::geometry::ExtentsCollector collector;
    if (!arx::AddEntityExtents(*impl(), record(), collector)) return Acad::eInvalidExtents;
    extents = collector.box();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::getGeomExtents(AcDbExtents& extents) const
{
    return AcDbEntity::getGeomExtents(extents);
}
