// The plug-in loaded into the windowed host: a comparison shows both result drawings side by side
// and the result palette docked beside them, and Exit closes the drawings again.
#include "HostWindowFixture.h"
#include "ScriptedInput.h"

#include <rxregsvc.h>

#include <QApplication>
#include <QDockWidget>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QMenu>
#include <QMenuBar>
#include <QtTest/QTest>

#include <afxqt.h>
#include <winuser.h>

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
    QPushButton* vertically = nullptr;
    QPushButton* exit = nullptr;
    for (QPushButton* button : palette->findChildren<QPushButton*>()) {
        if (button->text().contains(QStringLiteral("Horizontally"))) horizontally = button;
        if (button->text().contains(QStringLiteral("Vertically"))) vertically = button;
        if (button->text().contains(QStringLiteral("Exit"))) exit = button;
    }
    ASSERT_TRUE(horizontally && vertically && exit);
    // Docked as wide as its dialog: the three columns in view, the buttons beside each other.
    EXPECT_LE(list->header()->length(), list->viewport()->width());
    EXPECT_LT(vertically->geometry().right(), exit->geometry().left());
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
