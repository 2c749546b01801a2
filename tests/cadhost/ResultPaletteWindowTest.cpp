// The plug-in loaded into the windowed host: a comparison shows both result drawings side by side
// and the result palette docked beside them, and Exit closes the drawings again.
#include "PlugInWindowFixture.h"
#include "ScriptedInput.h"

#include <QApplication>
#include <QDockWidget>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QMenu>
#include <QMenuBar>
#include <QWheelEvent>
#include <QtTest/QTest>

#include <afxdialog.h>
#include <afxqt.h>
#include <afxwnd.h>
#include <resource.h>
#include <winuser.h>

#include <sys/stat.h>
#include <cmath>
#include <unistd.h>

using namespace hostwindow;

namespace {

TEST_F(PlugInInHostWindow, AComparisonShowsBothDrawingsSideBySideAndThePalette)
{
    // Wide enough for the palette at its full width and two drawings that still show the deleted
    // column at compare1's right edge.
    window->resize(1400, 800);
    QApplication::processEvents();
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
    // The rows: the modified entities, then the deleted one, then the added ones, in entry order.
    QTreeWidget* list = palette->findChild<QTreeWidget*>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 12);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("100"));
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("DIFF"));
    EXPECT_EQ(list->topLevelItem(9)->text(0), QStringLiteral("132"));
    EXPECT_EQ(list->topLevelItem(9)->text(2), QStringLiteral("DELETE"));
    EXPECT_EQ(list->topLevelItem(11)->text(1), QStringLiteral("TEXT"));
    EXPECT_EQ(list->topLevelItem(11)->text(2), QStringLiteral("ADD"));

    // Side by side: the old drawing on the left half, the new one, active, on the right.
    QList<QMdiSubWindow*> windows = window->drawingArea()->subWindowList();
    ASSERT_EQ(windows.size(), 2);
    QMdiSubWindow* active = window->drawingArea()->activeSubWindow();
    ASSERT_NE(active, nullptr);
    QMdiSubWindow* other = windows[0] == active ? windows[1] : windows[0];
    EXPECT_GT(active->geometry().left(), other->geometry().left());
    EXPECT_EQ(active->geometry().width(), other->geometry().width());
    EXPECT_EQ(active->geometry().top(), other->geometry().top());

    // Halved in width, each drawing keeps the view height it opened with, and so shows only part
    // of itself; shown whole, as the user would with ZOOM Extents, every status colour is on the screen.
    std::unique_ptr<AcApDocumentIterator> documents(acDocManager->newAcApDocumentIterator());
    for (; !documents->done(); documents->step()) acDocManager->zoomExtents(documents->document());
    const QImage picture = screen::Grab(window.get());
    picture.save(ScreenshotPath(QStringLiteral("comparison-with-palette")));
    // The status colours show: yellow (modified), green (added) and red (deleted) pixels.
    EXPECT_GT(CountPixels(picture, 0xFFFF00), 0u);
    EXPECT_GT(CountPixels(picture, 0x00FF00), 0u);
    EXPECT_GT(CountPixels(picture, 0xFF0000), 0u);

    // A click on the deleted column's row brings compare1 to the front, centred on the column, four
    // times its size high.
    auto clickRow = [&](int row) {
        list->clearSelection();
        list->topLevelItem(row)->setSelected(true);
        const QRect cell = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QApplication::processEvents();
    };
    list->scrollToItem(list->topLevelItem(9));
    clickRow(9);
    AcApDocument* oldDocument = acDocManager->mdiActiveDocument();
    ASSERT_NE(oldDocument, nullptr);
    EXPECT_NE(std::string(fixtures::U(oldDocument->fileName())).find("compare1.dwg"), std::string::npos);
    EXPECT_DOUBLE_EQ(oldDocument->view().center.x, 500.0);
    EXPECT_DOUBLE_EQ(oldDocument->view().center.y, 200.0);
    EXPECT_EQ(oldDocument->highlighted().size(), 1u);

    // Horizontally: one above the other, the new drawing below and active.
    QPushButton* horizontally = nullptr;
    QPushButton* exit = nullptr;
    for (QPushButton* button : palette->findChildren<QPushButton*>()) {
        if (button->text().contains(QStringLiteral("Horizontally"))) horizontally = button;
        if (button->text().contains(QStringLiteral("Exit"))) exit = button;
    }
    ASSERT_TRUE(horizontally && exit);
    horizontally->click();
    QApplication::processEvents();
    QMdiSubWindow* lower = window->drawingArea()->activeSubWindow();
    QMdiSubWindow* upper = windows[0] == lower ? windows[1] : windows[0];
    EXPECT_GT(lower->geometry().top(), upper->geometry().top());
    EXPECT_EQ(lower->geometry().left(), upper->geometry().left());
    EXPECT_EQ(lower->geometry().height(), upper->geometry().height());

    // The user closes compare1; a click on one of its rows says so once and empties the list.
    std::vector<QString> messages;
    cadmfc::SetMessageBoxHook([&](const cadmfc::MessageBoxRequest& request) {
        messages.push_back(QString::fromStdString(fixtures::U(TString(static_cast<LPCTSTR>(request.text)))));
        return IDOK;
    });
    window->drawingWindows()->windowOf(oldDocument)->close();
    QApplication::processEvents();
    ASSERT_EQ(acDocManager->documentCount(), 1);
    clickRow(0);
    cadmfc::SetMessageBoxHook(nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("The result drawing of compare already closed."));
    EXPECT_EQ(list->topLevelItemCount(), 0);

    // Exit closes the drawing left without a question and hides the palette.
    exit->click();
    QApplication::processEvents();
    EXPECT_EQ(acDocManager->documentCount(), 0);
    EXPECT_FALSE(palette->isVisible());
}

}  // namespace

namespace {

QMenu* MenuNamed(QMainWindow* window, const QString& title)
{
    QMenu* found = nullptr;
    int count = 0;
    for (QAction* action : window->menuBar()->actions()) {
        if (action->menu() && action->text().remove(u'&') == title) {
            found = action->menu();
            ++count;
        }
    }
    return count == 1 ? found : nullptr;
}

TEST_F(PlugInInHostWindow, LoadingAgainAppendsTheItemsOnceMoreAndAPickEntersTheCommand)
{
    TString why;
    ASSERT_TRUE(acrxDynamicLinker->unloadModule(fixtures::T(module).c_str(), why));
    ASSERT_TRUE(acrxDynamicLinker->loadModule(fixtures::T(module).c_str(), why));
    QApplication::processEvents();
    QMenu* menu = MenuNamed(window.get(), QStringLiteral("Trevalo"));
    ASSERT_NE(menu, nullptr) << "on the menu bar once";
    QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 10);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Trevalo Cmp - Compare DWG (GUI)"));
    EXPECT_TRUE(items[4]->isSeparator());
    EXPECT_EQ(items[6]->text(), QStringLiteral("Trevalo Cmp - Compare DWG (CMD)"));
    EXPECT_TRUE(items[9]->isSeparator());

    // Picking an item enters its command: here the command-line compare asks for drawing 1.
    bool asked = false;
    ScriptedInput input(window->commandLine(), {{QStringLiteral("Path of drawing 1"), [&] {
                                                     asked = true;
                                                     window->commandLine()->cancel();
                                                 }}});
    items[1]->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(asked);
}

}  // namespace

namespace {

// The result pair in the window: the two drawings' views kept in step by the timer window, the
// result folder deleted after Exit, CMPSHOW, and the palette's width.
class ShownResult : public PlugInInHostWindow {
protected:
    void SetUp() override
    {
        PlugInInHostWindow::SetUp();
        window->resize(1400, 800);
        QApplication::processEvents();
    }
    // -CMPDWG on two drawings, answered at its prompts; the result is shown.
    void Compare(const QString& drawing1, const QString& drawing2)
    {
        ScriptedInput input(window->commandLine(),
                            {{QStringLiteral("drawing 1"), [&] { window->commandLine()->reply(drawing1); }},
                             {QStringLiteral("drawing 2"), [&] { window->commandLine()->reply(drawing2); }}});
        window->runCommandLine(QStringLiteral("-CMPDWG"));
        ASSERT_TRUE(input.finished());
        QApplication::processEvents();
    }
    void CompareSamples() { Compare(samples + "plan-rev1.dxf", samples + "plan-rev2.dxf"); }
    static AcApDocument* DocumentNamed(const std::string& name)
    {
        std::unique_ptr<AcApDocumentIterator> it(acDocManager->newAcApDocumentIterator());
        for (; it && !it->done(); it->step()) {
            const std::string path = fixtures::U(it->document()->fileName());
            if (path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0) {
                return it->document();
            }
        }
        return nullptr;
    }
    // The plug-in's hidden timer window, found as the host's main window knows it.
    static CWnd* TimerWindow()
    {
        CWnd* mainWindow = AfxGetMainWnd();
        return mainWindow ? mainWindow->GetDlgItem(1000) : nullptr;
    }
    // One tick now, as its timer delivers it, rather than waiting up to a second for the next.
    static void Tick()
    {
        CWnd* timer = TimerWindow();
        ASSERT_NE(timer, nullptr);
        timer->SendMessage(WM_TIMER, 1, 0);
        QApplication::processEvents();
    }
    void Activate(const AcApDocument* document)
    {
        window->drawingArea()->setActiveSubWindow(window->drawingWindows()->windowOf(document));
        QApplication::processEvents();
    }
    void Wheel(const AcApDocument* document, int delta)
    {
        DrawingView* view = ViewOf(document);
        const QPointF at(view->width() * 0.3, view->height() * 0.6);
        QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
    }
    QPushButton* Button(const QString& text) const
    {
        for (QPushButton* button : Palette(window.get())->findChildren<QPushButton*>()) {
            if (button->text().remove(u'&') == text) return button;
        }
        return nullptr;
    }
    // The view the other drawing got: the source's centre, height and width (the two windows are
    // the same size, so the height fits the width exactly).
    static void ExpectFollows(const AcApDocument* follower, const AcApDocument* source, const char* what)
    {
        const DocumentView& a = follower->view();
        const DocumentView& b = source->view();
        EXPECT_DOUBLE_EQ(a.center.x, b.center.x) << what;
        EXPECT_DOUBLE_EQ(a.center.y, b.center.y) << what;
        EXPECT_NEAR(a.height, b.height, 1e-9 * b.height) << what;
        EXPECT_NEAR(a.width(), b.width(), 1e-9 * b.width()) << what;
    }
    // Within rounding: a copied height comes back from the width over the window's proportions.
    static bool SameView(const DocumentView& a, const DocumentView& b)
    {
        const auto near = [&](double x, double y) { return std::fabs(x - y) <= 1e-9 * b.height; };
        return near(a.center.x, b.center.x) && near(a.center.y, b.center.y) && near(a.height, b.height);
    }
    static bool Exists(const std::string& path)
    {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0;
    }
    std::string ResultFolder() const { return dir.File("results/compare_plan-rev1_dxf/"); }

    const QString samples = QStringLiteral(DWGDELTA_SOURCE_DIR "/samples/");
};

TEST_F(ShownResult, PanAndZoomInOneDrawingAndTheOtherFollowsAtTheNextTick)
{
    CWnd* timer = TimerWindow();
    ASSERT_NE(timer, nullptr) << "the timer window is made when the plug-in loads";
    CString name;
    timer->GetWindowText(name);
    EXPECT_EQ(name, CString(_T("TimerWnd")));
    EXPECT_FALSE(timer->IsWindowVisible());

    CompareSamples();
    AcApDocument* oldDocument = DocumentNamed("compare1.dwg");
    AcApDocument* newDocument = DocumentNamed("compare2.dwg");
    ASSERT_TRUE(oldDocument && newDocument);
    ASSERT_EQ(acDocManager->curDocument(), newDocument);
    ASSERT_EQ(ViewOf(oldDocument)->size(), ViewOf(newDocument)->size());
    // Each drawing opened fitted to its own extents; within a second of the result showing, its
    // timer has given the old drawing the new one's view.
    ASSERT_FALSE(SameView(oldDocument->view(), newDocument->view()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return SameView(oldDocument->view(), newDocument->view()); }, 3000));
    ExpectFollows(oldDocument, newDocument, "the first tick");

    // The wheel zooms the old drawing: the new one follows.
    Activate(oldDocument);
    ASSERT_EQ(acDocManager->curDocument(), oldDocument);
    Wheel(oldDocument, 120);
    ASSERT_FALSE(SameView(oldDocument->view(), newDocument->view()));
    Tick();
    ExpectFollows(newDocument, oldDocument, "after the wheel");

    // Panning with the middle button: nothing while it is held, the final view after.
    DrawingView* view = ViewOf(oldDocument);
    const DocumentView before = newDocument->view();
    QTest::mousePress(view, Qt::MiddleButton, Qt::NoModifier, QPoint(300, 200));
    QTest::mouseMove(view, QPoint(360, 230));
    QTest::mouseMove(view, QPoint(420, 260));
    Tick();
    EXPECT_TRUE(SameView(newDocument->view(), before)) << "the middle button is held";
    QTest::mouseRelease(view, Qt::MiddleButton, Qt::NoModifier, QPoint(420, 260));
    ASSERT_FALSE(SameView(oldDocument->view(), before)) << "the pan moved the old drawing";
    Tick();
    ExpectFollows(newDocument, oldDocument, "after the pan");

    // ZOOM Window: nothing while it runs, even when the view changes meanwhile; the final view
    // after the command.
    const DocumentView beforeZoom = newDocument->view();
    ScriptedInput input(window->commandLine(),
                        {{QStringLiteral("[All/Center"), [&] { window->commandLine()->reply(QStringLiteral("W")); }},
                         {QStringLiteral("first corner"),
                          [&] {
                              Wheel(oldDocument, -120);
                              Tick();
                              EXPECT_TRUE(SameView(newDocument->view(), beforeZoom)) << "ZOOM runs";
                              QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(200, 150));
                          }},
                         {QStringLiteral("opposite corner"), [&] {
                              Tick();
                              EXPECT_TRUE(SameView(newDocument->view(), beforeZoom)) << "ZOOM runs";
                              QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(400, 300));
                          }}});
    window->runCommandLine(QStringLiteral("ZOOM"));
    ASSERT_TRUE(input.finished());
    Tick();
    ExpectFollows(newDocument, oldDocument, "after ZOOM");

    // A third drawing current: neither result drawing moves.
    const DocumentView oldBefore = oldDocument->view();
    const DocumentView newBefore = newDocument->view();
    AcApDocument* third = Open(dir.File("results/compare_plan-rev1_dxf/compare1.dwg"));
    ASSERT_NE(third, nullptr);
    Wheel(third, 240);
    Tick();
    EXPECT_TRUE(SameView(oldDocument->view(), oldBefore)) << "a third drawing is current";
    EXPECT_TRUE(SameView(newDocument->view(), newBefore)) << "a third drawing is current";

    // With the new drawing closed, the old one is worked in alone and keeps its own view.
    window->drawingWindows()->windowOf(third)->close();
    window->drawingWindows()->windowOf(newDocument)->close();
    QApplication::processEvents();
    ASSERT_EQ(acDocManager->documentCount(), 1);
    Activate(oldDocument);
    Wheel(oldDocument, 120);
    const DocumentView alone = oldDocument->view();
    Tick();
    EXPECT_TRUE(SameView(oldDocument->view(), alone));

    // Unloading takes the timer window with it.
    TString why;
    ASSERT_TRUE(acrxDynamicLinker->unloadModule(fixtures::T(module).c_str(), why));
    EXPECT_EQ(TimerWindow(), nullptr);
    ASSERT_TRUE(acrxDynamicLinker->loadModule(fixtures::T(module).c_str(), why));
}

TEST_F(ShownResult, ExitDeletesTheResultFolderWithinATickButNothingTheUserPutThere)
{
    // AutoDelete is missing from the settings, so on.
    CompareSamples();
    const std::string folder = ResultFolder();
    ASSERT_TRUE(Exists(folder + "cmp.txt"));
    Button(QStringLiteral("Exit"))->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Exists(folder); }, 3000)) << "gone within about a second";

    // A file of the user's and a link in the folder: they stay, and what the link names too; the
    // folder stays queued and goes at the tick after they have been taken away.
    CompareSamples();
    fixtures::WriteBytes(folder + "notes.txt", "mine");
    fixtures::WriteBytes(dir.File("precious.txt"), "precious");
    ASSERT_EQ(::symlink(dir.File("precious.txt").c_str(), (folder + "precious").c_str()), 0);
    Button(QStringLiteral("Exit"))->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Exists(folder + "cmp.txt"); }, 3000));
    EXPECT_FALSE(Exists(folder + "compare1.dwg"));
    EXPECT_FALSE(Exists(folder + "compare2.dwg"));
    EXPECT_EQ(fixtures::ReadBytes(folder + "notes.txt"), "mine");
    EXPECT_TRUE(Exists(folder + "precious"));
    EXPECT_EQ(fixtures::ReadBytes(dir.File("precious.txt")), "precious");
    ::unlink((folder + "notes.txt").c_str());
    ::unlink((folder + "precious").c_str());
    Tick();
    EXPECT_FALSE(Exists(folder)) << "still queued, so deleted once empty";

    // Showing another result forgets the folder still waiting: it is never deleted.
    CompareSamples();
    fixtures::WriteBytes(folder + "notes.txt", "mine");
    Button(QStringLiteral("Exit"))->click();
    Tick();
    ASSERT_FALSE(Exists(folder + "cmp.txt"));
    Compare(samples + "plan-rev2.dxf", samples + "plan-rev1.dxf");
    ::unlink((folder + "notes.txt").c_str());
    Tick();
    EXPECT_TRUE(Exists(folder));
}

TEST_F(ShownResult, CmpShowShowsAResultWrittenEarlierLikeAFreshOne)
{
    fixtures::WriteBytes(dir.File("settings.ini"), "[CMP]\nTempPath=" + dir.File("results") + "\nAutoDelete=0\n");
    CompareSamples();
    QTreeWidget* list = Palette(window.get())->findChild<QTreeWidget*>();
    ASSERT_NE(list, nullptr);
    QStringList fresh;
    for (int row = 0; row < list->topLevelItemCount(); ++row) fresh << list->topLevelItem(row)->text(0) + list->topLevelItem(row)->text(2);
    ASSERT_EQ(fresh.size(), 12);
    Button(QStringLiteral("Exit"))->click();
    QApplication::processEvents();
    ASSERT_EQ(acDocManager->documentCount(), 0);

    // A folder with both drawings but no result file first: refused, and the dialog stays open
    // for the folder typed next, without its final separator.
    const std::string folder = ResultFolder();
    const std::string partial = dir.File("partial");
    std::filesystem::create_directory(partial);
    std::filesystem::copy_file(folder + "compare1.dwg", partial + "/compare1.dwg");
    std::filesystem::copy_file(folder + "compare2.dwg", partial + "/compare2.dwg");
    std::vector<QString> messages;
    cadmfc::SetMessageBoxHook([&](const cadmfc::MessageBoxRequest& request) {
        messages.push_back(QString::fromStdString(fixtures::U(TString(static_cast<LPCTSTR>(request.text)))));
        return IDOK;
    });
    const auto showFolder = [&](const std::vector<std::string>& typed) {
        cadmfc::SetModalLoopHook([&](CDialog& dialog) {
            CWnd* field = dialog.GetDlgItem(IDC_EDIT_RESULT_FOLDER);
            auto* ok = qobject_cast<QPushButton*>(cadmfc::WidgetOf(dialog.GetDlgItem(IDOK)->m_hWnd));
            ASSERT_TRUE(field && ok);
            for (const std::string& text : typed) {
                field->SetWindowText(fixtures::T(text).c_str());
                ok->click();
            }
        });
        window->runCommandLine(QStringLiteral("CMPSHOW"));
        QApplication::processEvents();
        cadmfc::SetModalLoopHook({});
    };
    showFolder({partial, folder.substr(0, folder.size() - 1)});
    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("The directory is invalid.")});

    const auto expectShown = [&](const char* what) {
        ASSERT_EQ(acDocManager->documentCount(), 2) << what;
        EXPECT_TRUE(DocumentNamed("compare1.dwg") && DocumentNamed("compare2.dwg")) << what;
        EXPECT_TRUE(Palette(window.get())->isVisible()) << what;
        QStringList shown;
        for (int row = 0; row < list->topLevelItemCount(); ++row) shown << list->topLevelItem(row)->text(0) + list->topLevelItem(row)->text(2);
        EXPECT_EQ(shown, fresh) << what;
        QList<QMdiSubWindow*> windows = window->drawingArea()->subWindowList();
        ASSERT_EQ(windows.size(), 2);
        EXPECT_EQ(windows[0]->geometry().width(), windows[1]->geometry().width()) << what << ": side by side";
        EXPECT_EQ(windows[0]->geometry().top(), windows[1]->geometry().top()) << what;
    };
    expectShown("typed without the separator");
    Button(QStringLiteral("Exit"))->click();
    QApplication::processEvents();
    messages.clear();
    showFolder({folder});
    EXPECT_TRUE(messages.empty());
    expectShown("typed with the separator");
    cadmfc::SetMessageBoxHook(nullptr);
}

TEST_F(ShownResult, APaletteThatNeverShowedComesAsWideAsItsDialogAfterTheModuleIsLoadedAgain)
{
    // The bar is made and hidden at every load; an unload before any result (here with the host's
    // window closed and opened again, so that no dock area keeps a width) remembers no narrow width
    // for the next load to show.
    for (int round = 0; round < 2; ++round) {
        TString why;
        ASSERT_TRUE(acrxDynamicLinker->unloadModule(fixtures::T(module).c_str(), why));
        window.reset();
        QApplication::processEvents();
        window = std::make_unique<HostWindow>();
        window->resize(1400, 800);
        window->show();
        static_cast<void>(QTest::qWaitForWindowExposed(window.get()));
        QApplication::processEvents();
        ASSERT_TRUE(acrxDynamicLinker->loadModule(fixtures::T(module).c_str(), why));
        QApplication::processEvents();
    }
    CompareSamples();
    QDockWidget* palette = Palette(window.get());
    ASSERT_TRUE(palette && palette->isVisible());
    QTreeWidget* list = palette->findChild<QTreeWidget*>();
    ASSERT_NE(list, nullptr);
    auto* dialog = static_cast<CDialog*>(CWnd::FromHandle(cadmfc::HandleOf(list->parentWidget())));
    ASSERT_NE(dialog, nullptr);
    CRect templateSize(0, 0, 150, 207);
    dialog->MapDialogRect(&templateSize);
    EXPECT_GE(palette->widget()->width(), templateSize.Width());
}

TEST_F(ShownResult, ThePaletteShowsItsColumnsAndButtonsWholeAndKeepsTheUsersWidth)
{
    CompareSamples();
    QDockWidget* palette = Palette(window.get());
    ASSERT_TRUE(palette && palette->isVisible());
    QTreeWidget* list = palette->findChild<QTreeWidget*>();
    ASSERT_NE(list, nullptr);
    QWidget* dialogWidget = list->parentWidget();
    auto* dialog = static_cast<CDialog*>(CWnd::FromHandle(cadmfc::HandleOf(dialogWidget)));
    ASSERT_NE(dialog, nullptr);
    // At least as wide as the dialog's template, 150 dialog units in the dialog's font.
    CRect templateSize(0, 0, 150, 207);
    dialog->MapDialogRect(&templateSize);
    EXPECT_GE(palette->widget()->width(), templateSize.Width());

    const QImage picture = screen::Grab(window.get());
    picture.save(ScreenshotPath(QStringLiteral("palette-first-show")));
    const QRect inWindow(palette->mapTo(window.get(), QPoint(0, 0)), palette->size());
    EXPECT_TRUE(window->rect().contains(inWindow)) << "the whole palette on screen";
    // The caption and the three columns whole.
    const QFontMetrics titleMetrics(palette->font());
    EXPECT_LT(titleMetrics.horizontalAdvance(palette->windowTitle()) + 40, palette->width()) << "room for the caption";
    QHeaderView* header = list->header();
    ASSERT_EQ(header->count(), 3);
    for (int column = 0; column < 3; ++column) {
        EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column), list->viewport()->width())
            << "column " << column;
    }
    // The three buttons inside the dialog, apart from one another, their captions whole.
    std::vector<QRect> placed;
    for (const QString& text : {QStringLiteral("Horizontally"), QStringLiteral("Vertically"), QStringLiteral("Exit")}) {
        QPushButton* button = Button(text);
        ASSERT_NE(button, nullptr) << text.toStdString();
        EXPECT_TRUE(dialogWidget->rect().contains(button->geometry())) << text.toStdString();
        EXPECT_LT(button->fontMetrics().horizontalAdvance(text), button->width()) << text.toStdString();
        for (const QRect& other : placed) EXPECT_FALSE(other.intersects(button->geometry())) << text.toStdString();
        placed.push_back(button->geometry());
    }

    // The user drags the separator beside the palette, wider and then narrower than the dialog:
    // the width is kept when the palette shows again and when the plug-in is loaded again (the
    // host remembers it by the bar's tool id), the narrow one too, since the user chose it.
    for (int drag : {-80, 160}) {
        const int width = palette->width();
        const QPoint edge = palette->mapTo(window.get(), QPoint(0, palette->height() / 2)) - QPoint(2, 0);
        QWindow* screenWindow = window->windowHandle();
        QTest::mouseMove(screenWindow, edge);
        QTest::mousePress(screenWindow, Qt::LeftButton, {}, edge);
        QTest::mouseMove(screenWindow, edge + QPoint(drag / 2, 0));
        QTest::mouseMove(screenWindow, edge + QPoint(drag, 0));
        QTest::mouseRelease(screenWindow, Qt::LeftButton, {}, edge + QPoint(drag, 0));
        QApplication::processEvents();
        ASSERT_NEAR(palette->width(), width - drag, 10) << "dragged by " << drag;
        const int chosen = palette->width();
        Button(QStringLiteral("Exit"))->click();
        CompareSamples();
        EXPECT_EQ(palette->width(), chosen) << "shown again";
        TString why;
        ASSERT_TRUE(acrxDynamicLinker->unloadModule(fixtures::T(module).c_str(), why));
        ASSERT_TRUE(acrxDynamicLinker->loadModule(fixtures::T(module).c_str(), why));
        QApplication::processEvents();
        CompareSamples();
        palette = Palette(window.get());
        ASSERT_TRUE(palette && palette->isVisible());
        EXPECT_EQ(palette->width(), chosen) << "loaded again";
    }
    EXPECT_LT(palette->width(), templateSize.Width()) << "the narrow width is the user's";
}

}  // namespace
