/*
 * Fills the About box from the module's string table.
 */
#include "dialogs/DlgAbout.h"

#include "module/ModuleStrings.h"

#include <afxdd_.h>

CDlgAbout::CDlgAbout(CWnd* parent) : CDialog(IDD_DLGABOUT, parent) {}

void CDlgAbout::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_EDIT_ABOUT, m_text);
    DDX_Control(exchange, IDC_HYPERLINK, m_link);
}

BOOL CDlgAbout::OnInitDialog()
{
    // Attaches the controls through DoDataExchange; m_link then takes its label's text as URL,
    // which SetURL replaces.
    CDialog::OnInitDialog();
    m_link.SetURL(ModuleString(IDS_PRODUCT_URL).c_str());
    m_text.SetWindowText(ModuleString(IDS_ABOUT_TEXT).c_str());
    return TRUE;
}
