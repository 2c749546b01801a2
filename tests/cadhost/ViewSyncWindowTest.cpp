// The two result drawings' views in step when the user works in the window that is not the active
// one: the wheel or a middle-button drag over it makes it current first, as a click does, so the
// other follows it at the next tick. The input goes to the host's window on the screen, which hands
// it to the drawing under the cursor, as the user's does.
#include "PlugInWindowFixture.h"
#include "ScriptedInput.h"

#include <QApplication>
#include <QWheelEvent>
#include <QtTest/QTest>

#include <afxwnd.h>
#include <winuser.h>

#include <cmath>

using namespace hostwindow;

namespace {

class ViewSyncInTheWindow : public PlugInInHostWindow {
protected:
    void SetUp() override
    {
        PlugInInHostWindow::SetUp();
        window->resize(1400, 800);
        QApplication::processEvents();
    }
    void CompareSamples()
    {
        const QString samples = QStringLiteral(DWGDELTA_SOURCE_DIR "/samples/");
        ScriptedInput input(window->commandLine(),
                            {{QStringLiteral("drawing 1"), [&] { window->commandLine()->reply(samples + "plan-rev1.dxf"); }},
                             {QStringLiteral("drawing 2"), [&] { window->commandLine()->reply(samples + "plan-rev2.dxf"); }}});
        window->runCommandLine(QStringLiteral("-CMPDWG"));
        ASSERT_TRUE(input.finished());
        QApplication::processEvents();
    }
    static AcApDocument* DocumentNamed(const std::string& name)
    {
        std::unique_ptr<AcApDocumentIterator> it(acDocManager->newAcApDocumentIterator());
        for (; it && !it->done(); it->step()) {
            const std::string path = fixtures::U(it->document()->fileName());
            if (path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0) return it->document();
        }
        return nullptr;
    }
    // One tick of the plug-in's timer window now, as its timer delivers it.
    static void Tick()
    {
        CWnd* mainWindow = AfxGetMainWnd();
        CWnd* timer = mainWindow ? mainWindow->GetDlgItem(1000) : nullptr;
        ASSERT_NE(timer, nullptr);
        timer->SendMessage(WM_TIMER, 1, 0);
        QApplication::processEvents();
    }
    // A point of the document's drawing window, in the host window's coordinates.
    QPoint InWindow(const AcApDocument* document, double x, double y) const
    {
        DrawingView* view = ViewOf(document);
        return view->mapTo(window.get(), QPoint(static_cast<int>(view->width() * x), static_cast<int>(view->height() * y)));
    }
    void WheelAt(QPoint at, int delta)
    {
        QWindow* screenWindow = window->windowHandle();
        QWheelEvent event(at, screenWindow->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(screenWindow, &event);
        QApplication::processEvents();
    }
    static bool SameView(const DocumentView& a, const DocumentView& b)
    {
        const auto near = [&](double x, double y) { return std::fabs(x - y) <= 1e-9 * b.height; };
        return near(a.center.x, b.center.x) && near(a.center.y, b.center.y) && near(a.height, b.height);
    }
};

TEST_F(ViewSyncInTheWindow, TheWheelOrAMiddleDragOverTheInactiveDrawingMakesItCurrentAndTheOtherFollows)
{
    CompareSamples();
    AcApDocument* oldDocument = DocumentNamed("compare1.dwg");
    AcApDocument* newDocument = DocumentNamed("compare2.dwg");
    ASSERT_TRUE(oldDocument && newDocument);
    ASSERT_EQ(acDocManager->curDocument(), newDocument);
    Tick();
    ASSERT_TRUE(SameView(oldDocument->view(), newDocument->view()));

    // The wheel over compare1, which is not active: it becomes current and zooms, compare2 follows.
    const DocumentView before = oldDocument->view();
    WheelAt(InWindow(oldDocument, 0.3, 0.6), 120);
    EXPECT_EQ(acDocManager->curDocument(), oldDocument);
    EXPECT_EQ(acDocManager->mdiActiveDocument(), oldDocument);
    EXPECT_EQ(window->drawingArea()->activeSubWindow(), window->drawingWindows()->windowOf(oldDocument));
    EXPECT_NEAR(oldDocument->view().height, before.height / 2, 1e-9 * before.height) << "a notch in";
    Tick();
    EXPECT_TRUE(SameView(newDocument->view(), oldDocument->view())) << "after the wheel";
    const QImage zoomed = screen::Grab(window->drawingArea());
    zoomed.save(ScreenshotPath(QStringLiteral("view-sync-wheel")));

    // A middle-button drag over compare2, now the inactive one: current at the press, compare1
    // follows once the button is up.
    QWindow* screenWindow = window->windowHandle();
    const QPoint from = InWindow(newDocument, 0.5, 0.5);
    QTest::mouseMove(screenWindow, from);
    QTest::mousePress(screenWindow, Qt::MiddleButton, {}, from);
    EXPECT_EQ(acDocManager->curDocument(), newDocument);
    EXPECT_EQ(window->drawingArea()->activeSubWindow(), window->drawingWindows()->windowOf(newDocument));
    QTest::mouseMove(screenWindow, from + QPoint(60, 30));
    QTest::mouseMove(screenWindow, from + QPoint(120, 60));
    QTest::mouseRelease(screenWindow, Qt::MiddleButton, {}, from + QPoint(120, 60));
    QApplication::processEvents();
    EXPECT_FALSE(SameView(newDocument->view(), oldDocument->view())) << "the drag moved compare2";
    Tick();
    EXPECT_TRUE(SameView(oldDocument->view(), newDocument->view())) << "after the drag";
    const QImage panned = screen::Grab(window->drawingArea());
    panned.save(ScreenshotPath(QStringLiteral("view-sync-pan")));

    // On the screen both halves show the same area: the walls of both drawings stand where they
    // stand in the other, row by row, in the half each window fills.
    if (!screen::OnXServer()) GTEST_SKIP() << "the screen is read from an X server; the windows are offscreen";
    const QRect left(ViewOf(oldDocument)->mapTo(window->drawingArea(), QPoint(0, 0)), ViewOf(oldDocument)->size());
    const QRect right(ViewOf(newDocument)->mapTo(window->drawingArea(), QPoint(0, 0)), ViewOf(newDocument)->size());
    ASSERT_EQ(left.size(), right.size());
    const QImage a = panned.copy(left).convertToFormat(QImage::Format_RGB32);
    const QImage b = panned.copy(right).convertToFormat(QImage::Format_RGB32);
    size_t drawn = 0, same = 0;
    const QRgb background = a.pixel(0, 0);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const bool inA = a.pixel(x, y) != background, inB = b.pixel(x, y) != background;
            drawn += inA || inB;
            same += inA && inB;
        }
    }
    ASSERT_GT(drawn, 300u);
    EXPECT_GT(static_cast<double>(same) / static_cast<double>(drawn), 0.6) << same << " of " << drawn;
}

}  // namespace
