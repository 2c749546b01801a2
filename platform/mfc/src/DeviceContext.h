// A device context over the Qt painter of one paint event. It lives for the paint event only;
// its handle is what a draw request carries.
#pragma once

#include "afxgdi.h"

#include <QColor>
#include <QPainter>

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
    CPoint position;

private:
    QPainter& m_painter;
    CDC m_dc;
};

QColor ToQColor(COLORREF colour);
// The colour of a brush or pen handle of ours; false for a handle that names none.
bool BrushColour(HBRUSH brush, QColor& colour);
bool PenOf(HPEN pen, QPen& qpen);

}  // namespace cadmfc
