// The host's colour dialog (acedSetColorDialog): the palette's colours as cells to click, the
// chosen colour's number to read or type, and ByLayer and ByBlock where meta colours are allowed.
// A dialog of the host's own resources, built by the window framework like any plug-in's dialog.
#include "aced.h"

#include "HostResources.h"

#include <afxctrls.h>
#include <afxdialog.h>
#include <afxgdi.h>
#include <afxresource.h>
#include <standin_os.h>

#include <cwctype>
#include <memory>
#include <vector>

namespace {

// Runs the modal colour dialog and gives the choice back through acedSetColorDialog. Cells,
// buttons and typing all end in Select, which moves the mark, repaints and, unless the change came
// from the box, rewrites the box. OK reads the box once more, so its text has the last word. A
// cell's control id is IDC_COLOR_CELL_BASE plus its colour number, and clicks, drawing and the
// message map all depend on that.
constexpr int kByBlock = 0;
constexpr int kByLayer = 256;
// Lies outside 0 to 256, so it can't clash with a colour or a meta colour.
constexpr int kNoColour = -1;

// Where a cell sits, in dialog units.
RECT CellRect(int index)
{
    // Colours 10 to 249 fill 24 columns of 10. Colour 137 has hue 12 and shade 7, so its cell
    // starts at x 130, y 68.
    if (index >= 10 && index <= 249) {
        const int hue = (index - 10) / 10;
        const int shade = (index - 10) % 10;
        const int x = 10 + hue * 10;
        const int y = 12 + shade * 8;
        return RECT{x, y, x + 9, y + 7};
    }
    // The rest share one row below the block: 1 to 9 start at x 10, and 250 to 255 at x 130.
    const int x = index < 10 ? 10 + (index - 1) * 12 : 130 + (index - 250) * 12;
    return RECT{x, 105, x + 11, 115};
}

// The host's own resources are current while its dialog is built and runs.
class HostResourceScope {
public:
    HostResourceScope() { CadPushResourceHandle(CurrentModuleHandle()); }
    ~HostResourceScope() { CadPopResourceHandle(); }
    // A copy would pop the resource handle a second time.
    HostResourceScope(const HostResourceScope&) = delete;
    HostResourceScope& operator=(const HostResourceScope&) = delete;
};

CString HostString(UINT id)
{
    // Zeroed, so an id that can't be loaded gives an empty string.
    TCHAR buffer[1024] = {0};
    LoadString(CurrentModuleHandle(), id, buffer, 1024);
    return CString(buffer);
}

class CColorDialogWnd : public CDialog {
public:
    CColorDialogWnd(int color, bool allowMeta, int layerColor, CWnd* parent)
        : CDialog(IDD_HOST_COLOR, parent), m_selected(color), m_allowMeta(allowMeta), m_layerColor(layerColor)
    {
    }
    int Selected() const { return m_selected; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT draw);
    afx_msg void OnCell(UINT id);
    afx_msg void OnByLayer();
    afx_msg void OnByBlock();
    afx_msg void OnIndexChanged();
    DECLARE_MESSAGE_MAP()

private:
    // The number in the box, or kNoColour when it names none that may be chosen here.
    int TypedColour() const;
    void Select(int color, bool showInBox);
    void RepaintCell(int color);
    COLORREF Shown(int color) const;

    int m_selected;
    bool m_allowMeta;
    int m_layerColor;
    // True while Select itself writes the box, so that the change notice is not taken for typing.
    bool m_typing = false;
    // Colour n is at position n - 1. The buttons are held by pointer because the framework ties
    // each window to its object's address.
    std::vector<std::unique_ptr<CButton>> m_cells;
    CEdit m_index;
    CButton m_swatch;
};

BEGIN_MESSAGE_MAP(CColorDialogWnd, CDialog)
    ON_WM_DRAWITEM()
    ON_CONTROL_RANGE(BN_CLICKED, IDC_COLOR_CELL_BASE + 1, IDC_COLOR_CELL_BASE + 255, &CColorDialogWnd::OnCell)
    ON_BN_CLICKED(IDC_COLOR_BYLAYER, &CColorDialogWnd::OnByLayer)
    ON_BN_CLICKED(IDC_COLOR_BYBLOCK, &CColorDialogWnd::OnByBlock)
    ON_EN_CHANGE(IDC_COLOR_INDEX, &CColorDialogWnd::OnIndexChanged)
END_MESSAGE_MAP()

BOOL CColorDialogWnd::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The box, the swatch and the cells must all be attached before Select runs, since it uses
    // each of them.
    m_index.SubclassDlgItem(IDC_COLOR_INDEX, this);
    m_swatch.SubclassDlgItem(IDC_COLOR_SWATCH, this);
    for (int index = 1; index <= 255; ++index) {
        RECT rect = CellRect(index);
        // Turns dialog units into the pixels Create expects.
        MapDialogRect(&rect);
        auto cell = std::make_unique<CButton>();
        // The caption is the colour's number: never drawn, but it names the cell.
        CString number;
        number.Format(_T("%d"), index);
        cell->Create(number, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, this, IDC_COLOR_CELL_BASE + index);
        m_cells.push_back(std::move(cell));
    }
    GetDlgItem(IDC_COLOR_BYLAYER)->EnableWindow(m_allowMeta);
    GetDlgItem(IDC_COLOR_BYBLOCK)->EnableWindow(m_allowMeta);
    // Without meta colours, a starting value such as 0 or 256 counts as no choice, and the box
    // opens empty.
    if (!m_allowMeta && (m_selected < 1 || m_selected > 255)) m_selected = kNoColour;
    Select(m_selected, true);
    m_index.SetFocus();
    m_index.SetSel(0, -1);
    // FALSE keeps the focus set above; TRUE would let the dialog move it to its first control.
    return FALSE;
}

COLORREF CColorDialogWnd::Shown(int color) const
{
    if (color == kByLayer) return acedGetRGB(m_layerColor);
    // ByBlock has no colour of its own and is drawn as colour 7.
    return acedGetRGB(color == kByBlock ? 7 : color);
}

void CColorDialogWnd::OnDrawItem(int id, LPDRAWITEMSTRUCT draw)
{
    CDC* dc = draw ? CDC::FromHandle(draw->hDC) : nullptr;
    if (!dc) return;
    CRect rect(draw->rcItem);
    const int color = id == IDC_COLOR_SWATCH ? m_selected : id - IDC_COLOR_CELL_BASE;
    // Must come before Shown, which would look up -1 as a colour.
    if (id == IDC_COLOR_SWATCH && color == kNoColour) {
        dc->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
        return;
    }
    CBrush frame(RGB(0, 0, 0));
    dc->FillSolidRect(&rect, Shown(color));
    dc->FrameRect(&rect, &frame);
    if (id != IDC_COLOR_SWATCH && color == m_selected) {
        // The chosen cell: a white ring inside a black one.
        CBrush ring(RGB(255, 255, 255));
        rect.DeflateRect(1, 1);
        dc->FrameRect(&rect, &ring);
    }
}

void CColorDialogWnd::RepaintCell(int color)
{
    // Meta colours and kNoColour have no cell, so they would index outside the vector.
    if (color >= 1 && color <= 255) m_cells[static_cast<size_t>(color - 1)]->Invalidate();
}

void CColorDialogWnd::Select(int color, bool showInBox)
{
    // Marks the old cell before m_selected changes; afterwards its number is lost and its ring
    // would stay on screen.
    RepaintCell(m_selected);
    m_selected = color;
    RepaintCell(m_selected);
    m_swatch.Invalidate();
    CString name;
    if (color >= 1 && color <= 255) name.Format(HostString(IDS_COLOR_INDEX_NAME), color);
    SetDlgItemText(IDC_COLOR_HOVER, name);
    // While the user types, the box is left alone so that text and caret are not disturbed.
    if (!showInBox) return;
    CString text;
    if (color == kByLayer) {
        text = _T("BYLAYER");
    } else if (color == kByBlock) {
        text = _T("BYBLOCK");
    } else if (color != kNoColour) {
        text.Format(_T("%d"), color);
    }
    // SetWindowText sends the change notice before it returns, so the flag has to surround the
    // call.
    m_typing = true;
    m_index.SetWindowText(text);
    m_typing = false;
}

int CColorDialogWnd::TypedColour() const
{
    CString text;
    m_index.GetWindowText(text);
    text.Trim();
    if (text.CompareNoCase(_T("BYLAYER")) == 0) return m_allowMeta ? kByLayer : kNoColour;
    if (text.CompareNoCase(_T("BYBLOCK")) == 0) return m_allowMeta ? kByBlock : kNoColour;
    // At most three characters, enough for 256, which also keeps the sum below from overflowing.
    if (text.IsEmpty() || text.GetLength() > 3) return kNoColour;
    int value = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        if (text[i] < _T('0') || text[i] > _T('9')) return kNoColour;
        value = value * 10 + (text[i] - _T('0'));
    }
    if (value >= 1 && value <= 255) return value;
    // 0 and 256 typed as numbers mean ByBlock and ByLayer, but just where meta colours are
    // allowed.
    if (m_allowMeta && (value == kByBlock || value == kByLayer)) return value;
    return kNoColour;
}

void CColorDialogWnd::OnIndexChanged()
{
    // Runs on each keystroke: typing 30 selects 3, then 30. Text that names no colour clears the
    // mark and the swatch.
    if (!m_typing) Select(TypedColour(), false);
}

void CColorDialogWnd::OnCell(UINT id)
{
    Select(static_cast<int>(id) - IDC_COLOR_CELL_BASE, true);
}

void CColorDialogWnd::OnByLayer()
{
    Select(kByLayer, true);
}

void CColorDialogWnd::OnByBlock()
{
    Select(kByBlock, true);
}

void CColorDialogWnd::OnOK()
{
    const int color = TypedColour();
    // Keeps the dialog open with the text selected, ready to be typed over.
    if (color == kNoColour) {
        MessageBox(HostString(m_allowMeta ? IDS_COLOR_OUT_OF_RANGE_META : IDS_COLOR_OUT_OF_RANGE), nullptr, MB_OK | MB_ICONEXCLAMATION);
        m_index.SetFocus();
        m_index.SetSel(0, -1);
        return;
    }
    m_selected = color;
    EndDialog(IDOK);
}

}  // namespace

bool acedSetColorDialog(int& color, bool allowMetaColor, int currentLayerColor)
{
    // Declared before the dialog, so the handle is popped after the dialog is destroyed.
    HostResourceScope resources;
    CWnd* owner = CWnd::GetActiveWindow();
    if (!owner) owner = AfxGetMainWnd();
    CColorDialogWnd dialog(color, allowMetaColor, currentLayerColor, owner);
    // On cancel the caller's colour stays as it was.
    if (dialog.DoModal() != IDOK) return false;
    color = dialog.Selected();
    return true;
}
