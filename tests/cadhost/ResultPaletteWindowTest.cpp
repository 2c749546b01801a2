// The plug-in loaded into the windowed host: a comparison shows both result drawings side by side
// and the result palette docked beside them, and Exit closes the drawings again.
#include "HostWindowFixture.h"
#include "ScriptedInput.h"

#include <rxregsvc.h>

#include <QApplication>
#include <QDockWidget>
#include <QPushButton>
#include <QTreeWidget>

using namespace hostwindow;

namespace {

QDockWidget* Palette(QWidget* window)
{
    for (QDockWidget* dock : window->findChildren<QDockWidget*>()) {
        if (dock->windowTitle() == QStringLiteral("Compare Result Window")) return dock;
    }
    return nullptr;
}

class PlugInInHostWindow : public HostWindowTest {
protected:
    void SetUp() override
    {
        HostWindowTest::SetUp();
        // The module in a folder of the test's own, beside a settings file that keeps results there.
        module = dir.File("dwgdelta.arx");
        std::filesystem::copy_file(std::string(DWGDELTA_BINARY_DIR) + "/modules/dwgdelta" +
                                       std::to_string(CADPLATFORM_RELEASE) + ".arx",
                                   module);
        std::filesystem::create_directory(dir.File("results"));
        fixtures::WriteBytes(dir.File("settings.ini"), "[CMP]\nTempPath=" + dir.File("results") + "\n");
        TString why;
        ASSERT_TRUE(acrxDynamicLinker->loadModule(fixtures::T(module).c_str(), why)) << fixtures::U(why);
    }
    void TearDown() override
    {
        TString why;
        acrxDynamicLinker->unloadModule(fixtures::T(module).c_str(), why);
        HostWindowTest::TearDown();
    }
    std::string module;
};

TEST_F(PlugInInHostWindow, AComparisonShowsBothDrawingsSideBySideAndThePalette)
{
    QDockWidget* palette = Palette(window.get());
    ASSERT_NE(palette, nullptr) << "the palette is made, hidden, when the plug-in loads";
    EXPECT_FALSE(palette->isVisible());
    EXPECT_EQ(window->dockWidgetArea(palette), Qt::RightDockWidgetArea);

    const QString samples = QStringLiteral(DWGDELTA_SOURCE_DIR "/samples/");
    ScriptedInput input(window->commandLine(),
                        {{QStringLiteral("drawing 1"), [&] { window->commandLine()->reply(samples + "plan-rev1.dxf"); }},
                         {QStringLiteral("drawing 2"), [&] { window->commandLine()->reply(samples + "plan-rev2.dxf"); }}});
    window->runCommandLine(QStringLiteral("-CMPDWG"));
    ASSERT_TRUE(input.finished());
    QApplication::processEvents();

    ASSERT_EQ(acDocManager->documentCount(), 2);
    EXPECT_TRUE(palette->isVisible());
    QTreeWidget* list = palette->findChild<QTreeWidget*>();
    if (list) EXPECT_EQ(list->topLevelItemCount(), 12);

    // Side by side: the old drawing on the left half, the new one, active, on the right.
    QList<QMdiSubWindow*> windows = window->drawingArea()->subWindowList();
    ASSERT_EQ(windows.size(), 2);
    QMdiSubWindow* active = window->drawingArea()->activeSubWindow();
    ASSERT_NE(active, nullptr);
    QMdiSubWindow* other = windows[0] == active ? windows[1] : windows[0];
    EXPECT_GT(active->geometry().left(), other->geometry().left());
    EXPECT_EQ(active->geometry().width(), other->geometry().width());
    EXPECT_EQ(active->geometry().top(), other->geometry().top());

    const QImage picture = window->grab().toImage();
    picture.save(ScreenshotPath(QStringLiteral("comparison-with-palette")));
    // The status colours show: yellow (modified), green (added) and red (deleted) pixels.
    EXPECT_GT(CountPixels(picture, 0xFFFF00), 0u);
    EXPECT_GT(CountPixels(picture, 0x00FF00), 0u);
    EXPECT_GT(CountPixels(picture, 0xFF0000), 0u);

    // Exit closes both drawings without a question and hides the palette.
    QPushButton* exit = nullptr;
    for (QPushButton* button : palette->findChildren<QPushButton*>()) {
        if (button->text().contains(QStringLiteral("Exit"))) exit = button;
    }
    ASSERT_NE(exit, nullptr);
    exit->click();
    QApplication::processEvents();
    EXPECT_EQ(acDocManager->documentCount(), 0);
    EXPECT_FALSE(palette->isVisible());
}

}  // namespace
