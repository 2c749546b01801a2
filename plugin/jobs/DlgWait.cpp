/*
 * Writes the label through its control id and the progress through the sibling window that follows
 * it, since that second text has no id to look up.
 */
#include "jobs/DlgWait.h"

#include "module/ModuleStrings.h"
#include "resources/resource.h"

#include <afxdd_.h>

CDlgWait::CDlgWait() : CDialog(IDD_DLGWAIT) {}

void CDlgWait::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_WAIT_LABEL, m_label);
}

void CDlgWait::SetLabelText(LPCTSTR text)
{
    SetDlgItemText(IDC_WAIT_LABEL, text);
}

void CDlgWait::SetProgress(int percent)
{
    // The unnumbered text after the label says "Comparing, please wait..."; the progress joins it.
    CWnd* label = GetDlgItem(IDC_WAIT_LABEL);
    // GW_HWNDNEXT follows the template's control order, so a control inserted after the label
    // would receive the progress instead.
    CWnd* status = label ? label->GetWindow(GW_HWNDNEXT) : nullptr;
    if (status) {
        CString text;
        text.Format(ModuleString(IDS_COMPARING_PROGRESS).c_str(), percent);
        status->SetWindowText(text);
    }
    RedrawWindow();
}
