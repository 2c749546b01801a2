// The host's docking bar in a frame: docking edges, remembered place by tool id, the content's
// size changes, the result list's dialog inside it, and the close button asking the bar.
#include "MfcTestSupport.h"
#include "acui.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QPlainTextEdit>

#include <vector>

namespace {

// The key under which a bar's place is remembered. MakeBar gives it to each bar it makes, so a
// later bar can inherit the place of an earlier one.
const CLSID kToolId = {0xCCA1C6DF, 0xA1AF, 0x4BAE, {0x9C, 0x46, 0x96, 0x2F, 0x9B, 0x64, 0x2E, 0xAD}};

class CResultBar : public CAcUiDockControlBar {
public:
    // Has no window until the first size change creates it, since it needs the bar's window as its
    // parent.
    CDialog content;
    std::vector<CRect> sizes;
    // The answer OnClosing gives; a test turns it off to have the close refused.
    bool allowClose = true;
    int closings = 0;
    int creations = 0;

    // Records the size, creates the dialog at the first call, and at each call fits it to the
    // bar's usable area.
    void SizeChanged(CRect* rect, BOOL floating, int flags) override
    {
        sizes.push_back(*rect);
        // The window handle shows whether the dialog exists already, so repeated size changes only
        // move it.
        if (!content.m_hWnd) content.Create(IDD_DLGRESULT, this);
        CRect used;
        // The dialog is placed by the area the bar leaves for content, which is asked for here and
        // not taken from the rect passed in.
        GetUsedRect(used);
        content.MoveWindow(&used);
        CAcUiDockControlBar::SizeChanged(rect, floating, flags);
    }
    bool OnClosing() override
    {
        ++closings;
        return allowClose;
    }

protected:
    // Called through the map's ON_WM_CREATE entry. The base class's result must be passed on,
    // because -1 would abort the creation of the window.
    afx_msg int OnCreate(LPCREATESTRUCT create)
    {
        ++creations;
        return CAcUiDockControlBar::OnCreate(create);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CResultBar, CAcUiDockControlBar)
    ON_WM_CREATE()
END_MESSAGE_MAP()

QDockWidget* DockOf(CWnd& bar) { return qobject_cast<QDockWidget*>(WindowWidget(bar)->parentWidget()); }

// Builds a bar in the order it needs: window, tool id, allowed edges, then the place. The tool id
// has to come before RestoreControlBar, which looks up the remembered place by it; the right edge
// is only the fallback.
bool MakeBar(CResultBar& bar, CFrameWnd& frame)
{
    if (!bar.Create(AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW)), _T("Compare Result Window"),
                    WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 150, 100), &frame, 0)) {
        return false;
    }
    bar.SetToolID(&kToolId);
    bar.EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT);
    return bar.RestoreControlBar(AFX_IDW_DOCKBAR_RIGHT, nullptr) != FALSE;
}

TEST(DockBarTest, DocksWhereAllowedAndComesBackWhereItWasLeft)
{
    HookScope hooks;
    CFrameWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, _T("host"), WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 700)));
    {
        // The inner scope destroys this bar while the frame lives on, so only the remembered place
        // can reach the next one.
        CResultBar bar;
        ASSERT_TRUE(MakeBar(bar, frame));
        EXPECT_EQ(bar.creations, 1);
        EXPECT_EQ(bar.GetDockBarId(), static_cast<UINT>(AFX_IDW_DOCKBAR_RIGHT)) << "the default place";
        EXPECT_EQ(bar.GetDockingFrame(), &frame);
        QDockWidget* dock = DockOf(bar);
        ASSERT_NE(dock, nullptr);
        EXPECT_EQ(dock->windowTitle(), QStringLiteral("Compare Result Window"));
        EXPECT_EQ(dock->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        frame.ShowControlBar(&bar, TRUE, FALSE);
        frame.RecalcLayout();
        // The size change and the dialog it creates may come only after events have been
        // processed, so the test waits for both.
        ASSERT_TRUE(WaitFor([&] { return !bar.sizes.empty() && bar.content.m_hWnd; }));
        CRect used;
        bar.GetUsedRect(used);
        EXPECT_EQ(bar.sizes.back(), used);
        CRect placed;
        bar.content.GetClientRect(&placed);
        EXPECT_EQ(placed.Size(), used.Size()) << "the dialog fills the bar";
        EXPECT_EQ(bar.content.GetParent(), &bar);

        // Moves the bar away from its default edge; otherwise the second bar could not show that
        // the place was remembered.
        frame.DockControlBar(&bar, AFX_IDW_DOCKBAR_LEFT);
        EXPECT_EQ(bar.GetDockBarId(), static_cast<UINT>(AFX_IDW_DOCKBAR_LEFT));
        frame.ShowControlBar(&bar, FALSE, FALSE);
        EXPECT_FALSE(bar.IsVisible());
    }
    // A bar of the same tool id comes back on the left.
    CResultBar again;
    ASSERT_TRUE(MakeBar(again, frame));
    // MakeBar asked for the right edge again, so the left one can only come from the first bar's
    // place.
    EXPECT_EQ(again.GetDockBarId(), static_cast<UINT>(AFX_IDW_DOCKBAR_LEFT));
    frame.DestroyWindow();
    // The bar object outlives the frame, but its window went with the frame's.
    EXPECT_EQ(again.m_hWnd, nullptr);
}

TEST(DockBarTest, CloseButtonAsksTheBar)
{
    HookScope hooks;
    CFrameWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, _T("host"), WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 700)));
    CResultBar bar;
    ASSERT_TRUE(MakeBar(bar, frame));
    frame.ShowControlBar(&bar, TRUE, FALSE);
    QDockWidget* dock = DockOf(bar);
    bar.allowClose = false;
    // Closing the dock widget has the same effect as the user's click on its close button: it asks
    // OnClosing first.
    dock->close();
    EXPECT_EQ(bar.closings, 1);
    EXPECT_TRUE(bar.IsVisible()) << "refused";
    bar.allowClose = true;
    dock->close();
    EXPECT_EQ(bar.closings, 2);
    EXPECT_FALSE(bar.IsVisible());
}

TEST(DockBarTest, NeedsAFrame)
{
    HookScope hooks;
    CResultBar bar;
    // Without a parent there is no frame to dock in, so creation fails, and restoring the place
    // fails after it.
    EXPECT_FALSE(bar.Create(nullptr, _T("no frame")));
    EXPECT_FALSE(bar.RestoreControlBar(AFX_IDW_DOCKBAR_RIGHT));
}

TEST(DockBarTest, FirstShowTakesTheDesiredWidthAndAfterThatTheRememberedOne)
{
    HookScope hooks;
    CFrameWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, _T("host"), WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1000, 700)));
    // A tool id of its own, so that no other test's bar has left a place for it.
    const CLSID toolId = {0x5D1F0E2A, 0x77B1, 0x4C52, {0x8E, 0x0A, 0x31, 0x6B, 0x42, 0x9F, 0x10, 0xC3}};
    auto makeBar = [&](CResultBar& bar, CRect* desired) {
        // Created without WS_VISIBLE and hidden again below, so that the first real showing is the
        // one that is measured.
        ASSERT_TRUE(bar.Create(AfxRegisterWndClass(CS_DBLCLKS), _T("Sized"), WS_CHILD | WS_CLIPCHILDREN,
                               CRect(0, 0, 150, 100), &frame, 0));
        bar.SetToolID(&toolId);
        bar.EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT);
        ASSERT_TRUE(bar.RestoreControlBar(AFX_IDW_DOCKBAR_RIGHT, desired));
        frame.ShowControlBar(&bar, FALSE, FALSE);
    };
    // Shows the bar and lets Qt process the pending layout before measuring; without that the
    // width could still be the old one.
    auto shownWidth = [&](CResultBar& bar) {
        frame.ShowControlBar(&bar, TRUE, FALSE);
        frame.RecalcLayout();
        QApplication::processEvents();
        CRect used;
        bar.GetUsedRect(used);
        return used.Width();
    };
    auto* window = qobject_cast<QMainWindow*>(WindowWidget(frame));
    ASSERT_NE(window, nullptr);
    window->setCentralWidget(new QPlainTextEdit);  // the host's drawings, which take the rest
    QApplication::processEvents();
    {
        CResultBar bar;
        CRect desired(0, 0, 280, 300);
        makeBar(bar, &desired);
        EXPECT_EQ(shownWidth(bar), 280) << "nothing remembered: the desired width, docked";
        window->resizeDocks({DockOf(bar)}, {340}, Qt::Horizontal);  // as a drag of the separator
        // Hiding and showing must keep the dragged 340 and not fall back to the desired 280.
        frame.ShowControlBar(&bar, FALSE, FALSE);
        EXPECT_EQ(shownWidth(bar), 340) << "hidden and shown again";
    }
    {
        // Made again, and destroyed without ever showing: the width stays the user's.
        CResultBar bar;
        CRect desired(0, 0, 280, 300);
        makeBar(bar, &desired);
    }
    CResultBar bar;
    CRect desired(0, 0, 280, 300);
    // Asks for 280 once more, so a result of 340 can only come from the remembered place.
    makeBar(bar, &desired);
    EXPECT_EQ(shownWidth(bar), 340) << "remembered by the tool id, over the desired width";
    frame.DestroyWindow();
}

}  // namespace
