// The wait window of a comparison: a small frameless window with the drawing's label, painted
// before the comparison and repainted with its progress, without processing any message.
#pragma once

#include <afxdialog.h>
#include <afxctrls.h>

class CDlgWait : public CDialog {
public:
    CDlgWait();
    // Replaces the text of the label (control 266).
    void SetLabelText(LPCTSTR text);
    // Shows how far the comparison has come in the second line, and paints at once.
    void SetProgress(int percent);

protected:
    void DoDataExchange(CDataExchange* exchange) override;

private:
    CStatic m_label;
};
