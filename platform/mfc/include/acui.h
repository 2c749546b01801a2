// The host UI library's docking bar. CAdUiDockControlBar is a control bar in a dock at an edge
// of the host's main frame, with a tool id that keys its remembered place and size; subclasses
// lay their content out in SizeChanged and may refuse the bar's close button in OnClosing.
// CAcUiDockControlBar is the host's flavour of it, the one plug-ins derive from.
#pragma once

#include "afxframe.h"

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
typedef GUID CLSID;

class CAdUiDockControlBar : public CControlBar {
    DECLARE_MESSAGE_MAP()

public:
    CAdUiDockControlBar();
    ~CAdUiDockControlBar() override;

    // A bar in the given frame; hidden until shown (WS_VISIBLE shows it at once). The caption is
    // the window text.
    BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                void* context = nullptr) override;
    BOOL Create(CWnd* parent, LPCTSTR title);

    void SetToolID(const CLSID* toolId);
    void GetToolID(CLSID* toolId) const;
    // Puts the bar where it was, and makes it as large as it was, when a bar of the same tool id
    // was last destroyed in this session; else docks it at the default dock bar (floating when
    // that is AFX_IDW_DOCKBAR_FLOAT) with the desired rectangle's size, if given: a bar docked at
    // the left or the right takes its width, one at the top or the bottom its height. FALSE when
    // the bar has no window or no frame.
    BOOL RestoreControlBar(UINT defaultDockBarId = AFX_IDW_DOCKBAR_FLOAT, CRect* desired = nullptr);

    // The bar's client area, where its content goes.
    void GetUsedRect(CRect& rect);

    BOOL DestroyWindow() override;

    // Called after every size change of the content area, with that area.
    virtual void SizeChanged(CRect* rect, BOOL floating, int flags);
    // The user asked to close the bar (its close button): true lets it close (hide).
    virtual bool OnClosing();

protected:
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnSize(UINT type, int cx, int cy);

private:
    void RememberPlace();

    CLSID m_toolId{};
    bool m_hasToolId = false;
    CSize m_restoredSize;  // what RestoreControlBar gave the bar; kept if the bar never shows
};

class CAcUiDockControlBar : public CAdUiDockControlBar {
    DECLARE_MESSAGE_MAP()

public:
    CAcUiDockControlBar() = default;
};
