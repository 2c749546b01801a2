// The host as a person sees it on the X server, idle and between the steps of a session with the
// plug-in loaded: every window on the screen as the framework drew it (nothing black, nothing left
// of a window that went), a menu opening over the window and gone again when closed, the CMPSHOW
// dialog and the message box it shows over the main window with their captions and texts.
#include "PlugInWindowFixture.h"

#include <afxdialog.h>
#include <afxqt.h>
#include <resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>

using namespace hostwindow;

namespace {

QImage Pixels(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB888);
}

// What the X server shows in a rectangle of the screen, read without processing any event.
QImage OnScreen(const QRect& area)
{
    return Pixels(QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage());
}

// The pixels where the screen shows other than the widget's own drawing of itself. A line edit
// with the focus blinks its cursor, which the two pictures may catch in different phases: a
// cursor's worth of pixels is let through.
int Mismatches(QWidget* widget)
{
    const QImage drawn = Pixels(widget->grab().toImage());
    const QImage shown = OnScreen(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
    if (drawn.size() != shown.size()) return drawn.width() * drawn.height();
    int differing = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) differing += drawn.pixel(x, y) != shown.pixel(x, y);
    }
    return differing;
}
constexpr int kCursorPixels = 40;

// Lets the window system and Qt settle: the windows shown are mapped, exposed and painted.
void Settle()
{
    QGuiApplication::sync();
    QTest::qWait(50);
    QGuiApplication::sync();
    QApplication::processEvents();
}

// Runs the check once a visible top-level widget of the type shows (inside whatever event loop
// is running then); false when none came within the time.
template <typename Widget>
bool WhenShown(const std::function<void(Widget*)>& check, int waitMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < waitMs) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* widget = qobject_cast<Widget*>(top);
            if (!widget || !widget->isVisible()) continue;
            if (!QTest::qWaitForWindowExposed(widget)) return false;
            Settle();
            check(widget);
            return true;
        }
        QTest::qWait(10);
    }
    return false;
}

bool CentredOver(const QWidget* window, const QWidget* over)
{
    const QPoint offset = window->frameGeometry().center() - over->frameGeometry().center();
    return over->frameGeometry().contains(window->frameGeometry()) && offset.manhattanLength() <= 4;
}

class ScreenTour : public PlugInInHostWindow {
protected:
    void SetUp() override
    {
        PlugInInHostWindow::SetUp();
        if (!screen::OnXServer()) GTEST_SKIP() << "the screen is read from an X server; the windows are offscreen";
        Settle();
    }
};

TEST_F(ScreenTour, TheIdleWindowShowsWhatItDraws)
{
    EXPECT_LE(Mismatches(window.get()), kCursorPixels) << "the empty host";
    ASSERT_NE(Open(fixtures::FixturePath("plan.dxf")), nullptr);
    Settle();
    EXPECT_LE(Mismatches(window.get()), kCursorPixels) << "a drawing open";
    screen::Grab(window.get()).save(ScreenshotPath(QStringLiteral("tour-idle")));
}

TEST_F(ScreenTour, AMenuOpensOverTheWindowAndGoesWhenClosed)
{
    QAction* title = nullptr;
    for (QAction* action : window->menuBar()->actions()) {
        if (action->menu() && action->text().remove(u'&') == QStringLiteral("Trevalo")) title = action;
    }
    ASSERT_NE(title, nullptr);
    const QImage before = OnScreen(window->frameGeometry());
    QTest::mouseClick(window->menuBar(), Qt::LeftButton, {}, window->menuBar()->actionGeometry(title).center());
    QMenu* menu = title->menu();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    Settle();
    EXPECT_TRUE(window->frameGeometry().intersects(menu->frameGeometry()));
    EXPECT_LE(Mismatches(menu), 0) << "the menu on the screen as it draws itself";
    screen::Grab(window.get()).save(ScreenshotPath(QStringLiteral("tour-menu-open")));

    QTest::keyClick(menu, Qt::Key_Escape);
    QTest::keyClick(window->menuBar(), Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(menu->isVisible());
    // Nothing of the menu is left: the window shows as before (but for a blinking cursor).
    EXPECT_LE(Mismatches(window.get()), kCursorPixels);
    const QImage after = OnScreen(window->frameGeometry());
    const QRect where = menu->frameGeometry().translated(-window->frameGeometry().topLeft()) & QRect(QPoint(0, 0), before.size());
    EXPECT_EQ(after.copy(where), before.copy(where)) << "where the menu was";
}

TEST_F(ScreenTour, TheShowDialogAndItsMessageBoxShowOverTheWindow)
{
    QString dialogTitle, boxTitle, boxText;
    bool dialogCentred = false, boxCentred = false;
    int dialogMismatches = -1, boxMismatches = -1;
    bool boxShown = false;
    cadmfc::SetModalLoopHook([&](CDialog& dialog) {
        QWidget* frame = cadmfc::WidgetOf(dialog.m_hWnd);
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        Settle();
        dialogTitle = frame->windowTitle();
        dialogCentred = CentredOver(frame, window.get());
        dialogMismatches = Mismatches(frame);
        screen::Grab(window.get()).save(ScreenshotPath(QStringLiteral("tour-show-dialog")));

        // A folder that holds no result: the box says so, over the main window, until answered.
        dialog.GetDlgItem(IDC_EDIT_RESULT_FOLDER)->SetWindowText(fixtures::T(dir.File("nothing here")).c_str());
        QTimer::singleShot(0, [&] {
            boxShown = WhenShown<QMessageBox>([&](QMessageBox* box) {
                boxTitle = box->windowTitle();
                boxText = box->text();
                boxCentred = CentredOver(box, frame);
                boxMismatches = Mismatches(box);
                screen::Grab(window.get()).save(ScreenshotPath(QStringLiteral("tour-message-box")));
                box->button(QMessageBox::Ok)->click();
            });
        });
        qobject_cast<QPushButton*>(cadmfc::WidgetOf(dialog.GetDlgItem(IDOK)->m_hWnd))->click();
        ASSERT_TRUE(boxShown);
        dialog.EndDialog(IDCANCEL);
    });
    window->runCommandLine(QStringLiteral("CMPSHOW"));
    cadmfc::SetModalLoopHook({});
    Settle();

    EXPECT_EQ(dialogTitle, QStringLiteral("Show Result"));
    EXPECT_TRUE(dialogCentred) << "over the main window";
    EXPECT_LE(dialogMismatches, kCursorPixels) << "the dialog on the screen as it draws itself";
    ASSERT_TRUE(boxShown);
    EXPECT_FALSE(boxTitle.isEmpty()) << "the box has a caption";
    EXPECT_EQ(boxText, QStringLiteral("The directory is invalid."));
    EXPECT_TRUE(boxCentred) << "centred over the dialog that shows it";
    EXPECT_LE(boxMismatches, 0) << "the box on the screen as it draws itself";
    // Both gone, nothing of them is left on the screen.
    EXPECT_LE(Mismatches(window.get()), kCursorPixels);
}

}  // namespace

namespace {

// A modal dialog as the screen showed it while it was up.
struct DialogSeen {
    QString title;
    bool centred = false;  // over the window that opened it
    int mismatches = -1;
};

// The plug-in's dialogs, each from where the user opens it: its caption, centred over the window
// it was opened from (the main window, or the compare dialog for its Options, Entities and About
// buttons), on the screen as the framework draws it.
TEST_F(ScreenTour, EveryDialogShowsCentredOverTheWindowItWasOpenedFrom)
{
    struct Case {
        QString command;
        std::vector<int> buttons;    // clicked in the first dialog, each opening one more
        std::vector<QString> titles;  // the first dialog's, then those its buttons open
    };
    const Case cases[] = {
        {QStringLiteral("CMPDWG"), {IDC_BTN_OPTIONS, IDC_BTN_ENTITIES, IDC_BTN_ABOUT},
         {QStringLiteral("Trevalo ZAD Idurazu 2.00 - "), QStringLiteral("Settings"), QStringLiteral("Entities"), QStringLiteral("About")}},
        {QStringLiteral("CMPSHOW"), {}, {QStringLiteral("Show Result")}},
        {QStringLiteral("CMPABOUT"), {}, {QStringLiteral("About")}},
    };
    for (const Case& tour : cases) {
        SCOPED_TRACE(tour.command.toStdString());
        std::vector<DialogSeen> seen;
        std::vector<QWidget*> openers{window.get()};
        const std::function<void(CDialog&)> look = [&](CDialog& dialog) {
            QWidget* frame = cadmfc::WidgetOf(dialog.m_hWnd);
            ASSERT_NE(frame, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
            Settle();
            DialogSeen dialogSeen;
            dialogSeen.title = frame->windowTitle();
            dialogSeen.centred = CentredOver(frame, openers.back());
            dialogSeen.mismatches = Mismatches(frame);
            const bool first = seen.empty();
            seen.push_back(dialogSeen);
            screen::Grab(window.get()).save(ScreenshotPath(QStringLiteral("tour-") + tour.command.toLower() + QString::number(seen.size())));
            if (first) {
                openers.push_back(frame);
                for (int button : tour.buttons) {
                    CWnd* control = dialog.GetDlgItem(button);
                    ASSERT_NE(control, nullptr) << button;
                    qobject_cast<QPushButton*>(cadmfc::WidgetOf(control->m_hWnd))->click();
                }
            }
            dialog.EndDialog(IDCANCEL);
        };
        cadmfc::SetModalLoopHook(look);
        window->runCommandLine(tour.command);
        cadmfc::SetModalLoopHook({});
        Settle();
        ASSERT_EQ(seen.size(), tour.titles.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].title, tour.titles[i]);
            EXPECT_TRUE(seen[i].centred) << tour.titles[i].toStdString() << " over the window it was opened from";
            EXPECT_LE(seen[i].mismatches, kCursorPixels) << tour.titles[i].toStdString() << " on the screen as it draws itself";
        }
        EXPECT_LE(Mismatches(window.get()), kCursorPixels) << "nothing of the dialogs is left";
    }
}

}  // namespace
