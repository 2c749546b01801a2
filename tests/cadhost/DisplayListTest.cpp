// The display list: what each drawn type becomes, where block references put their blocks, and
// which colour every primitive ends up in.
#include "DisplayListFixture.h"

#include <render/AciPalette.h>
#include <render/DisplayList.h>
#include <render/DisplayListBuilder.h>

#include <cmath>

using namespace snippets;

namespace {

// Adds nothing to the fixture. It gives the plain tests here their suite name and serves as the
// base of the parameterised suite further down, so a helper added here reaches both.
class DisplayListTest : public DisplayListFixture {};

TEST_F(DisplayListTest, ColoursResolveByLayerAndByBlockAndHiddenLayersAreLeftOut)
{
    // Each line lies on its own height, so that its colour can be found again.
    const std::string layers = Layer("RED", 1) + Layer("OFF", -3) + Layer("FROZEN", 5, 1);
    // Two steps of by block: this line asks the reference to INNER for its colour, that reference
    // is by block as well and asks the reference to OUTER, which has colour 3. A resolver that
    // stopped after one step would not arrive at 3 for y 6.
    const std::string inner = Block("INNER", 0, 0, Line(0, 6, 1, 6, "0", " 62 0\n"));
    const std::string outer = Block("OUTER", 0, 0,
                                    Line(0, 1, 1, 1) +                      // layer 0, by layer
                                    Line(0, 2, 1, 2, "0", " 62 0\n") +      // by block
                                    Line(0, 3, 1, 3, "RED", " 62 0\n") +    // by block on its own layer
                                    Line(0, 4, 1, 4, "OFF", " 62 2\n") +    // its layer is off
                                    Line(0, 5, 1, 5, "0", " 62 6\n") +      // its own colour
                                    "  0 INSERT\n  8 0\n 62 0\n  2 INNER\n 10 0.0\n 20 0.0\n 30 0.0\n");
    // The reference lies on RED (colour 1) but has colour 3 of its own, so that by layer and by
    // block give different answers inside OUTER: the line at y 1 must come out in 1, the one at y
    // 2 in 3. In the layers, OFF is off through its negative colour and FROZEN through its flag.
    // The true colour is written in decimal, 1193046 being 0x123456.
    const std::string entities = "  0 INSERT\n  8 RED\n 62 3\n  2 OUTER\n 10 0.0\n 20 0.0\n 30 0.0\n" +
                                 Line(0, 10, 1, 10, "OFF") + Line(0, 11, 1, 11, "FROZEN") + Line(0, 12, 1, 12, "0", " 62 0\n") +
                                 Line(0, 13, 1, 13, "RED") + Line(0, 14, 1, 14, "0", " 62 5\n") +
                                 Line(0, 15, 1, 15, "0", "420 1193046\n") + Line(0, 16, 1, 16, "NOSUCHLAYER");
    auto list = Build(Drawing(layers, inner + outer, entities));
    ASSERT_TRUE(list);

    // The heights are the key between this table and the lines above: 1 to 6 lie inside the
    // blocks, 10 to 16 in the drawing itself. Colour 7 is the fallback where nothing gives a
    // colour, both for by block with no reference around it and for an unknown layer. A new line
    // needs a height of its own, since ColourAt returns the first primitive whose box holds the
    // point.
    const struct {
        double y;
        // Signed, so that -1 stays apart from black, which is 0.
        long rgb;  // -1: not drawn
        const char* why;
    } cases[] = {
        {1, aci::Rgb(1), "layer 0 in a block takes the reference's layer"},
        {2, aci::Rgb(3), "by block takes the reference's colour"},
        {3, aci::Rgb(3), "by block on another layer still takes the reference's colour"},
        {4, -1, "a layer that is off hides it, inside a block too"},
        {5, aci::Rgb(6), "an entity's own colour"},
        {6, aci::Rgb(3), "by block through a nested reference that is by block itself"},
        {10, -1, "layer off"},
        {11, -1, "layer frozen"},
        {12, aci::Rgb(7), "by block outside any block"},
        {13, aci::Rgb(1), "by layer"},
        {14, aci::Rgb(5), "its own colour"},
        {15, 0x123456, "a true colour"},
        {16, aci::Rgb(7), "a layer the table lacks"},
    };
    // Each line runs from x 0 to 1, so 0.5 is its middle, and with the heights at least 1 apart
    // the probe's tolerance of 1e-9 cannot reach a neighbour.
    for (const auto& c : cases) EXPECT_EQ(ColourAt(*list, 0.5, c.y), c.rgb) << c.why;
    // Entities are counted at the top level: the reference is one however many lines its blocks
    // draw, the lines at y 12 to 16 make five, and those on OFF and FROZEN leave no entry.
    EXPECT_EQ(list->entities.size(), 6u) << "the reference, and the five lines that show";
}

TEST_F(DisplayListTest, ReferencesPlaceTheirBlocksByBasePointScaleRotationAndArray)
{
    // The line starts at the base point (1, 1), not at the origin, so ignoring the base point
    // would shift both ends.
    const std::string block = Block("B", 1, 1, Line(1, 1, 2, 1));
    // The far end traced: (2, 1) less the base point is (1, 0), scaled (2, 0), turned by 90
    // degrees (0, 2), and moved to the insertion point (10, 22). The line has no height in its
    // block, so the y scale of 3 must not show; a length of 3 would mean the scales were swapped
    // or applied after the turn. The column spacing of 5 is turned but not scaled.
    const std::string entities = "  0 INSERT\n  8 0\n  2 B\n 10 10.0\n 20 20.0\n 30 0.0\n 41 2.0\n 42 3.0\n 50 90.0\n"
                                 " 70 2\n 44 5.0\n";
    auto list = Build(Drawing("", block, entities));
    ASSERT_TRUE(list);
    // Asserted, not just expected, because the loop below indexes both copies.
    ASSERT_EQ(list->content.primitives.size(), 2u) << "two columns";
    // The base point lands on the insertion point; the line's length of 1 is scaled by 2 and turned
    // a quarter; the second column lies 5 along the turned x axis.
    const QPointF expected[2][2] = {{{10, 20}, {10, 22}}, {{10, 25}, {10, 27}}};
    for (int copy = 0; copy < 2; ++copy) {
        const Primitive& line = list->content.primitives[copy];
        ASSERT_EQ(line.kind, PrimitiveKind::kPolyline);
        for (int end = 0; end < 2; ++end) {
            // Points of all primitives share one array, and a polyline's own begin at its index
            // first. The kind is therefore asserted before the points are read. The order counts
            // too: columns in sequence, and each line from its start to its end.
            const QPointF p = list->content.points[line.first + end];
            EXPECT_NEAR(p.x(), expected[copy][end].x(), 1e-9) << copy << "/" << end;
            EXPECT_NEAR(p.y(), expected[copy][end].y(), 1e-9) << copy << "/" << end;
        }
    }
}

// One entity of each drawn type, with the kind of primitive it gives and where it lies.
struct GeometryCase {
    // Also becomes the test's name, so two cases must still differ once everything but letters and
    // digits is an underscore.
    const char* name;
    std::string entity;
    // Compared with the first primitive only; a case with several may mix kinds, as the polylines
    // with a bulge do.
    PrimitiveKind kind;
    // Around all the entity's primitives together, in world x and y.
    WorldBox box;  // empty: not checked
    size_t primitives;
};

// Grows an empty box by two opposite corners.
WorldBox Box(double x0, double y0, double x1, double y1)
{
    WorldBox box;
    box.add(x0, y0);
    box.add(x1, y1);
    return box;
}

// Takes the parameter through the interface class, since the fixture already derives from
// ::testing::Test and TestWithParam would bring in that base a second time.
class EntityGeometryTest : public DisplayListTest, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(EntityGeometryTest, GivesItsPrimitivesInPlace)
{
    const GeometryCase& c = GetParam();
    // Every case's drawing holds this block, but only the dimension refers to it. In the others it
    // must add no primitive, which the exact count below would reveal.
    const std::string blocks = Block("*D1", 0, 0, Line(0, 0, 4, 0));
    auto list = Build(Drawing("", blocks, c.entity));
    ASSERT_TRUE(list);
    // Stops the case here on a wrong count, so that front() is not called on an empty list.
    ASSERT_EQ(list->content.primitives.size(), c.primitives) << c.name;
    const Primitive& primitive = list->content.primitives.front();
    EXPECT_EQ(primitive.kind, c.kind) << c.name;
    // Texts, the ray and the construction line give no box, so their check ends with count and
    // kind.
    if (c.box.isEmpty()) return;
    WorldBox all;
    for (const Primitive& p : list->content.primitives) all.add(p.box);
    EXPECT_NEAR(all.minX, c.box.minX, 1e-6) << c.name;
    EXPECT_NEAR(all.minY, c.box.minY, 1e-6) << c.name;
    EXPECT_NEAR(all.maxX, c.box.maxX, 1e-6) << c.name;
    EXPECT_NEAR(all.maxY, c.box.maxY, 1e-6) << c.name;
}

// Where the less plain numbers come from: seen from below, x is mirrored, so centre 5 becomes -5
// and the box runs from -7 to -3. A bulge of 1 is a half circle turning counter-clockwise, which
// from (0, 0) to (2, 0) dips to y -1; a bulge of -1 rises to y 1 instead. The spline is a single
// cubic Bézier with control heights 0, 2, 2, 0, whose top is 3/8 * 2 + 3/8 * 2 = 1.5. The face's
// flag 1 hides its first edge and leaves three. The 3D polyline's height of 5 does not enter the
// box.
INSTANTIATE_TEST_SUITE_P(
    DrawnTypes, EntityGeometryTest,
    ::testing::Values(
        GeometryCase{"circle", "  0 CIRCLE\n  8 0\n 10 5.0\n 20 1.0\n 30 0.0\n 40 2.0\n", PrimitiveKind::kArc, Box(3, -1, 7, 3), 1},
        GeometryCase{"circle seen from below", "  0 CIRCLE\n  8 0\n 10 5.0\n 20 1.0\n 30 0.0\n 40 2.0\n210 0.0\n220 0.0\n230 -1.0\n",
                     PrimitiveKind::kArc, Box(-7, -1, -3, 3), 1},
        GeometryCase{"arc", "  0 ARC\n  8 0\n 10 0.0\n 20 0.0\n 30 0.0\n 40 1.0\n 50 0.0\n 51 90.0\n", PrimitiveKind::kArc, Box(0, 0, 1, 1), 1},
        GeometryCase{"ellipse", "  0 ELLIPSE\n  8 0\n 10 0.0\n 20 0.0\n 30 0.0\n 11 2.0\n 21 0.0\n 31 0.0\n 40 0.5\n 41 0.0\n 42 6.283185307179586\n",
                     PrimitiveKind::kArc, Box(-2, -1, 2, 1), 1},
        GeometryCase{"light polyline with a bulge",
                     "  0 LWPOLYLINE\n  8 0\n 90 3\n 70 0\n 10 -1.0\n 20 0.0\n 10 0.0\n 20 0.0\n 42 1.0\n 10 2.0\n 20 0.0\n",
                     PrimitiveKind::kPolyline, Box(-1, -1, 2, 0), 2},
        GeometryCase{"heavy polyline with a bulge",
                     "  0 POLYLINE\n  8 0\n 66 1\n 10 0.0\n 20 0.0\n 30 0.0\n 70 0\n"
                     "  0 VERTEX\n  8 0\n 10 0.0\n 20 0.0\n 30 0.0\n 42 -1.0\n  0 VERTEX\n  8 0\n 10 2.0\n 20 0.0\n 30 0.0\n"
                     "  0 VERTEX\n  8 0\n 10 2.0\n 20 -3.0\n 30 0.0\n  0 SEQEND\n  8 0\n",
                     PrimitiveKind::kArc, Box(0, -3, 2, 1), 2},
        GeometryCase{"3D polyline",
                     "  0 POLYLINE\n  8 0\n 66 1\n 10 0.0\n 20 0.0\n 30 0.0\n 70 8\n"
                     "  0 VERTEX\n  8 0\n 10 0.0\n 20 0.0\n 30 5.0\n 70 32\n  0 VERTEX\n  8 0\n 10 3.0\n 20 4.0\n 30 0.0\n 70 32\n  0 SEQEND\n  8 0\n",
                     PrimitiveKind::kPolyline, Box(0, 0, 3, 4), 1},
        GeometryCase{"text", "  0 TEXT\n  8 0\n 10 1.0\n 20 2.0\n 30 0.0\n 40 2.0\n  1 Hi\n", PrimitiveKind::kText, WorldBox(), 1},
        GeometryCase{"multiline text in paragraphs", "  0 MTEXT\n  8 0\n 10 0.0\n 20 0.0\n 30 0.0\n 40 1.0\n  1 {\\fArial|b1;One}\\PTwo\n",
                     PrimitiveKind::kText, WorldBox(), 2},
        GeometryCase{"point", "  0 POINT\n  8 0\n 10 4.0\n 20 5.0\n 30 0.0\n", PrimitiveKind::kPoint, Box(4, 5, 4, 5), 1},
        GeometryCase{"spline through its end control points",
                     "  0 SPLINE\n  8 0\n 70 8\n 71 3\n 72 8\n 73 4\n 40 0.0\n 40 0.0\n 40 0.0\n 40 0.0\n 40 1.0\n 40 1.0\n 40 1.0\n 40 1.0\n"
                     " 10 0.0\n 20 0.0\n 30 0.0\n 10 1.0\n 20 2.0\n 30 0.0\n 10 3.0\n 20 2.0\n 30 0.0\n 10 4.0\n 20 0.0\n 30 0.0\n",
                     PrimitiveKind::kPolyline, Box(0, 0, 4, 1.5), 1},
        GeometryCase{"solid", "  0 SOLID\n  8 0\n 10 0.0\n 20 0.0\n 30 0.0\n 11 2.0\n 21 0.0\n 31 0.0\n 12 0.0\n 22 1.0\n 32 0.0\n 13 2.0\n 23 1.0\n 33 0.0\n",
                     PrimitiveKind::kFill, Box(0, 0, 2, 1), 1},
        GeometryCase{"trace", "  0 TRACE\n  8 0\n 10 0.0\n 20 0.0\n 30 0.0\n 11 2.0\n 21 0.0\n 31 0.0\n 12 0.0\n 22 1.0\n 32 0.0\n 13 2.0\n 23 1.0\n 33 0.0\n",
                     PrimitiveKind::kFill, Box(0, 0, 2, 1), 1},
        GeometryCase{"3D face with a hidden edge",
                     "  0 3DFACE\n  8 0\n 10 0.0\n 20 0.0\n 30 0.0\n 11 1.0\n 21 0.0\n 31 0.0\n 12 1.0\n 22 1.0\n 32 0.0\n 13 0.0\n 23 1.0\n 33 0.0\n 70 1\n",
                     PrimitiveKind::kPolyline, Box(0, 0, 1, 1), 3},
        GeometryCase{"solid hatch with a polyline loop",
                     "  0 HATCH\n  8 0\n 10 0.0\n 20 0.0\n 30 0.0\n  2 SOLID\n 70 1\n 71 0\n 91 1\n 92 2\n 72 0\n 73 1\n 93 4\n"
                     " 10 0.0\n 20 0.0\n 10 3.0\n 20 0.0\n 10 3.0\n 20 2.0\n 10 0.0\n 20 2.0\n 97 0\n 75 0\n 76 1\n 98 0\n",
                     PrimitiveKind::kFill, Box(0, 0, 3, 2), 1},
        GeometryCase{"pattern hatch with line and arc edges",
                     "  0 HATCH\n  8 0\n 10 0.0\n 20 0.0\n 30 0.0\n  2 ANSI31\n 70 0\n 71 0\n 91 1\n 92 1\n 93 2\n"
                     " 72 1\n 10 -1.0\n 20 0.0\n 11 1.0\n 21 0.0\n 72 2\n 10 0.0\n 20 0.0\n 40 1.0\n 50 0.0\n 51 180.0\n 73 1\n 97 0\n"
                     " 75 0\n 76 1\n 52 0.0\n 41 1.0\n 77 0\n 78 0\n 98 1\n 10 0.0\n 20 0.5\n",
                     PrimitiveKind::kPolyline, Box(-1, 0, 1, 1), 1},
        GeometryCase{"dimension by its block", "  0 DIMENSION\n  8 0\n  2 *D1\n 10 0.0\n 20 0.0\n 30 0.0\n 70 0\n",
                     PrimitiveKind::kPolyline, Box(0, 0, 4, 0), 1},
        GeometryCase{"leader", "  0 LEADER\n  8 0\n 76 3\n 10 0.0\n 20 0.0\n 30 0.0\n 10 2.0\n 20 2.0\n 30 0.0\n 10 5.0\n 20 2.0\n 30 0.0\n",
                     PrimitiveKind::kPolyline, Box(0, 0, 5, 2), 1},
        GeometryCase{"ray", "  0 RAY\n  8 0\n 10 1.0\n 20 1.0\n 30 0.0\n 11 1.0\n 21 0.0\n 31 0.0\n", PrimitiveKind::kRay, WorldBox(), 1},
        GeometryCase{"construction line", "  0 XLINE\n  8 0\n 10 1.0\n 20 1.0\n 30 0.0\n 11 0.0\n 21 1.0\n 31 0.0\n", PrimitiveKind::kXline,
                     WorldBox(), 1}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores here: "3D polyline" becomes
        // "3D_polyline".
        std::string name = info.param.name;
        for (char& ch : name) {
            // The cast is needed because isalnum is undefined for a negative char.
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

TEST_F(DisplayListTest, EntitiesItCannotDrawAreSkippedAndTheRestDrawn)
{
    // A body, a reference to a block the drawing lacks and a damaged circle among lines.
    const std::string entities = Line(0, 0, 1, 0) + "  0 3DSOLID\n  8 0\n  1 opaque\n" + "  0 INSERT\n  8 0\n  2 MISSING\n 10 0.0\n 20 0.0\n 30 0.0\n" +
                                 "  0 CIRCLE\n  8 0\n 10 nan\n 20 0.0\n 30 0.0\n 40 1.0\n" + Line(0, 2, 1, 2);
    auto list = Build(Drawing("", "", entities));
    ASSERT_TRUE(list);
    // The two lines stand before and after the undrawable entities, so both are found only if the
    // walk goes on past each of them.
    EXPECT_EQ(list->entities.size(), 2u);
    // Three entities are left out but two are counted, so this number is not simply the entities
    // in the file less those drawn.
    EXPECT_EQ(list->skippedEntities, 2u);
    // A nan that reached a box would make every comparison with it false, and the primitive could
    // no longer be found by its place.
    for (const Primitive& primitive : list->content.primitives) {
        EXPECT_TRUE(std::isfinite(primitive.box.minX) && std::isfinite(primitive.box.maxY));
    }
}

TEST_F(DisplayListTest, ABlockThatHoldsItselfIsDrawnOnce)
{
    // The inner reference is set off by 5, so a second round would show as another line from x 5
    // to 6, and following it without a stop would never end.
    const std::string block = Block("LOOP", 0, 0, Line(0, 0, 1, 0) + "  0 INSERT\n  8 0\n  2 LOOP\n 10 5.0\n 20 0.0\n 30 0.0\n");
    auto list = Build(Drawing("", block, "  0 INSERT\n  8 0\n  2 LOOP\n 10 0.0\n 20 0.0\n 30 0.0\n"));
    ASSERT_TRUE(list);
    // Just the line of the outer reference: the block is not entered again while it is being
    // drawn.
    EXPECT_EQ(list->content.primitives.size(), 1u);
}

}  // namespace
