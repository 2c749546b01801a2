/*
 * Carries eight settings from the store into the dialog's controls and back. Opening binds the
 * controls to the members, then fills them from the store, with a default passed for each setting.
 * Edits then live in the check boxes and colour buttons until OK writes them all, changed or not.
 */
#include "dialogs/DlgSettings.h"

#include "resources/resource.h"
#include "settings/SettingsStore.h"

#include <afxdd_.h>

namespace {

int CheckOf(int flag)
{
    // Any nonzero value checks the box, so a stored 2 shows as checked and OK writes it back as 1.
    return flag ? BST_CHECKED : BST_UNCHECKED;
}

// The state of an automatic check box as the file holds it: 0 or 1.
int FlagOf(const CButton& box)
{
    return box.GetCheck() == BST_CHECKED ? 1 : 0;
}

}  // namespace

CDlgSettings::CDlgSettings(CWnd* parent) : CDialog(IDD_DLGSETTINGS, parent) {}

void CDlgSettings::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_BTN_COLOR_MODIFY, m_colorModify);
    DDX_Control(exchange, IDC_BTN_COLOR_ADD, m_colorAdd);
    DDX_Control(exchange, IDC_CHK_IGNORE_LINETYPE, m_ignoreLinetype);
    DDX_Control(exchange, IDC_CHK_IGNORE_COLOR, m_ignoreColor);
    DDX_Control(exchange, IDC_CHK_IGNORE_ZAXIS, m_ignoreZAxis);
    DDX_Control(exchange, IDC_CHK_IGNORE_TEXTHEIGHT, m_ignoreTextHeight);
    DDX_Control(exchange, IDC_CHK_IGNORE_LAYER, m_ignoreLayer);
    DDX_Control(exchange, IDC_BTN_COLOR_DELETE, m_colorDelete);
}

BOOL CDlgSettings::OnInitDialog()
{
    // Must come first: the base call runs DoDataExchange, which attaches the members to their
    // controls, and SetCheck needs an attached window.
    CDialog::OnInitDialog();
    m_ignoreLayer.SetCheck(CheckOf(ReadSettingInt(SETTING_LAYER, kDefaultIgnoreFlag)));
    m_ignoreTextHeight.SetCheck(CheckOf(ReadSettingInt(SETTING_TEXTHEIGHT, kDefaultIgnoreFlag)));
    m_ignoreZAxis.SetCheck(CheckOf(ReadSettingInt(SETTING_ZAXIS, kDefaultIgnoreFlag)));
    m_ignoreColor.SetCheck(CheckOf(ReadSettingInt(SETTING_COLOR, kDefaultIgnoreFlag)));
    m_ignoreLinetype.SetCheck(CheckOf(ReadSettingInt(SETTING_LINETYPE, kDefaultIgnoreFlag)));
    // Set before the dialog is first shown, because SetColorIndex does not repaint.
    m_colorDelete.SetColorIndex(ReadSettingColour(SETTING_COLORDELETE, kDefaultColorDelete));
    m_colorModify.SetColorIndex(ReadSettingColour(SETTING_COLORMODIFY, kDefaultColorModify));
    m_colorAdd.SetColorIndex(ReadSettingColour(SETTING_COLORADD, kDefaultColorAdd));
    return TRUE;
}

void CDlgSettings::OnOK()
{
    // The boxes are read while their windows still exist; the base OnOK at the end closes the
    // dialog.
    WriteSettingInt(SETTING_LAYER, FlagOf(m_ignoreLayer));
    WriteSettingInt(SETTING_TEXTHEIGHT, FlagOf(m_ignoreTextHeight));
    WriteSettingInt(SETTING_ZAXIS, FlagOf(m_ignoreZAxis));
    WriteSettingInt(SETTING_COLOR, FlagOf(m_ignoreColor));
    WriteSettingInt(SETTING_LINETYPE, FlagOf(m_ignoreLinetype));
    WriteSettingInt(SETTING_COLORDELETE, m_colorDelete.GetColorIndex());
    WriteSettingInt(SETTING_COLORMODIFY, m_colorModify.GetColorIndex());
    WriteSettingInt(SETTING_COLORADD, m_colorAdd.GetColorIndex());
    CDialog::OnOK();
}
