/*
 * Runs the main dialog, where one check box decides what the two path boxes hold and which picker
 * their browse buttons open. SwitchMode loads both boxes from the stored paths of the mode, at
 * opening and at each click of the check box. The mode, the auto-delete choice and a browsed base
 * folder are written to the settings at once, so cancelling does not undo them. The two paths go
 * to the caller only, through the copies OnOK takes.
 */
#include "dialogs/DlgCmp.h"

#include "dialogs/BrowseForFolder.h"
#include "dialogs/DlgAbout.h"
#include "dialogs/DlgEntities.h"
#include "dialogs/DlgSettings.h"
#include "dialogs/OSFDialog.h"
#include "module/ModuleStrings.h"
#include "settings/ResultBaseFolder.h"
#include "settings/SettingsStore.h"

#include <afxdd_.h>

namespace {

CString SettingText(const TCHAR* key)
{
    TCHAR buffer[kTextBufferSize] = {0};
    ReadSettingText(key, SETTING_DEFAULT_TEXT, buffer);
    return CString(buffer);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgCmp, CDialog)
    ON_BN_CLICKED(IDC_BTN_BROWSE1, &CDlgCmp::OnBrowsePath1)
    ON_BN_CLICKED(IDC_BTN_BROWSE2, &CDlgCmp::OnBrowsePath2)
    ON_BN_CLICKED(IDC_BTN_OPTIONS, &CDlgCmp::OnOptions)
    ON_BN_CLICKED(IDC_BTN_ENTITIES, &CDlgCmp::OnEntities)
    ON_BN_CLICKED(IDC_CHK_COMPARE_DIRS, &CDlgCmp::OnCompareDirectories)
    ON_BN_CLICKED(IDC_BTN_BROWSE_BASE, &CDlgCmp::OnBrowseResultBase)
    ON_BN_CLICKED(IDC_CHK_AUTODELETE, &CDlgCmp::OnAutoDelete)
    ON_BN_CLICKED(IDC_BTN_ABOUT, &CDlgCmp::OnAbout)
END_MESSAGE_MAP()

CDlgCmp::CDlgCmp(CWnd* parent) : CDialog(IDD_DLGCMP, parent) {}

void CDlgCmp::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_CHK_AUTODELETE, m_autoDelete);
    DDX_Control(exchange, IDC_EDIT_RESULT_BASE, m_resultBase);
    DDX_Control(exchange, IDC_LABEL_PATH2, m_label2);
    DDX_Control(exchange, IDC_LABEL_PATH1, m_label1);
    DDX_Control(exchange, IDC_CHK_COMPARE_DIRS, m_compareDirectories);
    DDX_Control(exchange, IDC_EDIT_PATH2, m_path2);
    DDX_Control(exchange, IDC_EDIT_PATH1, m_path1);
}

BOOL CDlgCmp::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_compareDirectories.SetCheck(ReadSettingInt(SETTING_ISDIR, kDefaultIsDir) ? BST_CHECKED : BST_UNCHECKED);
    // Takes the mode from the check box, so it has to follow the SetCheck above.
    SwitchMode();
    m_autoDelete.SetCheck(ReadSettingInt(SETTING_AUTODELETE, kDefaultAutoDelete) ? BST_CHECKED : BST_UNCHECKED);
    m_resultBase.SetWindowText(GetResultBaseFolder().c_str());
    return TRUE;
}

bool CDlgCmp::FolderMode() const
{
    return m_compareDirectories.GetCheck() == BST_CHECKED;
}

void CDlgCmp::SwitchMode()
{
    const CString lastOld = SettingText(SETTING_LASTOLD);
    const CString lastNew = SettingText(SETTING_LASTNEW);
    const CString lastDir1 = SettingText(SETTING_LASTDIR1);
    const CString lastDir2 = SettingText(SETTING_LASTDIR2);
    const bool folders = FolderMode();
    // At opening this writes back the value just read, reduced to 0 or 1.
    WriteSettingInt(SETTING_ISDIR, folders ? 1 : 0);
    m_label1.SetWindowText(ModuleString(folders ? IDS_LABEL_PATH1 : IDS_LABEL_DRAWING1).c_str());
    m_label2.SetWindowText(ModuleString(folders ? IDS_LABEL_PATH2 : IDS_LABEL_DRAWING2).c_str());
    // Text typed before a switch is replaced here by the stored paths of the new mode.
    m_path1.SetWindowText(folders ? lastDir1 : lastOld);
    m_path2.SetWindowText(folders ? lastDir2 : lastNew);
    // The folder mode shows no result, so there is nothing to delete; the choice stays as it is.
    m_autoDelete.EnableWindow(folders ? FALSE : TRUE);
}

bool CDlgCmp::PickFolder(const CString& initial, CString& chosen)
{
    CSBDestination picker(m_hWnd, IDS_SELECT_DIRECTORY);
    picker.SetFlags(BIF_RETURNONLYFSDIRS);
    picker.SetInitialSelection(initial);
    if (!picker.SelectFolder()) return false;
    chosen = picker.GetSelectedFolder();
    return true;
}

// In folder mode the picker starts at the box's present text; the drawing picker gets no starting
// path.
void CDlgCmp::PickPath(CEdit& target)
{
    if (FolderMode()) {
        CString current;
        target.GetWindowText(current);
        CString folder;
        if (PickFolder(current, folder)) target.SetWindowText(folder);
        return;
    }
    const CString path = PickDrawingFile();
    // PickDrawingFile answers a cancel with an empty string, so the box keeps its text.
    if (path.IsEmpty()) return;
    target.SetWindowText(path);
    target.SetFocus();
    // Equal start and end select nothing and put the caret behind the last character, at 12 for a
    // path of 12.
    target.SetSel(path.GetLength(), path.GetLength());
}

void CDlgCmp::OnBrowsePath1()
{
    PickPath(m_path1);
}

void CDlgCmp::OnBrowsePath2()
{
    PickPath(m_path2);
}

void CDlgCmp::OnOptions()
{
    CDlgSettings dialog(this);
    dialog.DoModal();
}

void CDlgCmp::OnEntities()
{
    CDlgEntities dialog(this);
    dialog.DoModal();
}

void CDlgCmp::OnAbout()
{
    CDlgAbout dialog(this);
    dialog.DoModal();
}

void CDlgCmp::OnCompareDirectories()
{
    SwitchMode();
}

void CDlgCmp::OnBrowseResultBase()
{
    CString current;
    m_resultBase.GetWindowText(current);
    CString folder;
    if (!PickFolder(current, folder)) return;
    m_resultBase.SetWindowText(folder);
    WriteSetting(SETTING_TEMPPATH, folder);
}

void CDlgCmp::OnAutoDelete()
{
    WriteSettingInt(SETTING_AUTODELETE, m_autoDelete.GetCheck() == BST_CHECKED ? 1 : 0);
}

void CDlgCmp::OnOK()
{
    m_path1.GetWindowText(m_path1Text);
    m_path2.GetWindowText(m_path2Text);
    // The first empty box in order gets the focus; with both empty that is m_path1.
    CEdit* empty = m_path1Text.IsEmpty() ? &m_path1 : m_path2Text.IsEmpty() ? &m_path2 : nullptr;
    if (empty) {
        MessageBox(ModuleString(IDS_SELECT_DRAWING_PATH).c_str(), nullptr, MB_OK);
        empty->SetFocus();
        return;
    }
    // Read before the base OnOK closes the dialog, as the check box has no state to give once its
    // window is gone.
    m_comparesFolders = FolderMode();
    CDialog::OnOK();
}
