// CDialog: a window built from a dialog template of the current resource module. Modal dialogs
// run a nested event loop (timers tick in it) until EndDialog; modeless ones are created and
// live until DestroyWindow.
#pragma once

#include "afxwnd.h"

class QEventLoop;

class CDialog : public CWnd {
    DECLARE_MESSAGE_MAP()

public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Shows the dialog and returns what EndDialog was given. -1 when the current resource module
    // holds no such template or the dialog could not be built (nothing is shown then).
    virtual INT_PTR DoModal();
    // A modeless dialog; FALSE when the template is missing or the dialog could not be built.
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    // Dialog units of this dialog's font into pixels, as the template's sizes are converted.
    void MapDialogRect(LPRECT rect) const;
    // DM_GETDEFID's answer: the default push button's id (IDOK when there is none) with DC_HASDEFID.
    DWORD GetDefID() const;
    void SetDefID(UINT id);
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* control);

    UINT TemplateId() const { return m_templateId; }
    bool IsModalRunning() const { return m_loop != nullptr; }

protected:
    UINT m_templateId = 0;
    CWnd* m_pParentWnd = nullptr;

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    BOOL CreateFromTemplate(UINT templateId, CWnd* parent, bool modal);

    QEventLoop* m_loop = nullptr;
    bool m_endRequested = false;
    bool m_inModal = false;
    INT_PTR m_modalResult = -1;
};
