#include "dialogs/DlgShow.h"

#include "module/ModuleStrings.h"
#include "settings/SettingsStore.h"

#include <afxdd_.h>
#include <shlobj.h>
#include <windows.h>

namespace {

// The browser starts at the folder the field names, once it is up; a text that names no folder
// leaves it at its own default.
int CALLBACK SelectStartFolder(HWND browser, UINT message, LPARAM, LPARAM startFolder)
{
    if (message == BFFM_INITIALIZED && startFolder) SendMessage(browser, BFFM_SETSELECTION, TRUE, startFolder);
    return 0;
}

// The shell's folder browser, file-system folders only; true with the chosen folder's path.
bool BrowseForFolder(CWnd* owner, const TString& title, const TString& startFolder, TString& chosen)
{
    TCHAR displayName[MAX_PATH] = {0};
    BROWSEINFO info{};
    info.hwndOwner = owner ? owner->GetSafeHwnd() : nullptr;
    info.pszDisplayName = displayName;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = &SelectStartFolder;
    info.lParam = reinterpret_cast<LPARAM>(startFolder.c_str());
    LPITEMIDLIST list = SHBrowseForFolder(&info);
    if (!list) return false;
    TCHAR path[kTextBufferSize] = {0};
    const bool found = SHGetPathFromIDListEx(list, path, kTextBufferSize, 0) != FALSE;
    CoTaskMemFree(list);
    if (found) chosen = path;
    return found;
}

}  // namespace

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
    TCHAR typed[kTextBufferSize] = {0};
    m_folder.GetWindowText(typed, kTextBufferSize);
    TString chosen;
    if (!BrowseForFolder(this, ModuleString(IDS_SELECT_DIRECTORY), typed, chosen)) return;
    m_folder.SetWindowText(chosen.c_str());
    m_folder.SetFocus();
    const int end = m_folder.GetWindowTextLength();
    m_folder.SetSel(end, end);
}

void CDlgShow::OnOK()
{
    TCHAR typed[kTextBufferSize] = {0};
    m_folder.GetWindowText(typed, kTextBufferSize);
    TString folder = typed;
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
