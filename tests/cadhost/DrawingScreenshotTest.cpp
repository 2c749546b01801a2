#include "HostWindowFixture.h"

#include <render/AciPalette.h>

using namespace hostwindow;

namespace {

// Real drawings, each with colours that only its entities can put on the screen.
struct ScreenshotCase {
    const char* file;
    std::vector<int> colours;  // indices of the palette that must show
    std::vector<int> absent;   // and of those that must not (entities on frozen or hidden layers)
};

class DrawingScreenshots : public HostWindowTest, public ::testing::WithParamInterface<ScreenshotCase> {};

TEST_P(DrawingScreenshots, ShowTheDrawingInItsColours)
{
    if (!HaveSharedDrawings()) GTEST_SKIP() << "no shared drawings";
    const ScreenshotCase& c = GetParam();
    AcApDocument* document = Open(SharedDrawing(c.file));
    ASSERT_NE(document, nullptr) << c.file;
    QString name = QString::fromLatin1(c.file);
    name.replace(u'/', u'_');
    const QImage picture = Grab(name);
    for (int colour : c.colours) {
        EXPECT_GT(CountPixels(picture, aci::Rgb(colour)), 20u) << c.file << ": colour " << colour;
    }
    for (int colour : c.absent) EXPECT_EQ(CountPixels(picture, aci::Rgb(colour)), 0u) << c.file << ": colour " << colour;
}

INSTANTIATE_TEST_SUITE_P(RealDrawings, DrawingScreenshots,
                         ::testing::Values(ScreenshotCase{"qcad/flange.dxf", {7, 1}, {}},
                                           // Its yellow construction lines lie on a frozen layer.
                                           ScreenshotCase{"qcad/example01.dxf", {7, 1, 3}, {2}},
                                           ScreenshotCase{"libredwg/example_2000.dxf", {2, 4}, {}},
                                           ScreenshotCase{"ezdxf/hatches_1.dxf", {7}, {}},
                                           ScreenshotCase{"ezdxf/text.dxf", {7}, {}},
                                           ScreenshotCase{"qcad/Symbole.dxf", {1, 2, 3, 5, 7}, {}},
                                           ScreenshotCase{"netDxf/sample.dxf", {7}, {}}),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

}  // namespace
