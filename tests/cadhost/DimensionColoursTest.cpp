// A dimension in the colours its overrides give it, as the host regenerates it: the dimension line
// and arrows in DIMCLRD, the extension lines and definition points in DIMCLRE, the text in DIMCLRT;
// without overrides, its block as the file holds it.
#include "DrawingSnippets.h"
#include "HostWindowFixture.h"

#include <render/AciPalette.h>
#include <render/DisplayList.h>
#include <render/DisplayListBuilder.h>

#include <string>
#include <vector>

using namespace snippets;

namespace {

class DimensionColoursTest : public ::testing::Test {
protected:
    void SetUp() override { hostwindow::Application(); }

    std::unique_ptr<DisplayList> Build(const std::string& dxf)
    {
        const std::string path = dir.File("drawing.dxf");
        fixtures::WriteBytes(path, dxf);
        database = std::make_unique<AcDbDatabase>(false, false);
        if (database->readDwgFile(fixtures::T(path).c_str()) != Acad::eOk) return nullptr;
        return BuildDisplayList(database.get());
    }

    fixtures::ScratchDir dir;
    std::unique_ptr<AcDbDatabase> database;
};

// The colour of the primitive whose box holds the point, or -1 when none is drawn there.
long ColourAt(const DisplayList& list, double x, double y)
{
    for (const Primitive& primitive : list.content.primitives) {
        const WorldBox& b = primitive.box;
        if (b.minX - 1e-9 <= x && x <= b.maxX + 1e-9 && b.minY - 1e-9 <= y && y <= b.maxY + 1e-9) return primitive.rgb;
    }
    return -1;
}

std::string Overrides(const std::vector<std::pair<int, int>>& pairs)
{
    if (pairs.empty()) return "";
    std::string text = "1001 ACAD\n1000 DSTYLE\n1002 {\n";
    for (auto [variable, value] : pairs) text += "1070 " + std::to_string(variable) + "\n1070 " + std::to_string(value) + "\n";
    return text + "1002 }\n";
}

// A horizontal dimension of the points (0, 0) and (10, 0), its line at y 5: the extension lines at
// x 0 and 10 from y 1 to 6, an arrow (a solid) and an arrowhead block near the line's ends, the
// text above it, a second text made a block (as release 12 files hold it) and a definition point
// on its own; all by block but the texts and the arrowhead block's line, which are red.
const std::string kArrowBlock = Block("_ARROW", 0, 0, Line(0, 0, 0.5, 0.5, "0", " 62 1\n")) +
                                Block("*U1", 0, 0, "  0 TEXT\n  8 0\n 62 1\n 10 4.0\n 20 8.0\n 30 0.0\n 40 1.0\n  1 10\n");
const std::string kDimensionBlock =
    Block("*D1", 0, 0,
          Line(0, 5, 10, 5, "0", " 62 0\n") + Line(0, 1, 0, 6, "0", " 62 0\n") + Line(10, 1, 10, 6, "0", " 62 0\n") +
              "  0 SOLID\n  8 0\n 62 0\n 10 0.0\n 20 5.4\n 30 0.0\n 11 1.0\n 21 5.6\n 31 0.0\n 12 1.0\n 22 5.2\n 32 0.0\n"
              " 13 1.0\n 23 5.2\n 33 0.0\n" +
              "  0 INSERT\n  8 0\n 62 0\n  2 _ARROW\n 10 9.0\n 20 4.0\n 30 0.0\n" +
              "  0 INSERT\n  8 0\n 62 0\n  2 *U1\n 10 0.0\n 20 0.0\n 30 0.0\n" +
              "  0 TEXT\n  8 0\n 62 1\n 10 4.0\n 20 5.5\n 30 0.0\n 40 1.0\n  1 10\n" +
              "  0 POINT\n  8 0\n 62 0\n 10 20.0\n 20 20.0\n 30 0.0\n");

std::string Dimension(const std::string& colour, const std::vector<std::pair<int, int>>& overrides)
{
    return "  0 DIMENSION\n  8 DIMS\n" + colour + "  2 *D1\n 10 10.0\n 20 5.0\n 30 0.0\n 70 0\n 13 0.0\n 23 0.0\n 33 0.0\n"
           " 14 10.0\n 24 0.0\n 34 0.0\n" + Overrides(overrides);
}

TEST_F(DimensionColoursTest, EachPartShowsTheColourItsOverrideGivesIt)
{
    // Where each part lies: the dimension line, the extension lines, the arrow, the arrowhead
    // block, the text, the definition point.
    struct Place {
        double x, y;
    };
    const Place line{5, 5}, extension{0, 2}, secondExtension{10, 2}, arrow{0.5, 5.4}, arrowhead{9.25, 4.25}, text{4.2, 5.9}, textBlock{4.2, 8.4},
        point{20, 20};
    const uint32_t own = aci::Rgb(6), layer = aci::Rgb(5);
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> overrides;
        uint32_t line, arrowhead, extension, text, point;
    } cases[] = {
        // No overrides: the block as it stands, by block the dimension's own colour.
        {"none", {}, own, aci::Rgb(1), own, aci::Rgb(1), own},
        {"all three", {{176, 2}, {177, 3}, {178, 4}}, aci::Rgb(2), aci::Rgb(2), aci::Rgb(3), aci::Rgb(4), aci::Rgb(3)},
        // One alone: the other parts keep their block's colours.
        {"the text's alone", {{178, 252}}, own, aci::Rgb(1), own, aci::Rgb(252), own},
        // By block is the dimension's colour, by layer its layer's.
        {"by block and by layer", {{176, 0}, {177, 256}, {178, 0}}, own, own, layer, own, layer},
        // Other variables among them are stepped over in pairs, whatever their values.
        {"among others", {{271, 177}, {176, 3}, {40, 178}, {177, 4}}, aci::Rgb(3), aci::Rgb(3), aci::Rgb(4), aci::Rgb(1),
         aci::Rgb(4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = Build(Drawing(Layer("DIMS", 5), kArrowBlock + kDimensionBlock, Dimension(" 62 6\n", c.overrides)));
        ASSERT_TRUE(list);
        EXPECT_EQ(ColourAt(*list, line.x, line.y), c.line);
        EXPECT_EQ(ColourAt(*list, arrow.x, arrow.y), c.line);
        EXPECT_EQ(ColourAt(*list, arrowhead.x, arrowhead.y), c.arrowhead);
        EXPECT_EQ(ColourAt(*list, extension.x, extension.y), c.extension);
        EXPECT_EQ(ColourAt(*list, secondExtension.x, secondExtension.y), c.extension);
        EXPECT_EQ(ColourAt(*list, text.x, text.y), c.text);
        EXPECT_EQ(ColourAt(*list, textBlock.x, textBlock.y), c.text);
        EXPECT_EQ(ColourAt(*list, point.x, point.y), c.point);
        ASSERT_EQ(list->entities.size(), 1u);
    }
}

// Which lines are extension lines, by the kind of dimension (group 70) and its points.
TEST_F(DimensionColoursTest, ExtensionLinesAreToldByTheKindOfDimensionAndItsPoints)
{
    struct Case {
        const char* name;
        int kind;
        std::string points;  // groups 10, 13, 14, 15
        std::string line;    // the block's one line
        bool extension;
    } cases[] = {
        {"aligned: through a point it measures", 1, " 13 0.0\n 23 0.0\n 14 10.0\n 24 10.0\n", Line(-0.5, 0.5, -3, 3), true},
        {"aligned: through both points, the measured line", 1, " 13 0.0\n 23 0.0\n 14 10.0\n 24 10.0\n",
         Line(-1, -1, 11, 11), false},
        {"aligned: the dimension line", 1, " 13 0.0\n 23 0.0\n 14 10.0\n 24 10.0\n", Line(-3, 3, 7, 13), false},
        {"two-line angle: along the first leg", 2, " 10 0.0\n 20 5.0\n 13 0.0\n 23 0.0\n 14 5.0\n 24 0.0\n 15 0.0\n 25 1.0\n",
         Line(6, 0, 8, 0), true},
        {"two-line angle: along the second leg", 2, " 10 0.0\n 20 5.0\n 13 0.0\n 23 0.0\n 14 5.0\n 24 0.0\n 15 0.0\n 25 1.0\n",
         Line(0, 6, 0, 8), true},
        {"two-line angle: elsewhere", 2, " 10 0.0\n 20 5.0\n 13 0.0\n 23 0.0\n 14 5.0\n 24 0.0\n 15 0.0\n 25 1.0\n",
         Line(1, 1, 2, 3), false},
        {"three-point angle: from the vertex", 5, " 13 5.0\n 23 0.0\n 14 0.0\n 24 5.0\n 15 0.0\n 25 0.0\n", Line(0, 6, 0, 7), true},
        {"three-point angle: elsewhere", 5, " 13 5.0\n 23 0.0\n 14 0.0\n 24 5.0\n 15 0.0\n 25 0.0\n", Line(3, 1, 1, 3), false},
        {"ordinate: its leader", 6, " 13 0.0\n 23 0.0\n 14 5.0\n 24 5.0\n", Line(1, 2, 3, 4), true},
        {"radius: none", 4, " 15 5.0\n 25 0.0\n", Line(0, 0, 5, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dimension = "  0 DIMENSION\n  8 0\n  2 *D1\n 70 " + std::to_string(c.kind) + "\n" + c.points +
                                      Overrides({{176, 1}, {177, 3}});
        auto list = Build(Drawing("", Block("*D1", 0, 0, c.line), dimension));
        ASSERT_TRUE(list);
        ASSERT_EQ(list->content.primitives.size(), 1u);
        EXPECT_EQ(list->content.primitives[0].rgb, aci::Rgb(c.extension ? 3 : 1));
    }
}

TEST_F(DimensionColoursTest, ADimensionInABlockTakesItsOverridesThroughTheReference)
{
    // By block overrides inside a block: the reference's colour, wherever the block is placed,
    // whatever the parts' blocks state.
    const std::string frame = Block("FRAME", 0, 0, Dimension(" 62 0\n", {{176, 0}, {177, 0}, {178, 0}}));
    const std::string references = "  0 INSERT\n  8 0\n 62 2\n  2 FRAME\n 10 0.0\n 20 0.0\n 30 0.0\n"
                                   "  0 INSERT\n  8 0\n 62 3\n  2 FRAME\n 10 0.0\n 20 100.0\n 30 0.0\n";
    auto list = Build(Drawing(Layer("DIMS", 5), kArrowBlock + kDimensionBlock + frame, references));
    ASSERT_TRUE(list);
    EXPECT_EQ(ColourAt(*list, 5, 5), aci::Rgb(2));
    EXPECT_EQ(ColourAt(*list, 4.2, 5.9), aci::Rgb(2));
    EXPECT_EQ(ColourAt(*list, 5, 105), aci::Rgb(3));
    EXPECT_EQ(ColourAt(*list, 0, 102), aci::Rgb(3));
    // The arrowhead's red line too, placed two blocks deep.
    EXPECT_EQ(ColourAt(*list, 9.25, 4.25), aci::Rgb(2));
    EXPECT_EQ(ColourAt(*list, 9.25, 104.25), aci::Rgb(3));
}

}  // namespace
