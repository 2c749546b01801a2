// Device contexts, brushes and pens. Handles of brushes and pens are keys into a table the
// framework owns, so deleting one twice, or drawing with one already deleted, is caught.
#include "DeviceContext.h"

#include "QtText.h"
#include "afxqt.h"

#include <QApplication>
#include <QPalette>

#include <map>
#include <memory>
#include <set>

namespace cadmfc {
namespace {

struct GdiObject {
    bool isPen = false;
    QColor colour;
    int penStyle = PS_SOLID;
    int penWidth = 1;
};

std::map<HGDIOBJ, std::unique_ptr<GdiObject>>& GdiObjects()
{
    static std::map<HGDIOBJ, std::unique_ptr<GdiObject>> objects;
    return objects;
}

HGDIOBJ AddObject(std::unique_ptr<GdiObject> object)
{
    HGDIOBJ handle = object.get();
    GdiObjects().emplace(handle, std::move(object));
    return handle;
}

GdiObject* FindObject(HGDIOBJ handle)
{
    const auto found = GdiObjects().find(handle);
    return found == GdiObjects().end() ? nullptr : found->second.get();
}

std::set<DeviceContext*>& LiveContexts()
{
    static std::set<DeviceContext*> contexts;
    return contexts;
}

QRect ToQRect(const RECT& rect) { return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top); }

}  // namespace

QColor ToQColor(COLORREF colour) { return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

bool BrushColour(HBRUSH brush, QColor& colour)
{
    GdiObject* object = FindObject(brush);
    if (!object || object->isPen) return false;
    colour = object->colour;
    return true;
}

bool PenOf(HPEN pen, QPen& qpen)
{
    GdiObject* object = FindObject(pen);
    if (!object || !object->isPen) return false;
    const Qt::PenStyle style = object->penStyle == PS_DASH  ? Qt::DashLine
                               : object->penStyle == PS_DOT ? Qt::DotLine
                               : object->penStyle == PS_NULL ? Qt::NoPen
                                                             : Qt::SolidLine;
    qpen = QPen(object->colour, object->penWidth, style);
    return true;
}

DeviceContext::DeviceContext(QPainter& painter) : m_painter(painter)
{
    m_dc.m_hDC = reinterpret_cast<HDC>(this);
    LiveContexts().insert(this);
}

DeviceContext::~DeviceContext()
{
    LiveContexts().erase(this);
}

DeviceContext* DeviceContext::FromHandle(HDC dc)
{
    auto* context = reinterpret_cast<DeviceContext*>(dc);
    return LiveContexts().count(context) ? context : nullptr;
}

}  // namespace cadmfc

using cadmfc::DeviceContext;

HBRUSH CreateSolidBrush(COLORREF colour)
{
    auto object = std::make_unique<cadmfc::GdiObject>();
    object->colour = cadmfc::ToQColor(colour);
    return static_cast<HBRUSH>(cadmfc::AddObject(std::move(object)));
}

HPEN CreatePen(int style, int width, COLORREF colour)
{
    auto object = std::make_unique<cadmfc::GdiObject>();
    object->isPen = true;
    object->colour = cadmfc::ToQColor(colour);
    object->penStyle = style;
    object->penWidth = std::max(1, width);
    return static_cast<HPEN>(cadmfc::AddObject(std::move(object)));
}

BOOL DeleteObject(HGDIOBJ object)
{
    return cadmfc::GdiObjects().erase(object) ? TRUE : FALSE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    DeviceContext* context = DeviceContext::FromHandle(dc);
    QColor colour;
    if (!context || !rect || !cadmfc::BrushColour(brush, colour)) return 0;
    context->Painter().fillRect(cadmfc::ToQRect(*rect), colour);
    return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    DeviceContext* context = DeviceContext::FromHandle(dc);
    QColor colour;
    if (!context || !rect || !cadmfc::BrushColour(brush, colour)) return 0;
    // One pixel wide, inside the rectangle, as the platform frames.
    const QRect r = cadmfc::ToQRect(*rect);
    if (r.isEmpty()) return 1;
    QPainter& painter = context->Painter();
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), colour);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colour);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), colour);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), colour);
    return 1;
}

COLORREF SetTextColor(HDC dc, COLORREF colour)
{
    DeviceContext* context = DeviceContext::FromHandle(dc);
    if (!context) return 0;
    const COLORREF before = context->textColour;
    context->textColour = colour;
    return before;
}

COLORREF SetBkColor(HDC dc, COLORREF colour)
{
    DeviceContext* context = DeviceContext::FromHandle(dc);
    if (!context) return 0;
    const COLORREF before = context->backColour;
    context->backColour = colour;
    return before;
}

int SetBkMode(HDC dc, int mode)
{
    DeviceContext* context = DeviceContext::FromHandle(dc);
    if (!context) return 0;
    const int before = context->backMode;
    context->backMode = mode;
    return before;
}

COLORREF GetSysColor(int index)
{
    cadmfc::EnsureGuiApplication();
    const QPalette palette = QApplication::palette();
    QColor colour;
    switch (index) {
    case COLOR_WINDOW: colour = palette.color(QPalette::Base); break;
    case COLOR_WINDOWTEXT: colour = palette.color(QPalette::Text); break;
    case COLOR_HIGHLIGHT: colour = palette.color(QPalette::Highlight); break;
    case COLOR_HIGHLIGHTTEXT: colour = palette.color(QPalette::HighlightedText); break;
    case COLOR_BTNFACE: colour = palette.color(QPalette::Button); break;
    case COLOR_BTNSHADOW: colour = palette.color(QPalette::Dark); break;
    case COLOR_GRAYTEXT: colour = palette.color(QPalette::Disabled, QPalette::Text); break;
    case COLOR_BTNTEXT: colour = palette.color(QPalette::ButtonText); break;
    case COLOR_BTNHIGHLIGHT: colour = palette.color(QPalette::Light); break;
    case COLOR_HOTLIGHT: colour = palette.color(QPalette::Link); break;
    default: colour = palette.color(QPalette::Window); break;
    }
    return RGB(colour.red(), colour.green(), colour.blue());
}

// ---- CGdiObject, CBrush, CPen ----------------------------------------------------------------

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject) return FALSE;
    const BOOL deleted = ::DeleteObject(m_hObject);
    m_hObject = nullptr;
    return deleted;
}

BOOL CBrush::CreateSolidBrush(COLORREF colour)
{
    DeleteObject();
    m_hObject = ::CreateSolidBrush(colour);
    return m_hObject ? TRUE : FALSE;
}

BOOL CPen::CreatePen(int style, int width, COLORREF colour)
{
    DeleteObject();
    m_hObject = ::CreatePen(style, width, colour);
    return m_hObject ? TRUE : FALSE;
}

// ---- CDC -------------------------------------------------------------------------------------

CDC* CDC::FromHandle(HDC dc)
{
    DeviceContext* context = DeviceContext::FromHandle(dc);
    return context ? &context->Dc() : nullptr;
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF colour)
{
    DeviceContext* context = DeviceContext::FromHandle(m_hDC);
    if (!context || !rect) return;
    context->Painter().fillRect(cadmfc::ToQRect(*rect), cadmfc::ToQColor(colour));
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour)
{
    const RECT rect{x, y, x + cx, y + cy};
    FillSolidRect(&rect, colour);
}

void CDC::FillRect(LPCRECT rect, CBrush* brush)
{
    if (brush) ::FillRect(m_hDC, rect, *brush);
}

void CDC::FrameRect(LPCRECT rect, CBrush* brush)
{
    if (brush) ::FrameRect(m_hDC, rect, *brush);
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight)
{
    if (!rect) return;
    const int w = rect->right - rect->left;
    const int h = rect->bottom - rect->top;
    FillSolidRect(rect->left, rect->top, w - 1, 1, topLeft);
    FillSolidRect(rect->left, rect->top, 1, h - 1, topLeft);
    FillSolidRect(rect->right - 1, rect->top, 1, h, bottomRight);
    FillSolidRect(rect->left, rect->bottom - 1, w, 1, bottomRight);
}

BOOL CDC::Rectangle(LPCRECT rect)
{
    DeviceContext* context = DeviceContext::FromHandle(m_hDC);
    if (!context || !rect) return FALSE;
    QPainter& painter = context->Painter();
    QPen pen(Qt::black);
    if (context->pen) cadmfc::PenOf(*context->pen, pen);
    QColor fill(Qt::white);
    if (context->brush) cadmfc::BrushColour(*context->brush, fill);
    painter.save();
    painter.setPen(pen);
    painter.setBrush(fill);
    painter.drawRect(QRect(rect->left, rect->top, rect->right - rect->left - 1, rect->bottom - rect->top - 1));
    painter.restore();
    return TRUE;
}

CPoint CDC::MoveTo(int x, int y)
{
    DeviceContext* context = DeviceContext::FromHandle(m_hDC);
    if (!context) return CPoint();
    const CPoint before = context->position;
    context->position = CPoint(x, y);
    return before;
}

BOOL CDC::LineTo(int x, int y)
{
    DeviceContext* context = DeviceContext::FromHandle(m_hDC);
    if (!context) return FALSE;
    QPen pen(Qt::black);
    if (context->pen) cadmfc::PenOf(*context->pen, pen);
    context->Painter().save();
    context->Painter().setPen(pen);
    context->Painter().drawLine(context->position.x, context->position.y, x, y);
    context->Painter().restore();
    context->position = CPoint(x, y);
    return TRUE;
}

CPen* CDC::SelectObject(CPen* pen)
{
    DeviceContext* context = DeviceContext::FromHandle(m_hDC);
    if (!context) return nullptr;
    CPen* before = context->pen;
    context->pen = pen;
    return before;
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    DeviceContext* context = DeviceContext::FromHandle(m_hDC);
    if (!context) return nullptr;
    CBrush* before = context->brush;
    context->brush = brush;
    return before;
}

COLORREF CDC::SetTextColor(COLORREF colour) { return ::SetTextColor(m_hDC, colour); }
COLORREF CDC::SetBkColor(COLORREF colour) { return ::SetBkColor(m_hDC, colour); }
int CDC::SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }

BOOL CDC::TextOut(int x, int y, const CString& text)
{
    DeviceContext* context = DeviceContext::FromHandle(m_hDC);
    if (!context) return FALSE;
    QPainter& painter = context->Painter();
    const QString qtext = cadmfc::ToQString(text.GetString());
    const QFontMetrics metrics = painter.fontMetrics();
    if (context->backMode == OPAQUE) {
        painter.fillRect(QRect(x, y, metrics.horizontalAdvance(qtext), metrics.height()), cadmfc::ToQColor(context->backColour));
    }
    painter.save();
    painter.setPen(cadmfc::ToQColor(context->textColour));
    painter.drawText(x, y + metrics.ascent(), qtext);
    painter.restore();
    return TRUE;
}

int CDC::DrawText(const CString& text, LPRECT rect, UINT format)
{
    DeviceContext* context = DeviceContext::FromHandle(m_hDC);
    if (!context || !rect) return 0;
    QPainter& painter = context->Painter();
    int flags = (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : (format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    if (format & DT_WORDBREAK) flags |= Qt::TextWordWrap;
    if (!(format & DT_NOPREFIX)) flags |= Qt::TextShowMnemonic;
    const QRect area(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    const QString qtext = cadmfc::ToQString(text.GetString());
    const QRect needed = painter.fontMetrics().boundingRect(area, flags, qtext);
    if (format & DT_CALCRECT) {
        rect->right = rect->left + needed.width();
        rect->bottom = rect->top + needed.height();
        return needed.height();
    }
    painter.save();
    painter.setPen(cadmfc::ToQColor(context->textColour));
    painter.drawText(area, flags, qtext);
    painter.restore();
    return needed.height();
}

CSize CDC::GetTextExtent(const CString& text) const
{
    DeviceContext* context = DeviceContext::FromHandle(m_hDC);
    if (!context) return CSize();
    const QFontMetrics metrics = context->Painter().fontMetrics();
    return CSize(metrics.horizontalAdvance(cadmfc::ToQString(text.GetString())), metrics.height());
}
