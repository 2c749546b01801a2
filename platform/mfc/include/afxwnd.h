// CCmdTarget and CWnd: a window is a framework object bound to a window handle; the framework
// delivers the window's messages to its WindowProc, which walks the class's message map. The
// object never owns its Qt widget's memory: Qt's parent chain does. Destroying the window or the
// object, in either order, leaves no dangling pointer on the other side.
#pragma once

#include "afxmsgmap.h"
#include "afxstr.h"
#include "atltypes.h"
#include "winuser.h"

class CDC;
class CDataExchange;
class CFont;
class CWnd;

class CCmdTarget {
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;

    // The wait cursor for the whole application, counted.
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // Finds the map entry for the message (walking to the base classes' maps) and calls it.
    BOOL DispatchMessageMap(UINT message, UINT code, UINT id, WPARAM wParam, LPARAM lParam, LRESULT* result);
};

class CWnd : public CCmdTarget {
    DECLARE_MESSAGE_MAP()

public:
    HWND m_hWnd = nullptr;

    CWnd();
    ~CWnd() override;

    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    // The object bound to a handle: the one that subclassed it, else the framework's own for a
    // control built from a template. Null for a handle that names no live window.
    static CWnd* FromHandle(HWND window);
    static CWnd* FromHandlePermanent(HWND window);

    // Binds this object to a live window (a control from a template, usually) so that its
    // messages reach this object's map; the window's previous object steps back.
    BOOL SubclassWindow(HWND window);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();
    BOOL Attach(HWND window) { return SubclassWindow(window); }
    HWND Detach() { return UnsubclassWindow(); }

    // ---- Creation and destruction ----
    // A plain window, or a control when the class is one of the standard control classes. The
    // class name may come from AfxRegisterWndClass. WM_CREATE reaches the map; -1 from it fails
    // the creation.
    virtual BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                        void* context = nullptr);
    virtual BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                          CWnd* parent, UINT id, LPVOID param = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
    virtual BOOL DestroyWindow();

    // ---- Text and state ----
    void SetWindowText(LPCTSTR text);
    int GetWindowText(LPTSTR buffer, int bufferSize) const;
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int id);

    // ---- Children ----
    CWnd* GetDlgItem(int id) const;
    void SetDlgItemText(int id, LPCTSTR text);
    int GetDlgItemText(int id, CString& text) const;
    UINT IsDlgButtonChecked(int id) const;
    void CheckDlgButton(int id, UINT check);
    CWnd* GetParent() const;
    // Children in creation order (a dialog's template order): GW_CHILD gives the first, GW_HWNDNEXT
    // and GW_HWNDPREV walk the siblings, GW_HWNDFIRST and GW_HWNDLAST their ends, GW_OWNER the owner.
    CWnd* GetWindow(UINT command) const;
    CWnd* GetNextWindow(UINT command = GW_HWNDNEXT) const { return GetWindow(command); }
    CWnd* GetTopLevelParent() const;
    // The next (or previous) control that Tab reaches from the given one, in template order.
    CWnd* GetNextDlgTabItem(CWnd* control, BOOL previous = FALSE) const;

    // ---- Geometry (pixels; a child's position is in its parent's client coordinates) ----
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void GetClientRect(LPRECT rect) const;
    void GetWindowRect(LPRECT rect) const;
    void ClientToScreen(LPPOINT point) const;
    void ClientToScreen(LPRECT rect) const;
    void ScreenToClient(LPPOINT point) const;
    void ScreenToClient(LPRECT rect) const;
    void CenterWindow(CWnd* alternateOwner = nullptr);

    // ---- Painting and focus ----
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT rect = nullptr, void* region = nullptr, UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    CWnd* SetFocus();
    static CWnd* GetFocus();
    // The window the user works in now: the modal dialog on top, else the active window.
    static CWnd* GetActiveWindow();

    // ---- Fonts (WM_SETFONT, WM_GETFONT) ----
    // The window draws its text in the font from now on; the caller keeps the font alive.
    void SetFont(CFont* font, BOOL redraw = TRUE);
    // The font set last, else the one the window has from its dialog; an object the caller does
    // not delete.
    CFont* GetFont() const;
    // A context for measuring texts in the window's font (nothing drawn through it shows); every
    // GetDC is matched by a ReleaseDC.
    CDC* GetDC();
    int ReleaseDC(CDC* dc);

    // ---- Timers: WM_TIMER reaches OnTimer through the map (or the callback, when given) ----
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC callback = nullptr);
    BOOL KillTimer(UINT_PTR id);

    // ---- Messages ----
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    int MessageBox(LPCTSTR text, LPCTSTR caption = nullptr, UINT type = MB_OK);

    // ---- Data exchange: moves member values into the controls (FALSE) or out of them (TRUE) ----
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // ---- Overridables ----
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Called on the control for a notification its parent received from it, before the parent's
    // own map sees it. TRUE means handled: the parent's handler is not called.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL PreTranslateMessage(MSG* message);
    virtual void DoDataExchange(CDataExchange* exchange);
    virtual void PreSubclassWindow();
    // After the window is gone (m_hWnd is already null).
    virtual void PostNcDestroy();

    // The message being handled now, for handlers that need its raw parameters.
    static const MSG* GetCurrentMessage();

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Hands the current message to DefWindowProc.
    LRESULT Default();

    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT draw);
    // WM_SETCURSOR while the pointer moves over the window: TRUE when the handler set the cursor
    // (SetCursor) for it; a child asks its parent first, as on the platform.
    afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    // WM_ERASEBKGND before the window paints: TRUE when the handler erased it.
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
};

// The application's main window (the host's main frame), parent of dialogs that name none.
CWnd* AfxGetMainWnd();
void AfxSetMainWnd(CWnd* window);
// The application's name, the caption of AfxMessageBox.
LPCTSTR AfxGetAppName();

// A class name for CreateEx. The class style, cursor, background and icon are remembered for
// nothing here: every window draws itself with Qt.
LPCTSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr, HICON icon = nullptr);

// A message box owned by the main window (or the active dialog), captioned with the application's name.
int AfxMessageBox(LPCTSTR text, UINT type = MB_OK, UINT helpId = 0);
// The same with a string-table entry of the current resource module; 0, and no box, when the
// module holds no such entry.
int AfxMessageBox(UINT textId, UINT type = MB_OK, UINT helpId = static_cast<UINT>(-1));
