// Frame windows and control bars: CFrameWnd is a main window (a Qt main window) that docking
// bars attach to at its edges; CControlBar is the base of such bars.
#pragma once

#include "afxwnd.h"

#define CBRS_ALIGN_LEFT 0x1000L
#define CBRS_ALIGN_TOP 0x2000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_ALIGN_ANY 0xF000L
#define CBRS_FLOATING 0x0001L

#define AFX_IDW_DOCKBAR_TOP 0xE81B
#define AFX_IDW_DOCKBAR_LEFT 0xE81C
#define AFX_IDW_DOCKBAR_RIGHT 0xE81D
#define AFX_IDW_DOCKBAR_BOTTOM 0xE81E
#define AFX_IDW_DOCKBAR_FLOAT 0xE81F

class CControlBar;

class CFrameWnd : public CWnd {
public:
    // A top-level main window; WS_VISIBLE shows it.
    BOOL Create(LPCTSTR className, LPCTSTR title, DWORD style = WS_OVERLAPPEDWINDOW, const RECT& rect = CRect(0, 0, 800, 600),
                CWnd* parent = nullptr, LPCTSTR menuName = nullptr, DWORD exStyle = 0, void* context = nullptr);
    // Binds the object to a main window the host application made itself (a QMainWindow), so that
    // docking bars can live in it. Qt keeps owning the window.
    BOOL AttachMainWindow(void* qMainWindow);
    void EnableDocking(DWORD dockStyle);
    // Docks the bar at the edge a dock bar id names (0: the first edge the bar allows).
    void DockControlBar(CControlBar* bar, UINT dockBarId = 0, LPCRECT rect = nullptr);
    void FloatControlBar(CControlBar* bar, CPoint point);
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
    void RecalcLayout(BOOL notify = TRUE);
};

class CControlBar : public CWnd {
public:
    // The edges the bar may dock at (CBRS_ALIGN_...).
    void EnableDocking(DWORD dockStyle);
    DWORD GetEnabledAlignment() const { return m_dockStyle; }
    BOOL IsFloating() const;
    BOOL IsVisible() const;
    // The edge the bar is docked at now (AFX_IDW_DOCKBAR_...), AFX_IDW_DOCKBAR_FLOAT when floating.
    UINT GetDockBarId() const;
    CFrameWnd* GetDockingFrame() const;

protected:
    DWORD m_dockStyle = 0;
};
