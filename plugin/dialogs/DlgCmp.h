// The main compare dialog of CMPDWG: two drawings, or two folders in folder mode, the result base
// folder and the auto-delete choice; the way to the Settings and entity types dialogs and the
// About box. It validates only that both paths are filled in.
#pragma once

#include <afxctrls.h>
#include <afxdialog.h>

class CDlgCmp : public CDialog {
public:
    explicit CDlgCmp(CWnd* parent = nullptr);
    ~CDlgCmp() override = default;

    // The two paths as the boxes held them when OK was pressed, never empty after OK.
    const CString& Path1() const { return m_path1Text; }
    const CString& Path2() const { return m_path2Text; }
    // Whether the dialog was in folder mode when OK was pressed.
    bool ComparesFolders() const { return m_comparesFolders; }

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnBrowsePath1();
    afx_msg void OnBrowsePath2();
    afx_msg void OnOptions();
    afx_msg void OnEntities();
    afx_msg void OnCompareDirectories();
    afx_msg void OnBrowseResultBase();
    afx_msg void OnAutoDelete();
    afx_msg void OnAbout();
    DECLARE_MESSAGE_MAP()

private:
    bool FolderMode() const;
    // Relabels, refills both path boxes from the last paths of the mode and writes ISDIR.
    void SwitchMode();
    void PickPath(CEdit& target);
    // The folder picker; false when the user cancelled.
    bool PickFolder(const CString& initial, CString& chosen);

    CButton m_autoDelete;
    CEdit m_resultBase;
    CStatic m_label2;
    CStatic m_label1;
    CButton m_compareDirectories;
    CEdit m_path2;
    CEdit m_path1;
    CString m_path1Text;
    CString m_path2Text;
    bool m_comparesFolders = false;
};
