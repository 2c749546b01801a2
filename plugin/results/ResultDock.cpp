#include "results/ResultDock.h"

#include "module/ModuleResourceScope.h"
#include "module/ModuleStrings.h"
#include "results/ResultPalette.h"
#include "results/ResultState.h"

#include <afxdd_.h>
#include <afxgdi.h>
#include <afxframe.h>

#include <algorithm>
#include <memory>
#include <set>

namespace {

const CLSID kToolId = {0xCCA1C6DF, 0xA1AF, 0x4BAE, {0x9C, 0x46, 0x96, 0x2F, 0x9B, 0x64, 0x2E, 0xAD}};

std::unique_ptr<CDock> g_bar;

CFrameWnd* MainFrame()
{
    return dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
}

void RefreshRows()
{
    if (g_bar && g_bar->Dialog().GetSafeHwnd()) g_bar->Dialog().ShowRows();
}

void ShowPaletteMessage(const TCHAR* text)
{
    AfxMessageBox(text, MB_OK);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgResult, CDialog)
    ON_WM_SIZE()
    ON_BN_CLICKED(IDC_BTN_HORIZONTALLY, &CDlgResult::OnHorizontally)
    ON_BN_CLICKED(IDC_BTN_VERTICALLY, &CDlgResult::OnVertically)
    ON_NOTIFY(NM_CLICK, IDC_LIST_RESULT, &CDlgResult::OnListClick)
    ON_MESSAGE(WM_ACAD_KEEPFOCUS, &CDlgResult::OnKeepFocus)
END_MESSAGE_MAP()

CDlgResult::CDlgResult() : CDialog(IDD_DLGRESULT) {}

void CDlgResult::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDCANCEL, m_exit);
    DDX_Control(exchange, IDC_BTN_VERTICALLY, m_vertically);
    DDX_Control(exchange, IDC_BTN_HORIZONTALLY, m_horizontally);
    DDX_Control(exchange, IDC_LIST_RESULT, m_list);
    DDX_Control(exchange, IDC_LABEL_LOSSES, m_losses);
}

BOOL CDlgResult::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_list.InsertColumn(0, ModuleString(IDS_COLUMN_HANDLE).c_str(), LVCFMT_LEFT, 50);
    m_list.InsertColumn(1, ModuleString(IDS_COLUMN_TYPE).c_str(), LVCFMT_LEFT, 60);
    m_list.InsertColumn(2, ModuleString(IDS_COLUMN_STATUS).c_str(), LVCFMT_LEFT, 80);
    acdbNameClear(TheResultState().highlighted);
    ShowRows();
    return TRUE;
}

void CDlgResult::ShowRows()
{
    m_list.DeleteAllItems();
    const std::vector<ResultRow>& rows = CurrentResultRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const int item = m_list.InsertItem(static_cast<int>(i), rows[i].handle.c_str());
        m_list.SetItemText(item, 1, rows[i].typeName.c_str());
        m_list.SetItemText(item, 2, rows[i].status.c_str());
    }
    // A result of drawings the host could not read whole says so above its rows: what is missing
    // from a drawing was not compared, and no row can tell.
    const TString losses = ResultLossText(CurrentResultLosses());
    m_losses.SetWindowText(losses.c_str());
    m_losses.ShowWindow(losses.empty() ? SW_HIDE : SW_SHOW);
    MeasureColumns();
    CRect client;
    GetClientRect(&client);
    PlaceControls(client.Width(), client.Height());
}

void CDlgResult::MeasureColumns()
{
    // A cell's and a heading's margins beside their text.
    constexpr int kCellMargin = 12, kHeadingMargin = 16;
    const std::vector<ResultRow>& rows = CurrentResultRows();
    // Few texts of their own: a handle is hex digits (as wide as its length in the widest digit),
    // the types and statuses are names of a short list. A million rows are measured in a few
    // calls.
    size_t handleLength = 0;
    std::set<TString> types, statuses;
    for (const ResultRow& row : rows) {
        handleLength = std::max(handleLength, row.handle.size());
        types.insert(row.typeName);
        statuses.insert(row.status);
    }
    int widestDigit = 0;
    for (const TCHAR* digit : {_T("0"), _T("1"), _T("2"), _T("3"), _T("4"), _T("5"), _T("6"), _T("7"), _T("8"), _T("9"),
                               _T("A"), _T("B"), _T("C"), _T("D"), _T("E"), _T("F")}) {
        widestDigit = std::max(widestDigit, m_list.GetStringWidth(digit));
    }
    const auto widest = [this](const std::set<TString>& texts) {
        int width = 0;
        for (const TString& text : texts) width = std::max(width, m_list.GetStringWidth(text.c_str()));
        return width;
    };
    const int entries[] = {widestDigit * static_cast<int>(handleLength), widest(types), widest(statuses)};
    const int headings[] = {IDS_COLUMN_HANDLE, IDS_COLUMN_TYPE, IDS_COLUMN_STATUS};
    m_columnNeeds.clear();
    for (int column = 0; column < 3; ++column) {
        const int heading = m_list.GetStringWidth(ModuleString(headings[column]).c_str()) + kHeadingMargin;
        m_columnNeeds.push_back(std::max(entries[column] + kCellMargin, heading));
    }
}

void CDlgResult::ShareColumnWidths()
{
    if (m_columnNeeds.empty() || !m_list.GetSafeHwnd()) return;
    // Inside the list's edges, with room kept for the scroll bar that many rows bring.
    CRect client;
    m_list.GetClientRect(&client);
    const int available = client.Width() - 2 * GetSystemMetrics(SM_CXEDGE) - GetSystemMetrics(SM_CXVSCROLL);
    if (available <= 0) return;
    int needed = 0;
    for (int need : m_columnNeeds) needed += need;
    int given = 0;
    for (size_t column = 0; column < m_columnNeeds.size(); ++column) {
        const bool last = column + 1 == m_columnNeeds.size();
        const int width = last ? available - given
                               : static_cast<int>(static_cast<long long>(available) * m_columnNeeds[column] / needed);
        m_list.SetColumnWidth(static_cast<int>(column), std::max(width, 1));
        given += width;
    }
}

void CDlgResult::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    PlaceControls(cx, cy);
}

int CDlgResult::LossesHeight(int width)
{
    if (!m_losses.GetSafeHwnd() || !(m_losses.GetStyle() & WS_VISIBLE) || width <= 0) return 0;
    CString text;
    m_losses.GetWindowText(text);
    CDC* dc = m_losses.GetDC();
    if (!dc) return 0;
    CRect needed(0, 0, width, 0);
    dc->DrawText(text, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    m_losses.ReleaseDC(dc);
    return needed.Height();
}

void CDlgResult::PlaceControls(int cx, int cy)
{
    if (!m_list.GetSafeHwnd()) return;
    // The template's own margins and button size, in dialog units of this dialog's font (fixed
    // pixels cut the captions where the font is larger): the list fills the dialog above the row
    // of buttons, below the losses where there are any; Horizontally and Vertically keep to the
    // left, Exit to the right.
    const auto unitsX = [this](int units) {
        CRect rect(0, 0, units, 0);
        MapDialogRect(&rect);
        return static_cast<int>(rect.right);
    };
    const auto unitsY = [this](int units) {
        CRect rect(0, 0, 0, units);
        MapDialogRect(&rect);
        return static_cast<int>(rect.bottom);
    };
    const int margin = unitsX(4);
    const int buttonWidth = unitsX(44);
    const int buttonHeight = unitsY(14);
    const int rowTop = cy - unitsY(19);
    const int width = cx - 2 * margin;
    int listTop = unitsY(4);
    if (const int lossesHeight = LossesHeight(width); lossesHeight > 0) {
        // Never more than half of what the list would have, so that the rows stay in sight.
        const int shown = std::min(lossesHeight, std::max(0, (rowTop - 2 * unitsY(4)) / 2));
        m_losses.MoveWindow(margin, listTop, width, shown);
        listTop += shown + unitsY(4);
    }
    m_list.MoveWindow(margin, listTop, width, std::max(0, rowTop - unitsY(4) - listTop));
    m_horizontally.MoveWindow(margin, rowTop, buttonWidth, buttonHeight);
    m_vertically.MoveWindow(unitsX(54), rowTop, buttonWidth, buttonHeight);
    m_exit.MoveWindow(cx - unitsX(47), rowTop, buttonWidth, buttonHeight);
    ShareColumnWidths();
    for (CWnd* control : {static_cast<CWnd*>(&m_losses), static_cast<CWnd*>(&m_list),
                          static_cast<CWnd*>(&m_horizontally), static_cast<CWnd*>(&m_vertically),
                          static_cast<CWnd*>(&m_exit)}) {
        control->Invalidate(TRUE);
    }
}

void CDlgResult::OnHorizontally()
{
    ArrangeResultWindows(false);
}

void CDlgResult::OnVertically()
{
    ArrangeResultWindows(true);
}

void CDlgResult::OnListClick(NMHDR*, LRESULT* result)
{
    std::vector<int> selected;
    for (int item = m_list.GetNextItem(-1, LVNI_SELECTED); item >= 0; item = m_list.GetNextItem(item, LVNI_SELECTED)) {
        selected.push_back(item);
    }
    ZoomToResultRows(selected);
    if (result) *result = 0;
}

LRESULT CDlgResult::OnKeepFocus(WPARAM, LPARAM)
{
    return 1;  // the host leaves the keyboard focus in the palette
}

void CDlgResult::OnCancel()
{
    // Exit: the dialog is not ended; it waits in the hidden bar for the next result.
    ExitResult();
}

BEGIN_MESSAGE_MAP(CDock, CAcUiDockControlBar)
END_MESSAGE_MAP()

bool CDock::CreateDialogWindow()
{
    if (m_dialog.GetSafeHwnd()) return true;
    ModuleResourceScope resources;
    if (!m_dialog.Create(IDD_DLGRESULT, this)) return false;
    // Before the bar's layout moves it: what the template asks for.
    m_dialog.GetClientRect(&m_dialogTemplateRect);
    m_dialog.ShowWindow(SW_SHOW);
    return true;
}

void CDock::SizeChanged(CRect* rect, BOOL floating, int flags)
{
    CAcUiDockControlBar::SizeChanged(rect, floating, flags);
    if (!CreateDialogWindow()) return;
    CRect used;
    GetUsedRect(used);
    if (!floating) used.top += 4;
    m_dialog.MoveWindow(&used, TRUE);
}

bool CDock::OnClosing()
{
    // The bar's own close button does what Exit does.
    m_dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    return CAcUiDockControlBar::OnClosing();
}

void SetUpResultPalette()
{
    CFrameWnd* frame = MainFrame();
    if (!frame || g_bar) return;
    g_bar = std::make_unique<CDock>();
    const TString caption = ModuleString(IDS_PALETTE_CAPTION);
    if (!g_bar->Create(AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW)), caption.c_str(),
                       WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 150, 100), frame, 0)) {
        g_bar.reset();
        return;
    }
    g_bar->SetToolID(&kToolId);
    g_bar->EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT);
    // The three columns and the three buttons need the dialog's whole width, its template's size
    // in the dialog's font: the bar's first show takes it. A place and size the user gave a bar of
    // this tool id before are remembered by the host and win.
    CRect dialogSize;
    if (g_bar->CreateDialogWindow()) dialogSize = g_bar->DialogTemplateRect();
    g_bar->RestoreControlBar(AFX_IDW_DOCKBAR_RIGHT, dialogSize.IsRectEmpty() ? nullptr : &dialogSize);
    frame->ShowControlBar(g_bar.get(), FALSE, FALSE);
    frame->RecalcLayout();
    PaletteHooks().showMessage = &ShowPaletteMessage;
    PaletteHooks().rowsChanged = &RefreshRows;
    PaletteHooks().showPalette = &ShowResultPalette;
}

void DestroyResultPalette()
{
    if (!g_bar) return;
    PaletteHooks() = ResultPaletteHooks();
    g_bar->DestroyWindow();
    g_bar.reset();
}

void ShowResultPalette(bool show)
{
    CFrameWnd* frame = MainFrame();
    if (!g_bar || !frame) return;
    if (show) RefreshRows();
    frame->ShowControlBar(g_bar.get(), show ? TRUE : FALSE, FALSE);
    frame->RecalcLayout();
}

CDock* ResultPaletteBar()
{
    return g_bar.get();
}
