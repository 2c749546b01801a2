// CHyperLink: a static text that behaves like a web link. It shows its text in the link colour
// (underlined while the pointer is on it, in the hover colour), the hand cursor and the URL as its
// tool tip, and opens the URL when clicked.
#pragma once

#include <afxcmn.h>
#include <afxctrls.h>
#include <afxgdi.h>
#include <standin_os.h>

class CHyperLink : public CStatic {
public:
    CHyperLink();
    ~CHyperLink() override;

    // Once the control exists, also re-fits it to its text and gives the tool tip the new URL.
    void SetURL(const CString& url);
    const CString& GetURL() const { return m_url; }
    bool IsVisited() const { return m_visited != FALSE; }
    bool IsPointerOver() const { return m_over != FALSE; }
    // The colour the text is drawn in now.
    COLORREF TextColour() const;

    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG* message) override;

    // Opens the URL: the shell first, then the desktop's web browser. Above HINSTANCE_ERROR on
    // success, else the failure code of the shell (or of starting the browser).
    static int OpenURL(LPCTSTR url, int showCommand);
    // The browser's command line cut where its URL placeholder starts: a quoted placeholder first
    // ("%1" as the real platform's registry has it, %u, %U, %f or %F as a desktop entry has it),
    // else a bare one; a line without any stays whole.
    static TString CutAtPlaceholder(const TString& commandLine);
    // What the user is told when the URL could not be opened: the first line, then the failure's
    // own text, or the unknown error with its code.
    static TString FailureMessage(int code);

protected:
    void PreSubclassWindow() override;
    afx_msg HBRUSH CtlColor(CDC* dc, UINT controlKind);
    afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnClicked();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    void FitToText();
    void ReportError(int code);

    COLORREF m_linkColour;
    COLORREF m_visitedColour;
    COLORREF m_hoverColour;
    BOOL m_over = FALSE;
    BOOL m_visited = FALSE;
    int m_underline = -1;  // -1: underlined only while the pointer is on the link
    BOOL m_fitToText = TRUE;
    CString m_url;
    CFont m_underlinedFont;
    CFont m_normalFont;
    HCURSOR m_cursor = nullptr;
    CToolTipCtrl m_toolTip;
    UINT_PTR m_timerId = 100;
};
