// UpdateWindow and RedrawWindow paint onto the screen before they return, with no event processed
// in between, as a long operation needs that processes no messages: a window just shown, a text
// changed in it, and what a window uncovers when it goes. Read back from the X server.
#include "MfcTestSupport.h"
#include "ScreenGrab.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <afxcmn.h>

#include <QImage>
#include <QScreen>

namespace {

QImage OnScreen(const QRect& area)
{
    // Straight from the server: grabbing processes no event.
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage().convertToFormat(QImage::Format_RGB888);
}

QImage Drawn(CWnd& window)
{
    return WindowWidget(window)->grab().toImage().convertToFormat(QImage::Format_RGB888);
}

TEST(ScreenUpdateTest, UpdateWindowPaintsOnTheScreenWithoutTheEventLoop)
{
    HookScope hooks;
    if (!screen::OnXServer()) GTEST_SKIP() << "the screen is read from an X server; the windows are offscreen";
    // Beneath: a dialog shown the usual way, events and all, with a list over its face that
    // paints its own background, as the host's drawing area does.
    CDialog beneath;
    ASSERT_TRUE(beneath.Create(IDD_DLGCMP, nullptr));
    CRect face;
    beneath.GetClientRect(&face);
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, face, &beneath, 1));
    list.InsertColumn(0, _T("Handle"), LVCFMT_LEFT, 200);
    for (int row = 0; row < 20; ++row) list.InsertItem(row, _T("1F0"));
    beneath.ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitFor([&] { return WindowWidget(beneath)->windowHandle()->isExposed(); }));
    QGuiApplication::sync();
    const QRect beneathArea = WindowWidget(beneath)->frameGeometry();
    const QImage before = OnScreen(beneathArea);

    // From here on no event is processed.
    CDialog wait;
    ASSERT_TRUE(wait.Create(IDD_DLGWAIT, &beneath));
    wait.CenterWindow(&beneath);
    wait.SetDlgItemText(IDC_WAIT_LABEL, _T("plan_dxf"));
    wait.ShowWindow(SW_SHOWNOACTIVATE);
    wait.UpdateWindow();
    const QRect waitArea = WindowWidget(wait)->frameGeometry();
    ASSERT_TRUE(beneathArea.contains(waitArea));
    EXPECT_EQ(OnScreen(waitArea), Drawn(wait)) << "shown and painted at once";
    EXPECT_NE(OnScreen(waitArea), before.copy(waitArea.translated(-beneathArea.topLeft())));

    wait.SetDlgItemText(IDC_WAIT_LABEL, _T("site_dxf"));
    wait.RedrawWindow();
    EXPECT_EQ(OnScreen(waitArea), Drawn(wait)) << "the new text";

    // What the window covered paints again when the window beneath is updated.
    wait.DestroyWindow();
    beneath.UpdateWindow();
    EXPECT_EQ(OnScreen(beneathArea), before);
    beneath.DestroyWindow();
}

}  // namespace
