/*
 * Shows the selectable rows of the shared entity type table as check boxes and writes the boxes
 * back on OK. A row's index in the list is also its index in the table, so the list has to keep
 * the order in which the names were added.
 */
#include "dialogs/DlgEntities.h"

#include "engine/EntityTypeCatalogue.h"
#include "module/ModuleStrings.h"

#include <afxdd_.h>

BEGIN_MESSAGE_MAP(CDlgEntities, CDialog)
    ON_BN_CLICKED(IDC_BTN_SELECT_ALL, &CDlgEntities::OnSelectAll)
    ON_BN_CLICKED(IDC_BTN_SELECT_NONE, &CDlgEntities::OnSelectNone)
END_MESSAGE_MAP()

CDlgEntities::CDlgEntities(CWnd* parent) : CDialog(IDD_DLGENTITIES, parent) {}

void CDlgEntities::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_LIST_ENTITIES, m_list);
}

BOOL CDlgEntities::OnInitDialog()
{
    CDialog::OnInitDialog();
    const EntityTypeRow* rows = EntityTypeTable();
    for (int i = 0; i < SelectableTypeCount(); ++i) m_list.AddString(rows[i].name);
    // SetCheck needs an existing item, so the names go in first.
    for (int i = 0; i < SelectableTypeCount(); ++i) m_list.SetCheck(i, rows[i].enabled ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void CDlgEntities::CheckAll(int check)
{
    for (int i = 0; i < m_list.GetCount(); ++i) m_list.SetCheck(i, check);
}

void CDlgEntities::OnSelectAll()
{
    CheckAll(BST_CHECKED);
}

void CDlgEntities::OnSelectNone()
{
    CheckAll(BST_UNCHECKED);
}

void CDlgEntities::OnOK()
{
    bool anyChecked = false;
    // Stops at the first checked box; an empty list counts as nothing checked.
    for (int i = 0; i < m_list.GetCount() && !anyChecked; ++i) anyChecked = m_list.GetCheck(i) == BST_CHECKED;
    if (!anyChecked) {
        MessageBox(ModuleString(IDS_SELECT_ONE_ENTITY).c_str(), nullptr, MB_OK);
        return;
    }
    // Reached only after the test, so a refused OK leaves the table as it was.
    EntityTypeRow* rows = EntityTypeTable();
    for (int j = 0; j < m_list.GetCount() && j < SelectableTypeCount(); ++j) {
        rows[j].enabled = m_list.GetCheck(j) == BST_CHECKED ? 1 : 0;
    }
    CDialog::OnOK();
}
