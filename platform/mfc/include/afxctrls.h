// The standard controls by their framework classes: static text, buttons (push, default, check
// box, owner-drawn), edit boxes, list boxes and the check list box. Each wraps the control's
// window; members that a dialog binds with DDX_Control take over the control's messages.
#pragma once

#include "afxwnd.h"

class CStatic : public CWnd {
public:
    BOOL Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
};

class CButton : public CWnd {
    DECLARE_MESSAGE_MAP()

public:
    BOOL Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE; BST_UNCHECKED for anything not a check box.
    int GetCheck() const;
    void SetCheck(int check);
    UINT GetState() const;
    void SetState(BOOL highlight);
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);

    // Owner-drawn buttons (BS_OWNERDRAW) paint here, on every paint the button gets.
    virtual void DrawItem(LPDRAWITEMSTRUCT draw);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CEdit : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Selects from start up to (not including) end; end -1 means the end of the text, and start
    // -1 removes the selection, leaving the caret where it was. The caret goes to end and is
    // scrolled into view unless noScroll.
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void SetSel(DWORD selection, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    DWORD GetSel() const;
    void ReplaceSel(LPCTSTR text, BOOL canUndo = FALSE);
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    void SetLimitText(UINT maximum);
    UINT GetLimitText() const;
    int GetLineCount() const;
};

class CListBox : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Indexes answer LB_ERR (-1) when out of range.
    int AddString(LPCTSTR text);
    int InsertString(int index, LPCTSTR text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetText(int index, LPTSTR buffer) const;
    void GetText(int index, CString& text) const;
    int GetTextLen(int index) const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetSel(int index) const;
    int SetSel(int index, BOOL select = TRUE);
    int GetSelCount() const;
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    int FindStringExact(int startAfter, LPCTSTR text) const;
};

// A list box whose items carry a check box each. Bound to a list box of a template (the template
// gives it LBS_OWNERDRAWFIXED | LBS_HASSTRINGS), it turns that list into a check list. Clicking
// an item's box toggles it and sends CLBN_CHKCHANGE to the parent; SetCheck sends nothing.
class CCheckListBox : public CListBox {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetCheckStyle(UINT style);
    UINT GetCheckStyle() const { return m_checkStyle; }
    void SetCheck(int index, int check);
    int GetCheck(int index) const;
    void Enable(int index, BOOL enabled = TRUE);
    BOOL IsEnabled(int index) const;

protected:
    void PreSubclassWindow() override;

private:
    UINT m_checkStyle = BS_AUTOCHECKBOX;
};
