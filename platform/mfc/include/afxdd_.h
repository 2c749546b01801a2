// Data exchange: a dialog's DoDataExchange lists which member goes with which control, and
// UpdateData moves the values one way or the other. A failed exchange (a control that does not
// exist, a number that does not parse) marks the exchange failed: UpdateData answers FALSE and
// OnOK keeps the dialog open. No exception leaves the exchange.
#pragma once

#include "afxwnd.h"

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;

    // The control's handle, remembered as the one to give the focus if the exchange fails.
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id) { return PrepareCtrl(id); }
    void Fail();
    bool Failed() const { return m_failed; }

private:
    HWND m_lastControl = nullptr;
    bool m_failed = false;
};

void DDX_Text(CDataExchange* exchange, int id, CString& value);
void DDX_Text(CDataExchange* exchange, int id, int& value);
void DDX_Check(CDataExchange* exchange, int id, int& value);
// Binds the member to the control: its messages reach the member's map from then on.
void DDX_Control(CDataExchange* exchange, int id, CWnd& control);
