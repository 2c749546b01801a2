// The host's own face: every drawing window carries the host's icon, not the toolkit's logo; and
// the status bar's coordinates, which belong to a drawing, go when the last drawing closes.
#include "HostWindowFixture.h"

#include <render/AciPalette.h>
#include <render/DrawingRenderer.h>

#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QtTest/QTest>

using namespace hostwindow;

namespace {

const std::string kPlan = DWGDELTA_SOURCE_DIR "/samples/plan-rev1.dxf";

TEST_F(HostWindowTest, EveryDrawingWindowCarriesTheHostsIcon)
{
    ASSERT_FALSE(window->windowIcon().isNull());
    ASSERT_NE(Open(kPlan), nullptr);
    ASSERT_NE(Open(DWGDELTA_SOURCE_DIR "/samples/plan-rev2.dxf"), nullptr);
    window->drawingArea()->tileSubWindows();
    QApplication::processEvents();
    const QList<QMdiSubWindow*> windows = window->drawingArea()->subWindowList();
    ASSERT_EQ(windows.size(), 2);
    for (QMdiSubWindow* drawing : windows) EXPECT_EQ(drawing->windowIcon().cacheKey(), window->windowIcon().cacheKey());

    // On the screen: the title bar's corner shows the icon's dark sheet, not the logo's green.
    const QImage picture = Grab(QStringLiteral("drawing-window-icons"));
    if (!screen::OnXServer()) GTEST_SKIP() << "the screen is read from an X server; the windows are offscreen";
    for (QMdiSubWindow* drawing : windows) {
        const QImage corner = picture.copy(QRect(drawing->geometry().topLeft(), QSize(26, 24)));
        EXPECT_GT(CountPixels(corner, DrawingRenderer::kBackground), 10u) << "the host's icon";
        EXPECT_EQ(CountPixels(corner, 0x41CD52), 0u) << "the toolkit's logo";
    }
}

TEST_F(HostWindowTest, TheCoordinatesGoWhenTheLastDrawingCloses)
{
    QLabel* coordinates = nullptr;
    for (QLabel* label : window->statusBar()->findChildren<QLabel*>()) coordinates = label;
    ASSERT_NE(coordinates, nullptr);
    AcApDocument* first = Open(kPlan);
    AcApDocument* second = Open(kPlan);
    ASSERT_TRUE(first && second);
    DrawingView* view = ViewOf(second);
    QTest::mouseMove(window->windowHandle(), view->mapTo(window.get(), view->rect().center()));
    QApplication::processEvents();
    ASSERT_FALSE(coordinates->text().isEmpty()) << "the cursor over a drawing";

    // One drawing still open: its coordinates may stay until the cursor moves.
    window->drawingWindows()->windowOf(second)->close();
    QApplication::processEvents();
    EXPECT_FALSE(coordinates->text().isEmpty());
    window->drawingWindows()->windowOf(first)->close();
    QApplication::processEvents();
    ASSERT_EQ(acDocManager->documentCount(), 0);
    EXPECT_TRUE(coordinates->text().isEmpty()) << coordinates->text().toStdString();
    const QImage status = screen::Grab(window->statusBar());
    status.save(ScreenshotPath(QStringLiteral("status-bar-without-drawings")));
}

}  // namespace
