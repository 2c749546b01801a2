/*
 * Paints the stored colour index as a framed swatch and lets a click replace it through the host's
 * colour dialog.
 */
#include "dialogs/BtnColor.h"

#include <aced.h>
#include <afxgdi.h>

BEGIN_MESSAGE_MAP(CBtnColor, CButton)
    ON_CONTROL_REFLECT(BN_CLICKED, &CBtnColor::OnClicked)
END_MESSAGE_MAP()

void CBtnColor::DrawItem(LPDRAWITEMSTRUCT draw)
{
    CDC* dc = draw ? CDC::FromHandle(draw->hDC) : nullptr;
    if (!dc) return;
    // The same look whether focused, pressed or not: a black frame around the colour.
    CRect rect(draw->rcItem);
    CBrush frame(RGB(0, 0, 0));
    dc->FrameRect(&rect, &frame);
    // One pixel in on each side, so the fill leaves the frame visible.
    rect.DeflateRect(1, 1);
    CBrush colour(static_cast<COLORREF>(acedGetRGB(m_colorIndex)));
    dc->FillRect(&rect, &colour);
}

void CBtnColor::OnClicked()
{
    int index = m_colorIndex;
    // A cancelled dialog leaves the index as it was.
    if (!acedSetColorDialog(index, false, 1)) return;
    m_colorIndex = index;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}
