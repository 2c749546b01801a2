#include "dialogs/DlgShow.h"

#include "dialogs/BrowseForFolder.h"
#include "module/ModuleStrings.h"

#include <afxdd_.h>
#include <shlobj.h>
#include <windows.h>

BEGIN_MESSAGE_MAP(CDlgShow, CDialog)
    ON_BN_CLICKED(IDC_BTN_BROWSE_RESULT, &CDlgShow::OnBrowse)
END_MESSAGE_MAP()

CDlgShow::CDlgShow(CWnd* parent) : CDialog(IDD_DLGSHOW, parent) {}

void CDlgShow::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_EDIT_RESULT_FOLDER, m_folder);
}

void CDlgShow::OnBrowse()
{
    CString typed;
    m_folder.GetWindowText(typed);
    CSBDestination picker(m_hWnd, IDS_SELECT_DIRECTORY);
    picker.SetFlags(BIF_RETURNONLYFSDIRS);
    picker.SetInitialSelection(typed);
    if (!picker.SelectFolder()) return;
    m_folder.SetWindowText(picker.GetSelectedFolder());
    m_folder.SetFocus();
    const int end = m_folder.GetWindowTextLength();
    m_folder.SetSel(end, end);
}

void CDlgShow::OnOK()
{
    // Whole: a long path cut to a buffer could name another result folder, and show that one.
    CString typed;
    m_folder.GetWindowText(typed);
    TString folder = static_cast<const TCHAR*>(typed);
    // An empty field is the root folder, as a lone separator.
    if (folder.empty() || folder.back() != PATH_SEPARATOR) folder += PATH_SEPARATOR;
    const TString path1 = folder + ModuleString(IDS_RESULT_DRAWING1);
    const TString path2 = folder + ModuleString(IDS_RESULT_DRAWING2);
    const TString resultFile = folder + ModuleString(IDS_RESULT_FILE);
    if (!PathFileExists(path1.c_str()) || !PathFileExists(path2.c_str()) || !PathFileExists(resultFile.c_str())) {
        // The field stays as typed, for the user to mend or to cancel.
        AfxMessageBox(ModuleString(IDS_DIRECTORY_INVALID).c_str(), MB_OK);
        return;
    }
    m_resultPath1 = path1;
    m_resultPath2 = path2;
    m_resultFilePath = resultFile;
    EndDialog(IDOK);
}
