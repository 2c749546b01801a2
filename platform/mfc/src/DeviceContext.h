// A device context over the Qt painter of one paint event. It lives for the paint event only;
// its handle is what a draw request carries. A measuring context (CWnd::GetDC) paints on nothing
// that is shown: it has the window's font and resolution, for texts to be measured.
#pragma once

#include "afxgdi.h"

#include <QColor>
#include <QFont>
#include <QPainter>

class QWidget;

namespace cadmfc {

class DeviceContext {
public:
    explicit DeviceContext(QPainter& painter);
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    HDC Handle() const { return m_dc.m_hDC; }
    CDC& Dc() { return m_dc; }
    QPainter& Painter() { return m_painter; }

    static DeviceContext* FromHandle(HDC dc);

    COLORREF textColour = RGB(0, 0, 0);
    COLORREF backColour = RGB(255, 255, 255);
    int backMode = OPAQUE;
    CPen* pen = nullptr;
    CBrush* brush = nullptr;
    CFont* font = nullptr;  // selected by the program; null: the painter's own font
    CPoint position;

private:
    QPainter& m_painter;
    QFont m_ownFont;
    CDC m_dc;

    friend CFont* SelectFont(DeviceContext& context, CFont* font);
};

CFont* SelectFont(DeviceContext& context, CFont* font);

// A context for measuring texts in a widget's font; CWnd::GetDC makes one, ReleaseDC ends it.
CDC* OpenMeasuringContext(const QWidget& widget);
bool CloseMeasuringContext(CDC* dc);

QColor ToQColor(COLORREF colour);
// The colour of a brush or pen handle of ours; false for a handle that names none.
bool BrushColour(HBRUSH brush, QColor& colour);
bool PenOf(HPEN pen, QPen& qpen);
// The font of a font handle of ours; false for a handle that names none.
bool FontOf(HFONT font, QFont& qfont);
// A new font object for the font, which the caller deletes.
HFONT NewFontHandle(const QFont& font);

}  // namespace cadmfc
