// The About box: the product's icon and name, a text about it and the link to its web page.
#pragma once

#include "dialogs/HyperLink.h"

#include <afxctrls.h>
#include <afxdialog.h>

class CDlgAbout : public CDialog {
public:
    explicit CDlgAbout(CWnd* parent = nullptr);
    ~CDlgAbout() override = default;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;

private:
    CEdit m_text;
    CHyperLink m_link;
};
