// OPEN of a DWG file in the host window: converted, shown in a window of its own under its own
// name; one that cannot be read says why in the command line's history.
#include "DwgConverterFixtures.h"
#include "HostWindowFixture.h"

#include <render/AciPalette.h>

#include <QMdiSubWindow>
#include <QPlainTextEdit>

using namespace hostwindow;

namespace {

class DwgWindow : public HostWindowTest {
protected:
    fixtures::ConverterScope converter;  // LibreDWG, whatever the environment names
};

TEST_F(DwgWindow, OpenShowsADwgDrawing)
{
    const std::string drawing = SharedDrawing("libredwg/example_2018.dwg");
    if (!HaveSharedDrawings()) GTEST_SKIP() << "no shared drawings";
    REQUIRE_DWG_CONVERTER();
    AcApDocument* document = Open(drawing);
    ASSERT_TRUE(document) << window->commandLine()->history()->toPlainText().toStdString();
    EXPECT_EQ(arx::DwgReleaseOf(document->database()), "AC1032");
    EXPECT_EQ(window->drawingArea()->activeSubWindow()->windowTitle(), QStringLiteral("example_2018.dwg"));

    const QImage picture = Grab(QStringLiteral("dwg-example-2018"));
    EXPECT_GT(ViewOf(document)->lastFrame().entitiesDrawn, 10u);
    // Its yellow and cyan layers are on, as the drawing has them.
    for (int colour : {2, 4}) EXPECT_GT(CountPixels(picture, aci::Rgb(colour)), 100u) << "colour " << colour;
}

TEST_F(DwgWindow, ADwgThatCannotBeReadSaysWhyOnTheCommandLine)
{
    fixtures::WriteBytes(dir.File("bad.dwg"), std::string("AC1032\0\0\0\0\0\x01", 12) + std::string(300, '\x2e'));
    fixtures::ConverterScope failing(fixtures::Converter(fixtures::FakeConverter("fail")));
    EXPECT_FALSE(Open(dir.File("bad.dwg")));
    const QString history = window->commandLine()->history()->toPlainText();
    EXPECT_TRUE(history.contains(QString::fromStdString("Cannot open drawing \"" + dir.File("bad.dwg") +
                                                        "\": eDwgNotSupported\nThe DWG converter \"/bin/sh\" failed (exit status 4)")))
        << history.toStdString();
    EXPECT_TRUE(window->drawingArea()->subWindowList().isEmpty());
}

}  // namespace
