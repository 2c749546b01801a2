// Pattern hatches drawn by their own pattern definition lines, clipped to their boundary even-odd
// as the fill would be, dashes and dots included; a pattern too dense to draw line by line shows
// its boundary, and one frame draws a bounded number of pattern lines. In the window, the samples'
// ANSI31 hatch shows its lines.
#include "DrawingSnippets.h"
#include "HostWindowFixture.h"

#include <render/AciPalette.h>
#include <render/DisplayList.h>
#include <render/DisplayListBuilder.h>
#include <render/DrawingRenderer.h>
#include <render/ViewTransform.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace snippets;

namespace {

struct Segment {
    QPointF from, to;
};

class HatchPatternTest : public ::testing::Test {
protected:
    void SetUp() override { hostwindow::Application(); }

    std::unique_ptr<DisplayList> Build(const std::string& entities)
    {
        const std::string path = dir.File("drawing.dxf");
        fixtures::WriteBytes(path, Drawing("", "", entities));
        database = std::make_unique<AcDbDatabase>(false, false);
        if (database->readDwgFile(fixtures::T(path).c_str()) != Acad::eOk) return nullptr;
        return BuildDisplayList(database.get());
    }
    static std::vector<Segment> Segments(const DisplayList& list)
    {
        std::vector<Segment> segments;
        for (const Primitive& primitive : list.content.primitives) {
            if (primitive.kind != PrimitiveKind::kSegments) continue;
            for (uint32_t i = primitive.first; i + 1 < primitive.first + primitive.count; i += 2) {
                segments.push_back({list.content.points[i], list.content.points[i + 1]});
            }
        }
        return segments;
    }

    fixtures::ScratchDir dir;
    std::unique_ptr<AcDbDatabase> database;
};

std::string Loop(const std::vector<QPointF>& corners)
{
    std::string text = " 92 2\n 72 0\n 73 1\n 93 " + std::to_string(corners.size()) + "\n";
    for (QPointF p : corners) text += " 10 " + std::to_string(p.x()) + "\n 20 " + std::to_string(p.y()) + "\n";
    return text + " 97 0\n";
}

std::vector<QPointF> Square(double from, double to)
{
    return {{from, from}, {to, from}, {to, to}, {from, to}};
}

// A hatch of the loops and one family of pattern lines: angle, base point, offset, dashes.
std::string Hatch(const std::vector<std::vector<QPointF>>& loops, double angle, QPointF base, QPointF offset,
                  const std::vector<double>& dashes)
{
    std::string text = "  0 HATCH\n  8 0\n 10 0.0\n 20 0.0\n 30 0.0\n  2 PATTERN\n 70 0\n 71 0\n 91 " + std::to_string(loops.size()) + "\n";
    for (const std::vector<QPointF>& loop : loops) text += Loop(loop);
    text += " 75 0\n 76 1\n 52 0.0\n 41 1.0\n 77 0\n 78 1\n 53 " + std::to_string(angle) + "\n 43 " + std::to_string(base.x()) +
            "\n 44 " + std::to_string(base.y()) + "\n 45 " + std::to_string(offset.x()) + "\n 46 " + std::to_string(offset.y()) +
            "\n 79 " + std::to_string(dashes.size()) + "\n";
    for (double dash : dashes) text += " 49 " + std::to_string(dash) + "\n";
    return text + " 98 0\n";
}

bool Near(QPointF a, QPointF b)
{
    return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6;
}

TEST_F(HatchPatternTest, PatternLinesAreClippedToTheBoundaryAndCutIntoTheirDashes)
{
    struct Case {
        const char* name;
        std::vector<std::vector<QPointF>> loops;
        double angle;
        QPointF base, offset;
        std::vector<double> dashes;
        std::vector<Segment> expected;
    } cases[] = {
        {"continuous lines across a square, every 2", {Square(0, 10)}, 0, {0, 1}, {0, 2}, {},
         {{{0, 1}, {10, 1}}, {{0, 3}, {10, 3}}, {{0, 5}, {10, 5}}, {{0, 7}, {10, 7}}, {{0, 9}, {10, 9}}}},
        {"a hole is left out, even-odd", {Square(0, 10), Square(4, 6)}, 0, {0, 5}, {0, 10}, {}, {{{0, 5}, {4, 5}}, {{6, 5}, {10, 5}}}},
        {"upright lines", {Square(0, 10)}, 90, {5, 0}, {-20, 0}, {}, {{{5, 0}, {5, 10}}}},
        {"dashes of 3 with gaps of 1, from the base point", {Square(0, 10)}, 0, {1, 5}, {0, 20}, {3, -1},
         {{{1, 5}, {4, 5}}, {{5, 5}, {8, 5}}, {{9, 5}, {10, 5}}}},
        {"a dash and a dot", {Square(0, 10)}, 0, {0, 5}, {0, 20}, {4, -2, 0, -2},
         {{{0, 5}, {4, 5}}, {{6, 5}, {6, 5}}, {{8, 5}, {10, 5}}}},
        // The next line starts its dashes 2 further along: the offset's part along the lines.
        {"lines shifted along by the offset", {Square(0, 10)}, 0, {0, 2}, {2, 6}, {1, -3},
         {{{0, 2}, {1, 2}}, {{4, 2}, {5, 2}}, {{8, 2}, {9, 2}}, {{2, 8}, {3, 8}}, {{6, 8}, {7, 8}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = Build(Hatch(c.loops, c.angle, c.base, c.offset, c.dashes));
        ASSERT_TRUE(list);
        const std::vector<Segment> segments = Segments(*list);
        ASSERT_EQ(segments.size(), c.expected.size());
        for (size_t i = 0; i < segments.size(); ++i) {
            EXPECT_TRUE(Near(segments[i].from, c.expected[i].from) && Near(segments[i].to, c.expected[i].to))
                << i << ": (" << segments[i].from.x() << ", " << segments[i].from.y() << ") to (" << segments[i].to.x() << ", "
                << segments[i].to.y() << ")";
        }
        EXPECT_EQ(list->entities.size(), 1u);
    }
}

TEST_F(HatchPatternTest, ADiagonalPatternStaysInsideItsBoundary)
{
    // ANSI31's lines at 45 degrees, 1.5 apart, over a square with a round hole.
    std::vector<QPointF> circle;
    for (int i = 0; i < 64; ++i) circle.push_back({5 + 2 * std::cos(i * std::numbers::pi / 32), 5 + 2 * std::sin(i * std::numbers::pi / 32)});
    auto list = Build(Hatch({Square(0, 10), circle}, 45, {0, 0}, {-1.5 / std::sqrt(2.0), 1.5 / std::sqrt(2.0)}, {}));
    ASSERT_TRUE(list);
    const std::vector<Segment> segments = Segments(*list);
    // Nine lines cross the square (the corners' lines only touch it); the three that cross the hole
    // are cut in two.
    ASSERT_EQ(segments.size(), 12u);
    for (const Segment& s : segments) {
        for (QPointF p : {s.from, s.to, (s.from + s.to) / 2}) {
            EXPECT_TRUE(p.x() > -1e-6 && p.x() < 10 + 1e-6 && p.y() > -1e-6 && p.y() < 10 + 1e-6);
            EXPECT_GE(std::hypot(p.x() - 5, p.y() - 5), 2 * std::cos(std::numbers::pi / 64) - 1e-6) << "in the hole";
        }
        EXPECT_NEAR(s.to.y() - s.from.y(), s.to.x() - s.from.x(), 1e-9) << "at 45 degrees";
    }
}

TEST_F(HatchPatternTest, APatternTooDenseOrWithoutLinesShowsItsBoundary)
{
    struct Case {
        const char* name;
        std::string hatch;
    } cases[] = {
        {"a million lines", Hatch({Square(0, 10)}, 0, {0, 0}, {0, 1e-5}, {})},
        {"dashes finer than can be drawn", Hatch({Square(0, 10)}, 0, {0, 5}, {0, 20}, {1e-6, -1e-6})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = Build(c.hatch);
        ASSERT_TRUE(list);
        EXPECT_TRUE(Segments(*list).empty());
        ASSERT_EQ(list->content.primitives.size(), 1u);
        EXPECT_EQ(list->content.primitives[0].kind, PrimitiveKind::kPolyline);
        EXPECT_TRUE(list->content.primitives[0].closed);
    }
}

TEST_F(HatchPatternTest, OneFrameDrawsABoundedNumberOfPatternLines)
{
    // Six hatches of 180,000 lines each, all in view: the frame draws a million and leaves the rest.
    std::string hatches;
    for (int i = 0; i < 6; ++i) {
        hatches += Hatch({{{i * 100.0, 0}, {i * 100.0 + 90, 0}, {i * 100.0 + 90, 90}, {i * 100.0, 90}}}, 0, {0, 0},
                         {0, 90.0 / 180000}, {});
    }
    auto list = Build(hatches);
    ASSERT_TRUE(list);
    const size_t segments = Segments(*list).size();
    ASSERT_GT(segments, 1'000'000u);
    DocumentView view;
    view.center = AcGePoint2d(300, 45);
    view.height = 700;
    view.screenWidth = 400;
    view.screenHeight = 400;
    QImage image(400, 400, QImage::Format_RGB32);
    DrawingRenderer renderer;
    renderer.render(*list, view, {}, image);
    EXPECT_LE(renderer.statistics().patternSegments, 1'000'000u);
    EXPECT_GT(renderer.statistics().patternSegments, 900'000u);
    EXPECT_EQ(renderer.statistics().patternSegments + renderer.statistics().patternSegmentsLeftOut, segments);
}

// The samples' revision has an ANSI31 hatch over the core (410 to 630 by 20 to 120): in the window
// its lines show across the inside, one every 4.4 units along a row, not only its outline.
using HatchInTheWindow = hostwindow::HostWindowTest;

TEST_F(HatchInTheWindow, ThePatternHatchOfTheSamplesShowsItsLinesInTheWindow)
{
    AcApDocument* document = Open(DWGDELTA_SOURCE_DIR "/samples/plan-rev2.dxf");
    ASSERT_NE(document, nullptr);
    DocumentView view = document->view();
    view.center = AcGePoint2d(520, 70);
    view.height = 200;
    acDocManager->setView(document, view);
    QApplication::processEvents();
    DrawingView* drawing = ViewOf(document);
    const QImage picture = screen::Grab(drawing).convertToFormat(QImage::Format_RGB32);
    picture.save(hostwindow::ScreenshotPath(QStringLiteral("hatch-pattern")));
    // Along the row through the hatch's middle, between its sides: the runs of its colour.
    const ViewTransform transform(document->view());
    const QPointF left = transform.toScreen(QPointF(415, 70)), right = transform.toScreen(QPointF(625, 70));
    const uint32_t colour = aci::Rgb(8);
    int runs = 0;
    bool inRun = false;
    for (int x = static_cast<int>(left.x()); x <= static_cast<int>(right.x()); ++x) {
        const bool on = (picture.pixel(x, static_cast<int>(left.y())) & 0xFFFFFF) == colour;
        runs += on && !inRun;
        inRun = on;
    }
    EXPECT_GE(runs, 40) << "about 210 / 4.4 lines cross the row";
    EXPECT_LE(runs, 56);
}

}  // namespace
