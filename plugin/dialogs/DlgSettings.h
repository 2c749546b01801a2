// The Settings dialog: the five ignore options and the three status colours of the settings file,
// read when it opens and written, all eight, on OK.
#pragma once

#include "dialogs/BtnColor.h"

#include <afxctrls.h>
#include <afxdialog.h>

class CDlgSettings : public CDialog {
public:
    explicit CDlgSettings(CWnd* parent = nullptr);

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CBtnColor m_colorModify;
    CBtnColor m_colorAdd;
    CButton m_ignoreLinetype;
    CButton m_ignoreColor;
    CButton m_ignoreZAxis;
    CButton m_ignoreTextHeight;
    CButton m_ignoreLayer;
    CBtnColor m_colorDelete;
};
