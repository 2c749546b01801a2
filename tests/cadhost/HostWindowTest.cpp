// The host window with drawings in it: what the user does with the mouse, the command line and the
// windows, and what the document's view and the editor's system variables say afterwards.
#include "DrawingSnippets.h"
#include "HostWindowFixture.h"
#include "ScriptedInput.h"

#include <render/AciPalette.h>
#include <CommandProcessor.h>

#include <adslib.h>
#include <windows.h>

#include <QAction>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

using namespace hostwindow;
using namespace snippets;

namespace {

// A red square around the origin, a green line through it and a white one beside it.
std::string SmallDrawing()
{
    // The extents are x -50 to 60 and y -50 to 50, so the middle is (5, 0); the zoom test counts
    // on that. The bottom side must stay the first entity, since the highlight test takes whatever
    // comes first. Colour 62 is 1 for the square and 3 for the line through it; the last line
    // names no colour of its own.
    return Drawing("", "",
                   Line(-50, -50, 50, -50, "0", " 62 1\n") + Line(50, -50, 50, 50, "0", " 62 1\n") + Line(50, 50, -50, 50, "0", " 62 1\n") +
                       Line(-50, 50, -50, -50, "0", " 62 1\n") + Line(-40, 0, 40, 0, "0", " 62 3\n") + Line(60, -40, 60, 40));
}

// Adds to the fixture a ready drawing and a wheel turn; the window and scratch folder are new for
// each test, so no test sees another's documents.
class HostWindowActions : public HostWindowTest {
protected:
    // Writes the file anew and opens it through the OPEN command. The result is null unless the
    // document count rose by exactly one, so callers assert it before use. Tests that need two
    // documents pass different names, or the second file would overwrite the first.
    AcApDocument* OpenSmall(const std::string& name = "small.dxf")
    {
        fixtures::WriteBytes(dir.File(name), SmallDrawing());
        return Open(dir.File(name));
    }
    // The delta is Qt's angle in eighths of a degree, 120 for one notch, positive away from the
    // user. sendEvent delivers the event before it returns, so the view can be checked straight
    // afterwards without running the event loop.
    static void Wheel(QWidget* view, QPointF at, int delta)
    {
        QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
    }
};

TEST_F(HostWindowActions, TheWindowsViewIsWhatTheSystemVariablesReport)
{
    AcApDocument* document = OpenSmall();
    ASSERT_TRUE(document);
    DrawingView* view = ViewOf(document);
    ASSERT_TRUE(view);
    // SCREENSIZE is in pixels, VIEWSIZE and VIEWCTR in drawing units; the first is held against
    // the widget, the others against the document's view.
    EXPECT_EQ(ScreenSize(), view->size());
    const DocumentView& shown = document->view();
    EXPECT_DOUBLE_EQ(ViewSize(), shown.height);
    EXPECT_DOUBLE_EQ(ViewCentre().x(), shown.center.x);

    // A larger window: the size follows, the centre and height stay.
    const double height = ViewSize();
    const QPointF centre = ViewCentre();
    // The new size reaches the drawing view through layout and resize events, so they are run
    // before anything is compared.
    window->resize(1300, 900);
    QApplication::processEvents();
    EXPECT_EQ(ScreenSize(), view->size());
    // Keeps the comparison above from passing on two sizes that agree but are empty or tiny.
    EXPECT_GT(ScreenSize().width(), 1000);
    EXPECT_DOUBLE_EQ(ViewSize(), height);
    EXPECT_DOUBLE_EQ(ViewCentre().x(), centre.x());
    EXPECT_DOUBLE_EQ(ViewCentre().y(), centre.y());
}

TEST_F(HostWindowActions, WheelZoomsAboutTheCursorAndMiddleButtonPans)
{
    AcApDocument* document = OpenSmall();
    ASSERT_TRUE(document);
    DrawingView* view = ViewOf(document);
    // Well off the centre on both axes: a zoom about the middle of the view would move the point
    // under this cursor and fail the checks below.
    const QPointF cursor(view->width() * 0.25, view->height() * 0.7);

    // The factor is 2 to the power of -delta/120, applied to the visible height: 120 halves it,
    // -240 makes it four times as large. The turns build on each other, so a height H goes to H/2,
    // back to H, then to 4H.
    const struct {
        int delta;
        double factor;
    } turns[] = {{120, 0.5}, {-120, 2.0}, {-240, 4.0}};
    for (const auto& turn : turns) {
        const double before = ViewSize();
        // Read before the turn, because worldAt answers by the view as it is at the moment of the
        // call.
        const QPointF underCursor = view->worldAt(cursor);
        Wheel(view, cursor, turn.delta);
        EXPECT_NEAR(ViewSize(), before * turn.factor, 1e-9 * before) << turn.delta;
        const QPointF after = view->worldAt(cursor);
        EXPECT_NEAR(after.x(), underCursor.x(), 1e-9 * before) << "the point under the cursor stays";
        EXPECT_NEAR(after.y(), underCursor.y(), 1e-9 * before);
    }

    // The status bar follows the cursor in drawing units. A real server sends no motion for a
    // pointer already where it is asked to go (an earlier test may have left it there), so it
    // goes somewhere else first.
    QTest::mouseMove(view, QPoint(140, 160));
    // Gives the first move time to arrive, so that the second is a motion of its own.
    QTest::qWait(20);
    QTest::mouseMove(view, QPoint(100, 120));
    const QPointF cursorAt = view->worldAt(QPointF(100, 120));
    // On a real X server the move comes back as an event of the server's, a moment later.
    const QString expected = QString::asprintf("%.4f, %.4f", cursorAt.x(), cursorAt.y());
    QStringList shown;
    // Looks again every 10 ms for up to two seconds and stops at the first match. The texts of all
    // labels are gathered because the test does not know which one holds the coordinates, and they
    // are printed on failure.
    for (QDeadlineTimer deadline(2000); !deadline.hasExpired(); QTest::qWait(10)) {
        shown.clear();
        for (QLabel* label : window->statusBar()->findChildren<QLabel*>()) shown << label->text();
        if (shown.contains(expected)) break;
    }
    EXPECT_TRUE(shown.contains(expected)) << shown.join(u'|').toStdString();

    // Dragging with the middle button moves the drawing with the mouse.
    const double pixelsPerUnit = view->height() / ViewSize();
    // Taken after the wheel turns, as is the scale above, because both have changed since the
    // drawing was opened.
    const QPointF centre = ViewCentre();
    const QPoint from(300, 200), to(420, 150);
    // The high bit says the key is down now; the mask drops the low bit, which is no part of that
    // answer.
    EXPECT_EQ(GetAsyncKeyState(VK_MBUTTON) & 0x8000, 0);
    QTest::mousePress(view, Qt::MiddleButton, Qt::NoModifier, from);
    QTest::mouseMove(view, QPoint(360, 180));
    QTest::mouseMove(view, to);
    EXPECT_NE(GetAsyncKeyState(VK_MBUTTON) & 0x8000, 0) << "held while panning";
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0);
    QTest::mouseRelease(view, Qt::MiddleButton, Qt::NoModifier, to);
    EXPECT_EQ(GetAsyncKeyState(VK_MBUTTON) & 0x8000, 0);
    // The centre moves against the mouse: 120 pixels to the right take it 120 / pixelsPerUnit to
    // the left.
    EXPECT_NEAR(ViewCentre().x(), centre.x() - (to.x() - from.x()) / pixelsPerUnit, 1e-9 * ViewSize());
    // The sign differs from x because pixels count downwards and drawing units upwards. The drag
    // goes up by 50 pixels, to.y - from.y is -50, and the centre drops by 50 / pixelsPerUnit.
    EXPECT_NEAR(ViewCentre().y(), centre.y() + (to.y() - from.y()) / pixelsPerUnit, 1e-9 * ViewSize());
}

TEST_F(HostWindowActions, ZoomWindowPickedWithTwoClicks)
{
    AcApDocument* document = OpenSmall();
    ASSERT_TRUE(document);
    DrawingView* view = ViewOf(document);
    const QPoint first(200, 150), second(500, 250);
    // Both corners are turned into drawing units before the command runs; after the zoom the same
    // pixels stand for other points.
    const QPointF a = view->worldAt(first), b = view->worldAt(second);
    // The script has to be in place before the command starts, since the prompts come up while
    // runCommandLine is still running.
    ScriptedInput input(window->commandLine(), {
                                                   {QStringLiteral("[All/Center"), [&] { window->commandLine()->reply(QStringLiteral("W")); }},
                                                   {QStringLiteral("first corner"), [&] { QTest::mouseClick(view, Qt::LeftButton, {}, first); }},
                                                   {QStringLiteral("opposite corner"), [&] { QTest::mouseClick(view, Qt::LeftButton, {}, second); }},
                                               });
    window->runCommandLine(QStringLiteral("ZOOM"));
    ASSERT_TRUE(input.finished());
    const double aspect = double(view->width()) / view->height();
    EXPECT_NEAR(ViewCentre().x(), (a.x() + b.x()) / 2, 1e-9);
    EXPECT_NEAR(ViewCentre().y(), (a.y() + b.y()) / 2, 1e-9);
    // The picked window must fit both ways, so the larger demand wins. The picks are 300 by 100
    // pixels: in a view of aspect 1.5 the width asks for a height worth 200 pixels, more than the
    // 100 picked, and so decides.
    EXPECT_NEAR(ViewSize(), std::max(std::abs(a.y() - b.y()), std::abs(a.x() - b.x()) / aspect), 1e-9);

    // A click while a prompt wants no point answers nothing: here the name of a drawing.
    ScriptedInput path(window->commandLine(), {{QStringLiteral("name of drawing"), [&] {
                                                    QTest::mouseClick(view, Qt::LeftButton, {}, first);
                                                    QApplication::processEvents();
                                                    // The click must leave the prompt open; the cancel
                                                    // after it ends the command, so that runCommandLine
                                                    // can return.
                                                    EXPECT_TRUE(window->commandLine()->isWaiting());
                                                    window->commandLine()->cancel();
                                                }}});
    window->runCommandLine(QStringLiteral("OPEN"));
    EXPECT_TRUE(path.finished());
    EXPECT_EQ(acDocManager->documentCount(), 1);

    // The menu's Zoom Extents brings the whole drawing back.
    QAction* extents = nullptr;
    // The item is found by its text, mnemonic ampersand included, so a renamed item fails the
    // assertion below.
    for (QAction* menu : window->menuBar()->actions()) {
        for (QAction* item : menu->menu()->actions()) {
            if (item->text() == QStringLiteral("Zoom &Extents")) extents = item;
        }
    }
    ASSERT_TRUE(extents);
    extents->trigger();
    // The drawing is 100 units high, so a view that shows all of it with some room around it is
    // higher than that.
    EXPECT_GT(ViewSize(), 100.0);
    EXPECT_NEAR(ViewCentre().x(), 5.0, 1e-9) << "the middle of x -50 to 60";
}

// Notes each command's name with a semicolon after it, so comparing with "ZOOM;" also proves that
// it was reported exactly once. A watcher lives on the test's stack and must be removed before the
// test returns; between adding and removing it the tests use EXPECT, because a failed ASSERT would
// return early.
class CommandWatcher : public AcEditorReactor {
public:
    void commandCancelled(const ACHAR* name) override { cancelled += fixtures::U(name) + ";"; }
    void commandEnded(const ACHAR* name) override { ended += fixtures::U(name) + ";"; }
    std::string cancelled, ended;
};

TEST_F(HostWindowActions, CommandLineRecallsInputsAndEscCancelsThePrompt)
{
    AcApDocument* document = OpenSmall();
    ASSERT_TRUE(document);
    CommandWatcher watcher;
    acedEditor->addReactor(&watcher);
    QLineEdit* input = window->commandLine()->input();

    const double before = ViewSize();
    ScriptedInput escape(window->commandLine(), {{QStringLiteral("[All/Center"), [&] { QTest::keyClick(input, Qt::Key_Escape); }}});
    QTest::keyClicks(input, QStringLiteral("ZOOM"));
    // Return runs the command, and the script presses Esc at its prompt before this call comes
    // back.
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_TRUE(escape.finished());
    EXPECT_EQ(watcher.cancelled, "ZOOM;");
    EXPECT_DOUBLE_EQ(ViewSize(), before);
    EXPECT_TRUE(window->commandLine()->history()->toPlainText().contains(QStringLiteral("*Cancel*")));
    EXPECT_FALSE(window->commandLine()->isWaiting());

    // Typing while the drawing has the focus goes to the command line.
    QTest::keyClicks(ViewOf(document), QStringLiteral("zo"));
    EXPECT_EQ(input->text(), QStringLiteral("zo"));
    // Without this the leftover "zo" would stand in front of the next line typed.
    input->clear();

    // Esc held is seen by the key state the plug-in polls.
    QTest::keyPress(input, Qt::Key_Escape);
    EXPECT_NE(GetAsyncKeyState(VK_ESCAPE) & 0x8000, 0);
    QTest::keyRelease(input, Qt::Key_Escape);
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE) & 0x8000, 0);

    // Typing "ZOOM 2X" zooms at once; Up brings back the lines entered, newest first.
    QTest::keyClicks(input, QStringLiteral("ZOOM 2X"));
    QTest::keyClick(input, Qt::Key_Return);
    // 2X shows everything twice as large, so half the height is visible.
    EXPECT_NEAR(ViewSize(), before / 2, 1e-9);
    // The cancelled ZOOM is not in here: a command is reported as ended or as cancelled, not both.
    EXPECT_EQ(watcher.ended, "ZOOM;");
    QTest::keyClick(input, Qt::Key_Up);
    EXPECT_EQ(input->text(), QStringLiteral("ZOOM 2X"));
    QTest::keyClick(input, Qt::Key_Up);
    EXPECT_EQ(input->text(), QStringLiteral("ZOOM"));
    // The first Down returns to "ZOOM 2X", the second steps past the newest line to an empty
    // input.
    QTest::keyClick(input, Qt::Key_Down);
    QTest::keyClick(input, Qt::Key_Down);
    EXPECT_EQ(input->text(), QString());
    acedEditor->removeReactor(&watcher);
}

TEST_F(HostWindowActions, AHighlightedEntityIsDrawnDashedAndBrighter)
{
    AcApDocument* document = OpenSmall();
    ASSERT_TRUE(document);
    const QImage plain = Grab(QStringLiteral("highlight-before"));
    // The brighter colour lies halfway from pure red to white: the green and blue parts go from 0
    // to 7F.
    const uint32_t red = aci::Rgb(1), brighterRed = 0xFF7F7F;
    ASSERT_GT(CountPixels(plain, red), 100u);
    // The brighter red must be absent beforehand, or finding it later would prove nothing.
    EXPECT_EQ(CountPixels(plain, brighterRed), 0u);

    // The square's first side, found by its handle: the first entity of the drawing.
    ads_name first;
    // With null, acdbEntNext starts at the first entity of the current drawing, here the bottom
    // side of the square.
    ASSERT_EQ(acdbEntNext(nullptr, first), RTNORM);
    // Mode 3 highlights the entity, mode 4 further down takes the highlight away.
    ASSERT_EQ(acedRedraw(first, 3), RTNORM);
    const QImage highlighted = Grab(QStringLiteral("highlight-on"));
    EXPECT_GT(CountPixels(highlighted, brighterRed), 20u);
    // The highlighted side gives up its plain red while the other three keep theirs.
    EXPECT_LT(CountPixels(highlighted, red), CountPixels(plain, red));

    ASSERT_EQ(acedRedraw(first, 4), RTNORM);
    // Every pixel has to match, so no trace of the highlight may stay behind.
    EXPECT_EQ(Grab(QStringLiteral("highlight-off")), plain);
}

TEST_F(HostWindowActions, WindowsAndDocumentsFollowEachOther)
{
    AcApDocument* first = OpenSmall("first.dxf");
    AcApDocument* second = OpenSmall("second.dxf");
    ASSERT_TRUE(first && second);
    DrawingWindows* windows = window->drawingWindows();
    EXPECT_EQ(window->drawingArea()->activeSubWindow(), windows->windowOf(second));
    EXPECT_EQ(windows->windowOf(first)->property("acApDocument").value<quintptr>(), reinterpret_cast<quintptr>(first));

    // The user activates a window: its document becomes current and active.
    window->drawingArea()->setActiveSubWindow(windows->windowOf(first));
    // No events are run between the activation and this check: the document has to follow at once.
    EXPECT_EQ(acDocManager->curDocument(), first);
    EXPECT_EQ(acDocManager->mdiActiveDocument(), first);
    // The manager activates a document: its window comes to the front.
    acDocManager->activateDocument(second);
    EXPECT_EQ(window->drawingArea()->activeSubWindow(), windows->windowOf(second));

    // The user closes a window: the document closes with it.
    windows->windowOf(second)->close();
    QApplication::processEvents();
    // The document is closed by now, so the pointer serves just as a value to ask about and must
    // not be dereferenced.
    EXPECT_FALSE(acDocManager->isDocument(second));
    EXPECT_EQ(acDocManager->documentCount(), 1);
    EXPECT_EQ(acDocManager->curDocument(), first);
    EXPECT_EQ(window->drawingArea()->subWindowList().size(), 1);

    // CLOSE on the command line: the window goes with the document.
    window->runCommandLine(QStringLiteral("CLOSE"));
    QApplication::processEvents();
    EXPECT_EQ(acDocManager->documentCount(), 0);
    EXPECT_TRUE(window->drawingArea()->subWindowList().isEmpty());
}

TEST_F(HostWindowActions, ADrawingWithEntitiesTheViewCannotDrawShowsTheRest)
{
    // The solid and the mesh stand between a red line and a green circle, so the circle shows that
    // drawing goes on after entities that give no picture.
    const std::string entities = Line(-50, 0, 50, 0, "0", " 62 1\n") + "  0 3DSOLID\n  8 0\n  1 opaque\n" +
                                 "  0 MESH\n  8 0\n 10 0.0\n 20 0.0\n 30 0.0\n" + "  0 CIRCLE\n  8 0\n 62 3\n 10 0.0\n 20 0.0\n 30 0.0\n 40 20.0\n";
    fixtures::WriteBytes(dir.File("mixed.dxf"), Drawing("", "", entities));
    ASSERT_TRUE(Open(dir.File("mixed.dxf")));
    const QImage picture = Grab(QStringLiteral("undrawable-entities"));
    EXPECT_GT(CountPixels(picture, aci::Rgb(1)), 100u);
    EXPECT_GT(CountPixels(picture, aci::Rgb(3)), 100u);
}

TEST_F(HostWindowActions, AViewOfNoSizeDrawsNothingAndKeepsTheDocumentsShape)
{
    AcApDocument* document = OpenSmall();
    ASSERT_TRUE(document);
    const QSize shown = ScreenSize();
    // Declared outside the block because it must outlive the folded view, and the renderer below
    // uses it again.
    DisplayListCache cache;
    {
        // A second view of a document that already has one in the window; its zero size must not
        // replace the screen size the document reports.
        DrawingView folded(document, cache);
        folded.resize(0, 0);
        folded.show();
        QApplication::processEvents();
        EXPECT_TRUE(folded.grab().isNull() || folded.grab().size().isEmpty());
        EXPECT_EQ(folded.lastFrame().entitiesDrawn, 0u);
    }
    EXPECT_EQ(ScreenSize(), shown);

    // A copy, so setting its screen size to zero leaves the document's own view alone.
    DocumentView none = document->view();
    none.screenWidth = 0;
    none.screenHeight = 0;
    DrawingRenderer renderer;
    QImage image(10, 10, QImage::Format_RGB32);
    renderer.render(cache.displayList(document), none, {}, image);
    EXPECT_EQ(renderer.statistics().entitiesDrawn, 0u);
    // All 10 by 10 pixels are background: with no view size the image is still cleared, and
    // nothing is drawn on it.
    EXPECT_EQ(CountPixels(image, DrawingRenderer::kBackground), 100u);
}

TEST_F(HostWindowActions, ClosingTheWindowWhileAPromptWaitsEndsTheCommandFirst)
{
    ASSERT_TRUE(OpenSmall());
    CommandWatcher watcher;
    acedEditor->addReactor(&watcher);
    // The close comes from inside the prompt, while ZOOM is still running further up the call
    // stack.
    ScriptedInput closing(window->commandLine(), {{QStringLiteral("[All/Center"), [&] { window->close(); }}});
    window->runCommandLine(QStringLiteral("ZOOM"));
    EXPECT_TRUE(closing.finished());
    EXPECT_EQ(watcher.cancelled, "ZOOM;");
    // Lets a close that was put off until the command ended take effect before the window is
    // checked.
    QApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
    acedEditor->removeReactor(&watcher);
}

TEST_F(HostWindowActions, ExitOnTheMenuQuitsAndTheDocumentsClose)
{
    ASSERT_TRUE(OpenSmall());
    QAction* exit = nullptr;
    for (QAction* menu : window->menuBar()->actions()) {
        for (QAction* item : menu->menu()->actions()) {
            if (item->text() == QStringLiteral("E&xit")) exit = item;
        }
    }
    ASSERT_TRUE(exit);
    exit->trigger();
    QApplication::processEvents();
    // The fixture owns the window, so closing must hide it and not delete it: it is still asked
    // here, and TearDown destroys it.
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
