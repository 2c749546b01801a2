// The show-result dialog (template 206): asks for a result folder, with a folder browser, and
// accepts it only when the folder holds the whole result, both result drawings and the result file.
#pragma once

#include <afxctrls.h>
#include <afxdialog.h>
#include <standin_os.h>

class CDlgShow : public CDialog {
public:
    explicit CDlgShow(CWnd* parent = nullptr);

    // The folder's three files, filled when OK accepted it.
    const TString& ResultPath1() const { return m_resultPath1; }
    const TString& ResultPath2() const { return m_resultPath2; }
    const TString& ResultFilePath() const { return m_resultFilePath; }

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    // Checks the folder; an incomplete one is reported and the dialog stays open.
    void OnOK() override;
    afx_msg void OnBrowse();
    DECLARE_MESSAGE_MAP()

private:
    CEdit m_folder;
    TString m_resultPath1;
    TString m_resultPath2;
    TString m_resultFilePath;
};
