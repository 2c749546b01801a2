/*
 * Owns one child window whose timer message runs the view synchronisation and then the deletion of
 * queued folders; a setup while g_timerWnd is filled, or a teardown while it is empty, does
 * nothing.
 */
#include "results/TimerWnd.h"

#include "results/PairedViewSync.h"
#include "results/ResultFolderCleanup.h"

#include <memory>

namespace {

std::unique_ptr<CTimerWnd> g_timerWnd;

}  // namespace

BEGIN_MESSAGE_MAP(CTimerWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_TIMER()
END_MESSAGE_MAP()

int CTimerWnd::OnCreate(LPCREATESTRUCT create)
{
    if (CWnd::OnCreate(create) == -1) return -1;
    SetTimer(kTimerId, kPeriod);
    return 0;
}

void CTimerWnd::OnDestroy()
{
    CWnd::OnDestroy();
    KillTimer(kTimerId);
}

void CTimerWnd::OnTimer(UINT_PTR id)
{
    SyncResultViews();
    DeleteQueuedResults();
    CWnd::OnTimer(id);
}

void SetUpTimerWindow()
{
    CWnd* mainWindow = AfxGetMainWnd();
    if (!mainWindow || g_timerWnd) return;
    auto window = std::make_unique<CTimerWnd>();
    if (!window->Create(_T("STATIC"), _T("TimerWnd"), WS_CHILD, CRect(0, 0, 0, 0), mainWindow, CTimerWnd::kControlId)) {
        return;
    }
    g_timerWnd = std::move(window);
}

void DestroyTimerWindow()
{
    if (!g_timerWnd) return;
    // The window goes first, while the C++ object still exists to receive WM_DESTROY and stop the
    // timer.
    g_timerWnd->DestroyWindow();
    g_timerWnd.reset();
}
