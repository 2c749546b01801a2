// The hidden timer window: its one-second timer drives the view synchronisation and then the
// deletion of queued result folders, from initialisation to unload.
#pragma once

#include <afxwnd.h>

class CTimerWnd : public CWnd {
public:
    static constexpr UINT_PTR kTimerId = 1;
    static constexpr UINT kPeriod = 1000;  // milliseconds
    static constexpr UINT kControlId = 1000;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()
};

// At initialisation: the window ("STATIC", named "TimerWnd", a child of the main window that is
// never visible, control id 1000); its creation starts the timer. Nothing is made where the host
// has no main window (the console host): neither synchronisation nor cleanup then ticks.
void SetUpTimerWindow();
// At unload: the window goes and its timer stops.
void DestroyTimerWindow();
