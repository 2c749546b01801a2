// Device contexts, brushes, pens and fonts. Their handles are keys into a table the framework
// owns, so deleting one twice, or drawing with one already deleted, is caught.
#include "DeviceContext.h"

#include "QtText.h"
#include "afxqt.h"
#include "standin_os.h"

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cstring>

#include <map>
#include <memory>
#include <set>

namespace cadmfc {
namespace {

// One record serves all three kinds, and kind tells which fields count. The defaults describe a
// solid brush, so a maker of pens or fonts must set kind.
struct GdiObject {
    enum Kind { kBrush, kPen, kFont };
    Kind kind = kBrush;
    QColor colour;
    bool hollow = false;  // the null brush
    bool stock = false;   // never deleted
    int penStyle = PS_SOLID;
    int penWidth = 1;
    QFont font;
};

// The table owns its objects: erasing an entry destroys the object. It is built on first use, so
// it is ready whenever the first handle is made.
std::map<HGDIOBJ, std::unique_ptr<GdiObject>>& GdiObjects()
{
    static std::map<HGDIOBJ, std::unique_ptr<GdiObject>> objects;
    return objects;
}

HGDIOBJ AddObject(std::unique_ptr<GdiObject> object)
{
    // The handle is the object's address, and it has to be read before the move below empties the
    // pointer.
    HGDIOBJ handle = object.get();
    GdiObjects().emplace(handle, std::move(object));
    return handle;
}

// The handle serves only as a search key and is not dereferenced, so an unknown or null handle
// simply gives null.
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

// A RECT excludes its right and bottom edges, so plain differences give the size: {2, 3, 10, 8}
// becomes 8 wide and 5 high, with 9 as the last column.
QRect ToQRect(const RECT& rect) { return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top); }

}  // namespace

QColor ToQColor(COLORREF colour) { return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

// False means there is nothing to fill with: an unknown handle, another kind of object, or the
// hollow brush. The colour is then left as the caller had it.
bool BrushColour(HBRUSH brush, QColor& colour)
{
    GdiObject* object = FindObject(brush);
    if (!object || object->kind != GdiObject::kBrush || object->hollow) return false;
    colour = object->colour;
    return true;
}

// Gives out a copy, so the caller's font stays usable after the handle is deleted.
bool FontOf(HFONT font, QFont& qfont)
{
    GdiObject* object = FindObject(font);
    if (!object || object->kind != GdiObject::kFont) return false;
    qfont = object->font;
    return true;
}

HFONT NewFontHandle(const QFont& font)
{
    auto object = std::make_unique<GdiObject>();
    object->kind = GdiObject::kFont;
    object->font = font;
    return static_cast<HFONT>(AddObject(std::move(object)));
}

// Styles other than dash, dot and null are drawn solid. On failure qpen is untouched, which lets
// LineTo and Rectangle set a black pen beforehand and keep it.
bool PenOf(HPEN pen, QPen& qpen)
{
    GdiObject* object = FindObject(pen);
    if (!object || object->kind != GdiObject::kPen) return false;
    const Qt::PenStyle style = object->penStyle == PS_DASH  ? Qt::DashLine
                               : object->penStyle == PS_DOT ? Qt::DotLine
                               : object->penStyle == PS_NULL ? Qt::NoPen
                                                             : Qt::SolidLine;
    qpen = QPen(object->colour, object->penWidth, style);
    return true;
}

// The context's own address becomes its HDC, and the live set is what makes that handle valid. The
// painter's font is kept from the start so that SelectFont can go back to it.
DeviceContext::DeviceContext(QPainter& painter) : m_painter(painter), m_ownFont(painter.font())
{
    m_dc.m_hDC = reinterpret_cast<HDC>(this);
    LiveContexts().insert(this);
}

// From here on the handle resolves to null, so code that kept it past the paint gets a refusal
// instead of a dangling pointer.
DeviceContext::~DeviceContext()
{
    LiveContexts().erase(this);
}

DeviceContext* DeviceContext::FromHandle(HDC dc)
{
    // The cast only makes a key for the lookup; the pointer is not followed unless the set holds
    // it.
    auto* context = reinterpret_cast<DeviceContext*>(dc);
    return LiveContexts().count(context) ? context : nullptr;
}

// Returns the font selected before, or null if there was none. Null, or a font whose handle is
// gone, brings back the painter's original font. So the usual pair works: selecting A returns
// null, and selecting that null afterwards undoes A.
CFont* SelectFont(DeviceContext& context, CFont* font)
{
    CFont* before = context.font;
    QFont qfont;
    if (font && FontOf(*font, qfont)) {
        context.font = font;
        context.Painter().setFont(qfont);
    } else {
        context.font = nullptr;
        context.Painter().setFont(context.m_ownFont);
    }
    return before;
}

namespace {

// A painter on a pixel of its own with the widget's font and resolution.
struct MeasuringContext {
    explicit MeasuringContext(const QWidget& widget) : image(1, 1, QImage::Format_RGB32)
    {
        image.setDevicePixelRatio(widget.devicePixelRatioF());
        // Dots per inch become dots per metre: 96 / 0.0254 is about 3779.5, rounded to 3780. This
        // is set before the painter is made, so a font sized in points measures as it would on the
        // widget.
        image.setDotsPerMeterX(qRound(widget.logicalDpiX() / 0.0254));
        image.setDotsPerMeterY(qRound(widget.logicalDpiY() / 0.0254));
        painter = std::make_unique<QPainter>(&image);
        painter->setFont(widget.font());
        context = std::make_unique<DeviceContext>(*painter);
    }
    // The order of these members matters: they are destroyed in reverse, so the context goes
    // first, then its painter, and last the image, which must not go while a painter is active on
    // it.
    QImage image;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<DeviceContext> context;
};

// Holds pointers, not the contexts themselves, so a CDC already handed out keeps its address when
// the vector grows.
std::vector<std::unique_ptr<MeasuringContext>>& MeasuringContexts()
{
    static std::vector<std::unique_ptr<MeasuringContext>> contexts;
    return contexts;
}

}  // namespace

// The list keeps ownership. The returned CDC is valid until CloseMeasuringContext is called with
// it.
CDC* OpenMeasuringContext(const QWidget& widget)
{
    MeasuringContexts().push_back(std::make_unique<MeasuringContext>(widget));
    return &MeasuringContexts().back()->context->Dc();
}

// Finds the entry by the address of its CDC and destroys it. False means that the CDC did not come
// from OpenMeasuringContext, or was closed before.
bool CloseMeasuringContext(CDC* dc)
{
    auto& contexts = MeasuringContexts();
    const auto found = std::find_if(contexts.begin(), contexts.end(), [dc](const auto& c) { return &c->context->Dc() == dc; });
    if (found == contexts.end()) return false;
    contexts.erase(found);
    return true;
}

}  // namespace cadmfc

using cadmfc::DeviceContext;

HBRUSH CreateSolidBrush(COLORREF colour)
{
    // The kind is not set because a new object is a brush by default.
    auto object = std::make_unique<cadmfc::GdiObject>();
    object->colour = cadmfc::ToQColor(colour);
    return static_cast<HBRUSH>(cadmfc::AddObject(std::move(object)));
}

HPEN CreatePen(int style, int width, COLORREF colour)
{
    auto object = std::make_unique<cadmfc::GdiObject>();
    object->kind = cadmfc::GdiObject::kPen;
    object->colour = cadmfc::ToQColor(colour);
    object->penStyle = style;
    // Widths of 0 or less are raised to one pixel, since Qt takes 0 as a cosmetic pen that ignores
    // scaling.
    object->penWidth = std::max(1, width);
    return static_cast<HPEN>(cadmfc::AddObject(std::move(object)));
}

// Erasing the table entry frees the object, so a second call with the same handle finds nothing
// and returns FALSE.
BOOL DeleteObject(HGDIOBJ object)
{
    cadmfc::GdiObject* found = cadmfc::FindObject(object);
    if (!found) return FALSE;
    if (found->stock) return TRUE;  // as the platform has it: deleting a stock object does nothing
    cadmfc::GdiObjects().erase(object);
    return TRUE;
}

namespace {

// Starts from the application's font, so an empty face name, a height of 0 or a weight of 0 keeps
// the application's value. The italic, underline and strikeout flags are always taken from the
// description.
QFont FontFrom(const LOGFONT& description)
{
    cadmfc::EnsureGuiApplication();
    QFont font = QApplication::font();
    // The length is bounded because a face name may fill the whole array without a terminator.
    const QString face = cadmfc::ToQString(std::basic_string<TCHAR>(description.lfFaceName, _tcsnlen(description.lfFaceName, LF_FACESIZE)));
    if (!face.isEmpty()) font.setFamily(face);
    // The sign is dropped, so heights of -12 and 12 both give a font of 12 pixels.
    if (description.lfHeight != 0) font.setPixelSize(std::abs(static_cast<int>(description.lfHeight)));
    // Both sides use the same scale, where 400 is normal and 700 bold; the clamp keeps the value
    // within the range Qt accepts.
    if (description.lfWeight > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(description.lfWeight, 1, 1000)));
    font.setItalic(description.lfItalic != 0);
    font.setUnderline(description.lfUnderline != 0);
    font.setStrikeOut(description.lfStrikeOut != 0);
    return font;
}

LOGFONT DescriptionOf(const QFont& font)
{
    LOGFONT description{};
    // QFontInfo gives a pixel size even for a font set in points. A 16 pixel font is described as
    // -16, negative for character height, and FontFrom turns that back into 16.
    description.lfHeight = -QFontInfo(font).pixelSize();
    description.lfWeight = font.weight();
    description.lfItalic = font.italic() ? 1 : 0;
    description.lfUnderline = font.underline() ? 1 : 0;
    description.lfStrikeOut = font.strikeOut() ? 1 : 0;
    description.lfCharSet = DEFAULT_CHARSET;
    cadtext::CopyToBuffer(cadmfc::FromQString(font.family()), description.lfFaceName, LF_FACESIZE);
    return description;
}

}  // namespace

HFONT CreateFontIndirect(const LOGFONT* font)
{
    return font ? cadmfc::NewFontHandle(FontFrom(*font)) : nullptr;
}

// Answers for fonts only. A null buffer asks for the size needed, and a buffer too small gets 0
// with nothing written.
int GetObject(HGDIOBJ object, int size, void* buffer)
{
    QFont font;
    if (!cadmfc::FontOf(static_cast<HFONT>(object), font)) return 0;
    if (!buffer) return static_cast<int>(sizeof(LOGFONT));
    if (size < static_cast<int>(sizeof(LOGFONT))) return 0;
    const LOGFONT description = DescriptionOf(font);
    std::memcpy(buffer, &description, sizeof description);
    return static_cast<int>(sizeof description);
}

// Each stock object is made on first request and then remembered, so the same index gives the same
// handle every time. The stock mark makes DeleteObject leave it in the table, which keeps the
// remembered handle valid.
HGDIOBJ GetStockObject(int object)
{
    static std::map<int, HGDIOBJ> stock;
    const auto found = stock.find(object);
    if (found != stock.end()) return found->second;
    auto made = std::make_unique<cadmfc::GdiObject>();
    made->stock = true;
    switch (object) {
    case WHITE_BRUSH: made->colour = Qt::white; break;
    case LTGRAY_BRUSH: made->colour = QColor(192, 192, 192); break;
    case GRAY_BRUSH: made->colour = QColor(128, 128, 128); break;
    case DKGRAY_BRUSH: made->colour = QColor(64, 64, 64); break;
    case BLACK_BRUSH: made->colour = Qt::black; break;
    case NULL_BRUSH: made->hollow = true; break;
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT:
        // The font is read from QApplication, so the application has to exist first. It is copied
        // once, and a later change of the application's font does not reach it.
        cadmfc::EnsureGuiApplication();
        made->kind = cadmfc::GdiObject::kFont;
        made->font = QApplication::font();
        break;
    // An unknown index leaves before anything is stored, and the half-made object is freed on
    // return.
    default: return nullptr;
    }
    const HGDIOBJ handle = cadmfc::AddObject(std::move(made));
    stock.emplace(object, handle);
    return handle;
}

// Returns 1 when it has painted. A dead context, a null rectangle or a brush without colour, the
// hollow one included, gives 0 and paints nothing.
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
    // Without this, a rectangle 0 wide and 5 high would still get a column of 5 pixels from the
    // left strip.
    if (r.isEmpty()) return 1;
    QPainter& painter = context->Painter();
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), colour);
    // QRect's bottom and right are the last row and column inside it: for {0, 0, 10, 5} the strips
    // lie at row 4 and column 9.
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colour);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), colour);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), colour);
    return 1;
}

// Only stores the colour. TextOut and DrawText apply it when they draw, and StaticText reads it
// back to learn what colour the parent chose.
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

// TextOut looks at this mode to decide whether to fill the area behind its text.
int SetBkMode(HDC dc, int mode)
{
    DeviceContext* context = DeviceContext::FromHandle(dc);
    if (!context) return 0;
    const int before = context->backMode;
    context->backMode = mode;
    return before;
}

// The palette is read on every call, so the answer follows a change of the application's colours.
// An index not listed gets the window background.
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
    // The handle is forgotten whatever the global call returned, so a repeated call ends at the
    // test above.
    m_hObject = nullptr;
    return deleted;
}

// Refuses to replace a handle already held, because the old one would then be lost without being
// deleted. Use Detach or DeleteObject first.
BOOL CGdiObject::Attach(HGDIOBJ object)
{
    if (m_hObject || !object) return FALSE;
    m_hObject = object;
    return TRUE;
}

// Gives up the handle without deleting it; that duty passes to the caller.
HGDIOBJ CGdiObject::Detach()
{
    const HGDIOBJ object = m_hObject;
    m_hObject = nullptr;
    return object;
}

BOOL CFont::CreateFontIndirect(const LOGFONT* font)
{
    // The old font goes before the new one is made, so after a failure, such as a null
    // description, the object holds no font at all.
    DeleteObject();
    m_hObject = ::CreateFontIndirect(font);
    return m_hObject ? TRUE : FALSE;
}

int CFont::GetLogFont(LOGFONT* font) const
{
    return m_hObject && font ? ::GetObject(m_hObject, static_cast<int>(sizeof(LOGFONT)), font) : 0;
}

CFont* CFont::FromHandle(HFONT font)
{
    if (!font) return nullptr;
    // Objects that do not own their fonts: kept for the life of the program, never destroyed.
    static auto* views = new std::map<HFONT, CFont*>;
    // The lookup inserts a null entry for a new handle, and the reference lets it be filled in
    // place. Repeated calls with one handle therefore return the same CFont.
    CFont*& view = (*views)[font];
    if (!view) {
        view = new CFont;
        view->Attach(font);
    }
    return view;
}

BOOL CBrush::CreateSolidBrush(COLORREF colour)
{
    // Deleting first lets one object be used for several brushes in turn without leaving the
    // earlier ones in the table.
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
    // This CDC is a part of the live context, so the pointer must not be kept after that context
    // ends.
    return context ? &context->Dc() : nullptr;
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF colour)
{
    DeviceContext* context = DeviceContext::FromHandle(m_hDC);
    if (!context || !rect) return;
    context->Painter().fillRect(cadmfc::ToQRect(*rect), cadmfc::ToQColor(colour));
}

// Turns a size into edges for the overload above: x 5 with cx 10 gives left 5 and right 15, and
// columns 5 to 14 are filled.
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

// The two colours meet without a gap. For {0, 0, 10, 6} the top strip covers columns 0 to 8 and
// the left strip rows 0 to 4; column 9 and row 5 are then painted at full length. The top right
// and bottom left corners thus take the bottomRight colour.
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
    // Black outline and white fill apply when nothing is selected, or when the selected handle no
    // longer resolves.
    QPen pen(Qt::black);
    if (context->pen) cadmfc::PenOf(*context->pen, pen);
    QColor fill(Qt::white);
    if (context->brush) cadmfc::BrushColour(*context->brush, fill);
    // Saved and restored around the drawing, so the painter's own pen and brush are the same for
    // whoever paints next.
    painter.save();
    painter.setPen(pen);
    painter.setBrush(fill);
    // Qt draws a one pixel outline one pixel beyond the given width and height, hence the minus
    // one: {0, 0, 10, 5} covers columns 0 to 9 and rows 0 to 4.
    painter.drawRect(QRect(rect->left, rect->top, rect->right - rect->left - 1, rect->bottom - rect->top - 1));
    painter.restore();
    return TRUE;
}

// The position is kept in the context, not in the CDC, and LineTo starts from it.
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
    // The end becomes the next start, so after one MoveTo a chain of LineTo calls draws a
    // connected line.
    context->position = CPoint(x, y);
    return TRUE;
}

// Only the pointer is kept, and the pen is looked up when something is drawn. The CPen must
// therefore live for as long as it is selected. Null goes back to the default black pen.
CPen* CDC::SelectObject(CPen* pen)
{
    DeviceContext* context = DeviceContext::FromHandle(m_hDC);
    if (!context) return nullptr;
    CPen* before = context->pen;
    context->pen = pen;
    return before;
}

// Unlike pens and brushes, a font is applied to the painter at once, because measuring reads the
// painter's metrics.
CFont* CDC::SelectObject(CFont* font)
{
    DeviceContext* context = DeviceContext::FromHandle(m_hDC);
    return context ? cadmfc::SelectFont(*context, font) : nullptr;
}

// As with a pen, the object is consulted only on drawing, so it must outlive its selection.
// Rectangle is what uses it.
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
    // The fill covers the text's advance width and the full line height, and comes first so that
    // the text lies on top.
    if (context->backMode == OPAQUE) {
        painter.fillRect(QRect(x, y, metrics.horizontalAdvance(qtext), metrics.height()), cadmfc::ToQColor(context->backColour));
    }
    painter.save();
    painter.setPen(cadmfc::ToQColor(context->textColour));
    // The caller gives the top of the text while Qt wants the baseline: y 20 with an ascent of 12
    // draws at 32.
    painter.drawText(x, y + metrics.ascent(), qtext);
    painter.restore();
    return TRUE;
}

// Measures first in every case and returns the height of the laid-out text, whether or not it
// draws.
int CDC::DrawText(const CString& text, LPRECT rect, UINT format)
{
    DeviceContext* context = DeviceContext::FromHandle(m_hDC);
    if (!context || !rect) return 0;
    QPainter& painter = context->Painter();
    // Left and top have no test of their own, as they are the result when no other alignment bit
    // is set. Centre wins over right, and vertical centre over bottom.
    int flags = (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : (format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    if (format & DT_WORDBREAK) flags |= Qt::TextWordWrap;
    // By default an ampersand marks the shortcut letter, so &File shows File with the F
    // underlined; DT_NOPREFIX shows the ampersand itself.
    if (!(format & DT_NOPREFIX)) flags |= Qt::TextShowMnemonic;
    const QRect area(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    const QString qtext = cadmfc::ToQString(text.GetString());
    const QRect needed = painter.fontMetrics().boundingRect(area, flags, qtext);
    // Only the right and bottom edges move and nothing is drawn: with left at 10 and text 40 wide,
    // right becomes 50. With word wrapping the width passed in is the one the text was wrapped to.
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
    // These metrics belong to the painter's current font, so select the font before measuring.
    // This also works on a CDC from OpenMeasuringContext, outside any paint.
    const QFontMetrics metrics = context->Painter().fontMetrics();
    return CSize(metrics.horizontalAdvance(cadmfc::ToQString(text.GetString())), metrics.height());
}
