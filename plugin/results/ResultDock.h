// The result palette's windows: the docking bar "Compare Result Window" in the host's main frame
// and the dialog inside it with the list of differences and its three buttons.
#pragma once

#include <acui.h>
#include <afxcmn.h>
#include <afxctrls.h>
#include <afxdialog.h>

#include <vector>

#define WM_ACAD_KEEPFOCUS 0x7101

class CDlgResult : public CDialog {
public:
    CDlgResult();
    // Fills the list from the rows of the shown result.
    void ShowRows();
    CListCtrl& List() { return m_list; }
    // What could not be read of the compared drawings, above the list; hidden when nothing was lost.
    CStatic& Losses() { return m_losses; }

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;  // the Exit button (control 2)
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnHorizontally();
    afx_msg void OnVertically();
    afx_msg void OnListClick(NMHDR* notification, LRESULT* result);
    afx_msg LRESULT OnKeepFocus(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    // Each column needs its longest entry's width, its heading's included; the width of the list
    // is shared among them in proportion, so that none is cut while there is room and all grow
    // with the palette.
    void MeasureColumns();
    void ShareColumnWidths();
    // The losses' height at the dialog's width (0 when hidden), and the controls placed for it.
    int LossesHeight(int width);
    void PlaceControls(int cx, int cy);

    std::vector<int> m_columnNeeds;
    CButton m_exit;
    CButton m_vertically;
    CButton m_horizontally;
    CListCtrl m_list;
    CStatic m_losses;
};

class CDock : public CAcUiDockControlBar {
public:
    CDlgResult& Dialog() { return m_dialog; }
    // The dialog's window, made once inside the bar (from template 205, with the plug-in's
    // resources); false when it cannot be made.
    bool CreateDialogWindow();
    // The dialog's size as its template gives it, in pixels of its font; empty before it is made.
    const CRect& DialogTemplateRect() const { return m_dialogTemplateRect; }

protected:
    void SizeChanged(CRect* rect, BOOL floating, int flags) override;
    bool OnClosing() override;
    DECLARE_MESSAGE_MAP()

private:
    CDlgResult m_dialog;
    CRect m_dialogTemplateRect;
};

// At initialisation: the bar, hidden, docked where it was last (the right edge at first). Nothing
// is made where the host has no main frame (the console host).
void SetUpResultPalette();
// At unload: the bar's window goes; the result pair and its drawings stay as they are.
void DestroyResultPalette();
// Shows the bar with the current rows; hides it.
void ShowResultPalette(bool show);
CDock* ResultPaletteBar();
