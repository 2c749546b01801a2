// The entity types dialog: the selectable rows of the entity type catalogue with a check box each;
// OK writes the check states into the rows' enabled flags (in memory only).
#pragma once

#include <afxctrls.h>
#include <afxdialog.h>

class CDlgEntities : public CDialog {
public:
    explicit CDlgEntities(CWnd* parent = nullptr);

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnSelectAll();
    afx_msg void OnSelectNone();
    DECLARE_MESSAGE_MAP()

private:
    void CheckAll(int check);

    CCheckListBox m_list;
};
