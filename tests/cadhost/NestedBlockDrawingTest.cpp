// Blocks that place blocks, deeply or many times over: the display list holds each block once, and
// the window draws what a drawing of the same lines, one by one, shows.
#include "HostWindowFixture.h"
#include "NestedBlocks.h"

#include <render/AciPalette.h>
#include <render/DisplayList.h>
#include <render/DisplayListBuilder.h>
#include <render/DrawingRenderer.h>

#include <acdocman.h>

#include <string>

namespace {

class NestedBlockDrawing : public ::testing::Test {
protected:
    void SetUp() override { hostwindow::Application(); }

    std::unique_ptr<DisplayList> Build(const std::string& dxf, const std::string& name)
    {
        const std::string path = dir.File(name);
        fixtures::WriteBytes(path, dxf);
        databases.push_back(std::make_unique<AcDbDatabase>(false, false));
        if (databases.back()->readDwgFile(fixtures::T(path).c_str()) != Acad::eOk) return nullptr;
        return BuildDisplayList(databases.back().get());
    }

    static QImage Render(const DisplayList& list, double width)
    {
        DocumentView view;
        view.center = AcGePoint2d(width / 2 - 0.5, 0);
        view.height = width * 300 / 400;
        view.screenWidth = 400;
        view.screenHeight = 300;
        QImage image(400, 300, QImage::Format_RGB32);
        DrawingRenderer renderer;
        renderer.render(list, view, {}, image);
        return image;
    }

    fixtures::ScratchDir dir;
    std::vector<std::unique_ptr<AcDbDatabase>> databases;
};

// The same drawing without blocks: the model-space line, and the line of every block wherever some
// path through the blocks puts it (the n-th insert of a block lies n to the right of its block).
std::string FlatDxf(int levels, int insertsPerBlock)
{
    const int reach = (levels - 1) * (insertsPerBlock - 1);
    std::string dxf = "  0\nSECTION\n  2\nENTITIES\n";
    auto line = [&](double x, double y) {
        dxf += "  0\nLINE\n  8\n0\n 10\n" + std::to_string(x) + "\n 20\n" + std::to_string(y) + "\n 30\n0.0\n 11\n" +
               std::to_string(x + 1) + "\n 21\n" + std::to_string(y) + "\n 31\n0.0\n";
    };
    line(0, -1);
    for (int x = 0; x <= reach; ++x) line(x, 1);
    return dxf + "  0\nENDSEC\n  0\nEOF\n";
}

TEST_F(NestedBlockDrawing, EachBlockIsHeldOnceAndTheWindowShowsWhatTheLinesOneByOneShow)
{
    struct Case {
        const char* what;
        int levels;
        int insertsPerBlock;
        bool copiedOut;  // few enough paths to copy every block's lines out into the list
    } cases[] = {
        {"a few blocks placed twice each", 8, 2, true},
        {"thirty blocks placed twice each: 2^30 paths", 30, 2, false},
        {"a chain of 100,000 nested blocks", 100000, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::NestedBlocks shape;
        shape.levels = c.levels;
        shape.insertsPerBlock = c.insertsPerBlock;
        auto nested = Build(fixtures::NestedBlocksDxf(shape), "nested.dxf");
        auto flat = Build(FlatDxf(c.levels, c.insertsPerBlock), "flat.dxf");
        ASSERT_TRUE(nested && flat);
        ASSERT_EQ(nested->entities.size(), 2u);
        EXPECT_EQ(nested->placements.empty(), c.copiedOut);
        if (!c.copiedOut) {
            // Linear in the drawing: no block's lines are copied once per path through the blocks.
            size_t held = nested->content.size();
            for (const DisplayBlock& block : nested->blocks) held += block.content.size();
            EXPECT_LE(held, static_cast<size_t>(c.levels) + 1);
        }
        EXPECT_EQ(nested->entities[1].box.minX, 0);
        EXPECT_EQ(nested->entities[1].box.maxX, (c.levels - 1) * (c.insertsPerBlock - 1) + 1);

        const double width = (c.levels - 1) * (c.insertsPerBlock - 1) + 3;
        const QImage picture = Render(*nested, width);
        EXPECT_GT(hostwindow::CountPixels(picture, aci::Rgb(aci::kForeground)), 100u);
        EXPECT_TRUE(picture == Render(*flat, width)) << "the nested blocks draw other pixels than their lines one by one";
        databases.clear();
    }
}

// Blocks drawn from their definitions resolve colours as copied-out ones do: by layer on layer 0
// inside a block is the colour of the reference's layer, and that layer turned off hides them.
TEST_F(NestedBlockDrawing, BlocksDrawnFromTheirDefinitionsTakeTheReferencesColourAndLayer)
{
    fixtures::NestedBlocks shape;
    shape.levels = 30;
    shape.insertsPerBlock = 2;
    std::string dxf = fixtures::NestedBlocksDxf(shape);
    // The top reference on layer RED; every block's line lies on layer 0, by layer.
    const std::string top = "  0\nINSERT\n  5\n21\n  8\n0\n";
    dxf.replace(dxf.find(top), top.size(), "  0\nINSERT\n  5\n21\n  8\nRED\n");
    const std::string layers = "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n2\n"
                               "  0\nLAYER\n  2\n0\n 70\n0\n 62\n7\n  6\nCONTINUOUS\n"
                               "  0\nLAYER\n  2\nRED\n 70\n0\n 62\n1\n  6\nCONTINUOUS\n  0\nENDTAB\n  0\nENDSEC\n";
    dxf.insert(dxf.find("  0\nSECTION\n  2\nBLOCKS\n"), layers);
    auto list = Build(dxf, "coloured.dxf");
    ASSERT_TRUE(list);
    ASSERT_FALSE(list->placements.empty()) << "too many paths to copy out";
    const QImage picture = Render(*list, 32);
    EXPECT_GT(hostwindow::CountPixels(picture, aci::Rgb(1)), 100u) << "layer 0 in the blocks is the reference's layer";

    list->layers[1].visible = false;  // RED off
    const QImage hidden = Render(*list, 32);
    EXPECT_EQ(hostwindow::CountPixels(hidden, aci::Rgb(1)), 0u);
    EXPECT_GT(hostwindow::CountPixels(hidden, aci::Rgb(aci::kForeground)), 10u) << "the model-space line is still drawn";
}

}  // namespace
