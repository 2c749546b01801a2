// A colour button: an owner-drawn button that shows a colour of the host's palette as a swatch and
// opens the host's colour dialog when clicked. Its caption is never drawn.
#pragma once

#include <afxctrls.h>

#include <cstdint>

class CBtnColor : public CButton {
public:
    CBtnColor() = default;
    ~CBtnColor() override = default;

    int32_t GetColorIndex() const { return m_colorIndex; }
    // Does not repaint: the owner sets the index before the button is first drawn.
    void SetColorIndex(int32_t index) { m_colorIndex = index; }

    void DrawItem(LPDRAWITEMSTRUCT draw) override;

protected:
    afx_msg void OnClicked();
    DECLARE_MESSAGE_MAP()

private:
    int32_t m_colorIndex = 0;
};
