// Plain windows: creation and its refusal, timers, posted messages, and the lifetimes of a window
// and its object in either order.
#include "MfcTestSupport.h"
#include "standin_os.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QTest>

#include <algorithm>

#include <vector>

namespace {

// Exercises windows from creation to destruction through a class that records the messages
// reaching it. CreateHidden makes one with no place on the screen, and the tests then run timers,
// send and post messages, or end the window and its C++ object in either order. Sent messages are
// answered inside the call, while timer ticks and posted messages arrive only when events are
// processed, so those tests wait before they look. The last tests cover destruction through a tree
// of windows and the application-wide wait cursor.
class CTimerWindow : public CWnd {
public:
    // Has to be set before CreateEx, because OnCreate runs inside that call.
    bool refuseCreation = false;
    std::vector<UINT_PTR> ticks;
    std::vector<UINT> messages;
    int destroyed = 0;
    int created = 0;

protected:
    // Returning -1 makes the creation fail and 0 lets it go on. The call is counted before the
    // decision, so a refused attempt still shows that the message arrived.
    afx_msg int OnCreate(LPCREATESTRUCT create)
    {
        ++created;
        if (refuseCreation || CWnd::OnCreate(create) == -1) return -1;
        return 0;
    }
    afx_msg void OnTimer(UINT_PTR id) { ticks.push_back(id); }
    afx_msg void OnDestroy() { ++destroyed; }
    // The fixed 7 lets the sender see that the answer comes from this handler and is not a default
    // of 0.
    LRESULT OnPing(WPARAM wParam, LPARAM) { messages.push_back(static_cast<UINT>(wParam)); return 7; }

    DECLARE_MESSAGE_MAP()
};

// Numbers from WM_APP upwards are left to applications, so this cannot collide with a system
// message.
constexpr UINT WM_PING = WM_APP + 1;

BEGIN_MESSAGE_MAP(CTimerWindow, CWnd)
    ON_WM_CREATE()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_PING, &CTimerWindow::OnPing)
END_MESSAGE_MAP()

BOOL CreateHidden(CWnd& window)
{
    // A parent of HWND_MESSAGE makes a message-only window: it is not shown, yet it receives
    // timers and posted messages.
    return window.CreateEx(0, AfxRegisterWndClass(0), _T("timer"), WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr);
}

TEST(WindowTest, CreationRefusedByOnCreateLeavesNoWindow)
{
    HookScope hooks;
    CTimerWindow window;
    window.refuseCreation = true;
    EXPECT_FALSE(CreateHidden(window));
    EXPECT_EQ(window.created, 1);
    EXPECT_EQ(window.m_hWnd, nullptr);
    CWnd unknown;
    // Nobody registered this class name, so creation fails before there is a window to refuse.
    EXPECT_FALSE(unknown.CreateEx(0, _T("NoSuchClass"), _T(""), WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0));
}

TEST(WindowTest, TimersTickAsMessagesUntilKilled)
{
    HookScope hooks;
    CTimerWindow window;
    ASSERT_TRUE(CreateHidden(window));
    EXPECT_EQ(window.SetTimer(1, 10), 1u);
    EXPECT_EQ(window.SetTimer(2, 15), 2u);
    // At periods of 10 and 15 ms the nominal ticks fall at 10, 15, 20, 30, 30 and 40, so six are
    // enough for both timers to show up.
    ASSERT_TRUE(WaitFor([&] { return window.ticks.size() >= 6; }));
    EXPECT_NE(std::count(window.ticks.begin(), window.ticks.end(), 1u), 0);
    EXPECT_NE(std::count(window.ticks.begin(), window.ticks.end(), 2u), 0);
    EXPECT_TRUE(window.KillTimer(1));
    EXPECT_TRUE(window.KillTimer(2));
    EXPECT_FALSE(window.KillTimer(3));
    const size_t before = window.ticks.size();
    // 60 ms is six periods of the first timer and four of the second, so one that survived
    // KillTimer would be noticed.
    QTest::qWait(60);
    EXPECT_EQ(window.ticks.size(), before);
}

TEST(WindowTest, SentMessagesAnswerAndPostedOnesArriveLater)
{
    HookScope hooks;
    CTimerWindow window;
    ASSERT_TRUE(CreateHidden(window));
    EXPECT_EQ(window.SendMessage(WM_PING, 1), 7);
    EXPECT_TRUE(window.PostMessage(WM_PING, 2));
    // Just the sent message has arrived; the posted one waits for the event loop.
    EXPECT_EQ(window.messages, (std::vector<UINT>{1}));
    ASSERT_TRUE(WaitFor([&] { return window.messages.size() == 2; }));
    EXPECT_EQ(window.messages.back(), 2u);
    // Posted to a window that is gone before the message arrives: dropped.
    EXPECT_TRUE(window.PostMessage(WM_PING, 3));
    window.DestroyWindow();
    // Gives the dropped message its chance to arrive, without which the count below would prove
    // nothing.
    QApplication::processEvents();
    EXPECT_EQ(window.messages.size(), 2u);
}

TEST(WindowTest, StaleHandlesNameNothing)
{
    HookScope hooks;
    HWND handle = nullptr;
    QPointer<QWidget> widget;
    {
        CTimerWindow window;
        ASSERT_TRUE(CreateHidden(window));
        handle = window.m_hWnd;
        // A QPointer turns null when its widget is deleted and does not keep it alive.
        widget = WindowWidget(window);
        // The timer is left running on purpose, so the window goes away with one still active.
        window.SetTimer(1, 10);
        EXPECT_TRUE(IsWindow(handle));
    }
    // The object went first: it took its window with it.
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(CWnd::FromHandle(handle), nullptr);
    EXPECT_EQ(SendMessage(handle, WM_PING, 0, 0), 0);
    // A deferred deletion normally waits for the event loop, so it is delivered here by hand
    // before the pointer is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(widget.isNull());

    // The window goes first (its widget deleted by Qt): the object is told and lives on.
    CTimerWindow window;
    ASSERT_TRUE(CreateHidden(window));
    const HWND second = window.m_hWnd;
    EXPECT_NE(second, handle) << "handles are never given twice";
    delete WindowWidget(window);
    EXPECT_EQ(window.m_hWnd, nullptr);
    // With its window gone the object has nothing to destroy, and the call says so instead of
    // failing.
    EXPECT_FALSE(window.DestroyWindow());
}

TEST(WindowTest, DestroyingADialogTellsEveryWindowInIt)
{
    HookScope hooks;
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), _T("host"), WS_POPUP, CRect(0, 0, 400, 400), nullptr, 0));
    CDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_DLGRESULT, &host));
    CButton exit;
    ASSERT_TRUE(exit.SubclassDlgItem(IDCANCEL, &dialog));
    EXPECT_EQ(dialog.GetDlgItem(IDCANCEL), &exit);
    CButton other;
    EXPECT_FALSE(other.SubclassDlgItem(IDCANCEL, &dialog)) << "a window has one object of the program at a time";
    const HWND exitHandle = exit.m_hWnd;
    EXPECT_EQ(exit.UnsubclassWindow(), exitHandle);
    ASSERT_NE(dialog.GetDlgItem(IDCANCEL), nullptr);
    EXPECT_EQ(dialog.GetDlgItem(IDCANCEL)->m_hWnd, exitHandle) << "the framework's own object is back";
    EXPECT_NE(dialog.GetDlgItem(IDCANCEL), &exit);
    // Attached again so that the program's own object is on the button when the host is destroyed.
    ASSERT_TRUE(exit.SubclassDlgItem(IDCANCEL, &dialog));
    CTimerWindow child;
    ASSERT_TRUE(child.CreateEx(0, AfxRegisterWndClass(0), _T("child"), WS_CHILD, CRect(0, 0, 10, 10), &host, 5));
    EXPECT_EQ(host.GetDlgItem(5), &child);
    // One call has to reach two levels down: from the host to the dialog, and from there to its
    // button.
    host.DestroyWindow();
    EXPECT_EQ(child.destroyed, 1) << "WM_DESTROY reached the child";
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(exit.m_hWnd, nullptr);
    EXPECT_EQ(child.m_hWnd, nullptr);
}

TEST(WindowTest, WaitCursorLastsForItsScope)
{
    HookScope hooks;
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    {
        CWaitCursor wait;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Holds because loading the same system cursor again gives the same handle.
        EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_WAIT));
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Setting the arrow removes the override altogether, where a second override on top would
    // leave a non-null cursor behind.
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(LoadCursor(CurrentModuleHandle(), MAKEINTRESOURCE(106)), nullptr) << "no cursors of other modules";
}

}  // namespace
