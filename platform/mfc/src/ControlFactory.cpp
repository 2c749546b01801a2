/*
 * Turns the description of a Windows control into a Qt widget registered under a window handle.
 * CreateControl is the way in: it checks the class name, maps class and style to a WindowKind,
 * builds the matching widget under the parent's widget and adds a record to the WindowRegistry.
 * The kind then steers the later steps, from the wrapper object to the sizing and the Qt signals
 * that become notifications. Geometry and text are set before the signals are connected, and
 * visibility comes after that.
 */
#include "ControlFactory.h"

#include "ControlWidgets.h"
#include "WindowEvents.h"
#include "WindowText.h"
#include "afxcmn.h"
#include "afxctrls.h"
#include "afxresource.h"

#include <QBuffer>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace cadmfc {
namespace {

// The type bits of a style form a number, not separate flags, so they are masked and compared as a
// whole. BS_AUTOCHECKBOX is 3, for instance, which contains the bit of BS_DEFPUSHBUTTON (1), so a
// plain bit test would take the check box for a default button.
WindowKind KindOf(const QString& className, DWORD style)
{
    if (className.compare(QLatin1String("Button"), Qt::CaseInsensitive) == 0) {
        switch (style & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE: return WindowKind::CheckBox;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return WindowKind::RadioButton;
        case BS_GROUPBOX: return WindowKind::GroupBox;
        case BS_OWNERDRAW: return WindowKind::OwnerDrawButton;
        // BS_DEFPUSHBUTTON lands here too; BuildWidget and CreateControl look at the style again
        // to tell it from a plain button.
        default: return WindowKind::PushButton;
        }
    }
    if (className.compare(QLatin1String("Static"), Qt::CaseInsensitive) == 0) {
        switch (style & SS_TYPEMASK) {
        case SS_ICON: return WindowKind::Icon;
        case SS_BITMAP: return WindowKind::Picture;
        case SS_BLACKRECT:
        case SS_GRAYRECT:
        case SS_WHITERECT:
        case SS_BLACKFRAME:
        case SS_GRAYFRAME:
        case SS_WHITEFRAME:
        case SS_ETCHEDHORZ:
        case SS_ETCHEDVERT:
        case SS_ETCHEDFRAME: return WindowKind::Line;
        default: return WindowKind::Static;
        }
    }
    if (className.compare(QLatin1String("Edit"), Qt::CaseInsensitive) == 0) return WindowKind::Edit;
    if (className.compare(QLatin1String("ListBox"), Qt::CaseInsensitive) == 0) return WindowKind::ListBox;
    // No name is tested here because CreateControl has already turned away what IsControlClass
    // does not accept, which leaves SysListView32. A class added there without a branch here would
    // become a list view.
    return WindowKind::ListView;
}

// Makes the wrapper for a control whose creator passed no CWnd. Text, icon, picture and line kinds
// share CStatic through the default branch, since they are styles of one platform class.
std::unique_ptr<CWnd> OwnObjectFor(WindowKind kind)
{
    switch (kind) {
    case WindowKind::PushButton:
    case WindowKind::CheckBox:
    case WindowKind::RadioButton:
    case WindowKind::GroupBox:
    case WindowKind::OwnerDrawButton: return std::make_unique<CButton>();
    case WindowKind::Edit: return std::make_unique<CEdit>();
    case WindowKind::ListBox: return std::make_unique<CListBox>();
    case WindowKind::ListView: return std::make_unique<CListCtrl>();
    default: return std::make_unique<CStatic>();
    }
}

Qt::FocusPolicy FocusFor(DWORD style)
{
    // Tab reaches only tab stops; a click still focuses an edit box or a button that is not one.
    return (style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus;
}

QPixmap BitmapOf(HINSTANCE module, int id)
{
    const AFX_RC_IMAGE* image = FindImage(module, static_cast<UINT>(id), AFX_RC_IMAGE::kBitmap);
    // A missing resource gives a null pixmap, and so does data that cannot be decoded.
    // CreateControl tests for null before it fits the control to the image.
    if (!image) return {};
    QPixmap pixmap;
    pixmap.loadFromData(image->bytes, static_cast<uint>(image->size), "BMP");
    return pixmap;
}

// The icon's image with the most colours at the icon's full size.
QPixmap IconOf(HINSTANCE module, int id)
{
    const AFX_RC_IMAGE* image = FindImage(module, static_cast<UINT>(id), AFX_RC_IMAGE::kIcon);
    if (!image) return {};
    // The buffer reads from these bytes and the reader from the buffer, so all three have to stay
    // alive, in this order, until the last read.
    QByteArray bytes(reinterpret_cast<const char*>(image->bytes), static_cast<qsizetype>(image->size));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "ICO");
    QImage best;
    // A reported count of zero still gives one pass, so a single read is tried before giving up.
    // The first image is read without a jump.
    for (int i = 0; i < std::max(1, reader.imageCount()); ++i) {
        if (i > 0 && !reader.jumpToImage(i)) break;
        const QImage candidate = reader.read();
        // An unreadable image is skipped and the search goes on; if none can be read, the result
        // is a null pixmap.
        if (candidate.isNull()) continue;
        const auto area = [](const QImage& im) { return static_cast<long>(im.width()) * im.height(); };
        // Area decides first, whatever the stored order: a 48x48 image (2304) replaces a 32x32 one
        // (1024).
        if (best.isNull() || area(candidate) > area(best) ||
            (area(candidate) == area(best) && candidate.colorCount() > best.colorCount())) {
            best = candidate;
        }
    }
    return QPixmap::fromImage(best);
}

// Translates style bits into widget settings and leaves position, text and visibility to
// CreateControl. The widget is a child of parent, so Qt deletes it with the parent. A kind without
// a case gives nullptr, which makes CreateControl fail before anything is registered.
QWidget* BuildWidget(WindowKind kind, const ControlDescription& description, QWidget* parent)
{
    const DWORD style = description.style;
    switch (kind) {
    case WindowKind::Static: {
        auto* label = new StaticText(parent);
        // Without this, Qt would guess the format and could render text that looks like markup
        // instead of showing it literally.
        label->setTextFormat(Qt::PlainText);
        const DWORD type = style & SS_TYPEMASK;
        Qt::Alignment alignment = type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
        alignment |= (style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
        label->setAlignment(alignment);
        // Other text types, such as SS_SIMPLE and SS_LEFTNOWORDWRAP, stay unwrapped.
        label->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
        // Lets the label receive mouse moves while no button is held.
        label->setMouseTracking(true);
        if (style & SS_SUNKEN) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        return label;
    }
    case WindowKind::Picture:
    case WindowKind::Icon: {
        auto* label = new QLabel(parent);
        const QPixmap pixmap = kind == WindowKind::Picture ? BitmapOf(description.module, description.textOrdinal) : IconOf(description.module, description.textOrdinal);
        label->setPixmap(pixmap);
        // With SS_REALSIZECONTROL a bitmap is stretched to the control; without it CreateControl
        // resizes the control to the bitmap instead.
        label->setScaledContents((style & SS_REALSIZECONTROL) != 0);
        label->setAlignment((style & SS_CENTERIMAGE) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
        label->setMouseTracking(true);
        return label;
    }
    case WindowKind::Line: {
        auto* frame = new QFrame(parent);
        switch (style & SS_TYPEMASK) {
        case SS_ETCHEDHORZ: frame->setFrameStyle(QFrame::HLine | QFrame::Sunken); break;
        case SS_ETCHEDVERT: frame->setFrameStyle(QFrame::VLine | QFrame::Sunken); break;
        case SS_ETCHEDFRAME: frame->setFrameStyle(QFrame::Box | QFrame::Sunken); break;
        default: frame->setFrameStyle(QFrame::Box | QFrame::Plain); break;
        }
        return frame;
    }
    case WindowKind::PushButton: {
        auto* button = new QPushButton(parent);
        // Enter on a focused button presses it, as on the platform.
        button->setAutoDefault(true);
        button->setDefault((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        button->setFocusPolicy(FocusFor(style));
        return button;
    }
    case WindowKind::CheckBox: {
        const DWORD type = style & BS_TYPEMASK;
        // On the platform the AUTO styles change their own check state, while the others leave
        // that to the parent. The flag tells the widget which behaviour was asked for.
        auto* box = new CheckBoxWidget(parent, type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE);
        box->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        box->setFocusPolicy(FocusFor(style));
        return box;
    }
    case WindowKind::RadioButton: {
        auto* radio = new QRadioButton(parent);
        // Qt unchecks the other auto-exclusive radio buttons under the same parent; a plain
        // BS_RADIOBUTTON stays out of that.
        radio->setAutoExclusive((style & BS_TYPEMASK) == BS_AUTORADIOBUTTON);
        radio->setFocusPolicy(FocusFor(style));
        return radio;
    }
    case WindowKind::GroupBox: {
        auto* box = new QGroupBox(parent);
        box->setFocusPolicy(Qt::NoFocus);
        // Drawn behind its controls and deaf to the mouse, like the platform's.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        return box;
    }
    case WindowKind::OwnerDrawButton: {
        auto* button = new OwnerDrawButton(parent);
        button->setFocusPolicy(FocusFor(style));
        return button;
    }
    case WindowKind::Edit: {
        const bool framed = (style & WS_BORDER) || (description.exStyle & WS_EX_CLIENTEDGE);
        if (style & ES_MULTILINE) {
            auto* area = new QPlainTextEdit(parent);
            area->setReadOnly(style & ES_READONLY);
            area->setFrameStyle(framed ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
            area->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
            area->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
            // Either horizontal style means that long lines run on sideways; only without both
            // does the text wrap at the widget's width.
            area->setLineWrapMode((style & (WS_HSCROLL | ES_AUTOHSCROLL)) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
            // Tab moves on to the next control instead of inserting a tab character.
            area->setTabChangesFocus(true);
            area->setFocusPolicy(FocusFor(style));
            return area;
        }
        auto* line = new QLineEdit(parent);
        line->setReadOnly(style & ES_READONLY);
        line->setFrame(framed);
        line->setEchoMode((style & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
        // ES_CENTER is 1 and ES_RIGHT is 2. With both set the value is 3, which matches neither
        // test and falls back to left.
        const DWORD align = style & (ES_CENTER | ES_RIGHT);
        line->setAlignment((align == ES_CENTER ? Qt::AlignHCenter : align == ES_RIGHT ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        line->setFocusPolicy(FocusFor(style));
        return line;
    }
    case WindowKind::ListBox: {
        auto* list = new QListWidget(parent);
        // The order settles combined styles: LBS_NOSEL wins over the rest, and LBS_EXTENDEDSEL
        // wins over LBS_MULTIPLESEL.
        list->setSelectionMode((style & LBS_NOSEL)         ? QAbstractItemView::NoSelection
                               : (style & LBS_EXTENDEDSEL) ? QAbstractItemView::ExtendedSelection
                               : (style & LBS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                           : QAbstractItemView::SingleSelection);
        list->setSortingEnabled(style & LBS_SORT);
        list->setFrameStyle((style & WS_BORDER) ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
        // LBS_DISABLENOSCROLL keeps the bar in view even when everything fits, but counts only
        // together with WS_VSCROLL.
        list->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? ((style & LBS_DISABLENOSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded)
                                                              : Qt::ScrollBarAlwaysOff);
        // Qt may then measure one item and reuse its size, so the items must be equally large.
        list->setUniformItemSizes(true);
        list->setFocusPolicy(FocusFor(style));
        return list;
    }
    case WindowKind::ListView: {
        auto* view = new ListViewWidget(parent);
        view->setColumnCount(0);
        view->setHeaderHidden(style & LVS_NOCOLUMNHEADER);
        view->header()->setStretchLastSection(false);
        view->header()->setSectionsClickable(!(style & LVS_NOSORTHEADER));
        view->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // From here on the tree is made to behave like a flat table: no branch markers, no
        // expanding, and selection by whole rows.
        view->setRootIsDecorated(false);
        view->setItemsExpandable(false);
        view->setUniformRowHeights(true);
        view->setAllColumnsShowFocus(true);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setFrameStyle((style & WS_BORDER) || (description.exStyle & WS_EX_CLIENTEDGE) ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
        view->setFocusPolicy(FocusFor(style));
        return view;
    }
    default:
        return nullptr;
    }
}

// The lambdas capture the handle, not the record, and look the record up when a signal arrives, so
// a record that is gone by then is simply ignored. The connections end when the widget is
// destroyed.
void WireNotifications(WindowKind kind, QWidget* widget, HWND handle)
{
    switch (kind) {
    case WindowKind::PushButton:
    case WindowKind::CheckBox:
    case WindowKind::RadioButton:
    case WindowKind::OwnerDrawButton:
        // The cast is unchecked, so BuildWidget must keep returning a QAbstractButton for these
        // four kinds. The clicked signal is not emitted by setChecked, so setting a check mark
        // from code sends no BN_CLICKED.
        QObject::connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::clicked, [handle] { NotifyParent(handle, BN_CLICKED); });
        break;
    case WindowKind::Edit:
        if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            // textChanged also fires when code sets the text, not just when the user types.
            QObject::connect(line, &QLineEdit::textChanged, [handle] { NotifyParent(handle, EN_CHANGE); });
        } else if (auto* area = qobject_cast<QPlainTextEdit*>(widget)) {
            QObject::connect(area, &QPlainTextEdit::textChanged, [handle] { NotifyParent(handle, EN_CHANGE); });
        }
        break;
    case WindowKind::ListBox: {
        auto* list = static_cast<QListWidget*>(widget);
        QObject::connect(list, &QListWidget::currentRowChanged, [handle] {
            WindowRecord* record = RecordOf(handle);
            // The style is read from the record at signal time, so a change to LBS_NOTIFY after
            // creation takes effect.
            if (record && (record->style & LBS_NOTIFY)) NotifyParent(handle, LBN_SELCHANGE);
        });
        QObject::connect(list, &QListWidget::itemDoubleClicked, [handle] {
            WindowRecord* record = RecordOf(handle);
            if (record && (record->style & LBS_NOTIFY)) NotifyParent(handle, LBN_DBLCLK);
        });
        QObject::connect(list, &QListWidget::itemChanged, [handle] {
            WindowRecord* record = RecordOf(handle);
            if (record && record->checkList) NotifyParent(handle, CLBN_CHKCHANGE);
        });
        break;
    }
    default:
        break;
    }
}

}  // namespace

// Gatekeeper for CreateControl; matching ignores case, as it does in KindOf, and the two lists of
// names must agree.
bool IsControlClass(const QString& className)
{
    for (const char* name : {"Button", "Static", "Edit", "ListBox", "SysListView32"}) {
        if (className.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

// Returns nullptr if the parent has no record or widget, or if the class is not accepted. A given
// object stays the caller's; otherwise a wrapper is made here and handed to the record.
HWND CreateControl(const ControlDescription& description, HWND parent, CWnd* object)
{
    WindowRecord* parentRecord = RecordOf(parent);
    if (!parentRecord || !parentRecord->widget || !IsControlClass(description.className)) return nullptr;
    const WindowKind kind = KindOf(description.className, description.style);
    QWidget* widget = BuildWidget(kind, description, parentRecord->widget);
    if (!widget) return nullptr;

    std::unique_ptr<CWnd> own = object ? nullptr : OwnObjectFor(kind);
    // The raw pointer is taken before own is moved into the record. It remains valid because the
    // move passes on ownership and leaves the object where it is.
    CWnd* target = object ? object : own.get();
    WindowRecord& record = WindowRegistry::Instance().Add(kind, widget, widget, target, parent);
    record.ownObject = std::move(own);
    record.id = description.id;
    record.style = description.style;
    record.exStyle = description.exStyle;
    record.resourceModule = description.module;
    const HWND handle = record.handle;

    QRect rect = description.rect;
    // Only the size changes, the top left corner stays: a 20x20 icon control with a 32x32 image
    // becomes 32x32. Icons are fitted even with SS_REALSIZECONTROL, and a null image leaves the
    // described size.
    if (kind == WindowKind::Icon || (kind == WindowKind::Picture && !(description.style & SS_REALSIZECONTROL))) {
        // The platform sizes a picture to its image unless told to keep the control's size.
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->pixmap().isNull()) {
            rect.setSize(label->pixmap().size());
        }
    }
    // A sunken line has a dark and a light edge and needs two pixels, so a height of 1 becomes 2
    // while 5 stays 5. The next line does the same for the width of vertical lines.
    if (kind == WindowKind::Line && (description.style & SS_TYPEMASK) == SS_ETCHEDHORZ) rect.setHeight(std::max(rect.height(), 2));
    if (kind == WindowKind::Line && (description.style & SS_TYPEMASK) == SS_ETCHEDVERT) rect.setWidth(std::max(rect.width(), 2));
    widget->setGeometry(rect);
    widget->setEnabled(!(description.style & WS_DISABLED));
    if (kind == WindowKind::Static || kind == WindowKind::Picture || kind == WindowKind::Icon || kind == WindowKind::Line) {
        widget->setFocusPolicy(Qt::NoFocus);
    }
    {
        QuietScope quiet(handle);
        // Runs before WireNotifications, so the initial text cannot reach the parent as EN_CHANGE
        // through those connections.
        ApplyText(record, description.text);
    }
    // If several buttons carry the style, the one created last sets the id.
    if (kind == WindowKind::PushButton && (description.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) parentRecord->defaultId = description.id;
    WireNotifications(kind, widget, handle);
    WindowEvents::Watch(widget);
    // The call matters for hidden controls too: Qt shows a child along with its parent unless it
    // was hidden explicitly.
    widget->setVisible(description.style & WS_VISIBLE);
    // Called last so that an override finds the handle, text and geometry in place. It is skipped
    // for wrappers made here.
    if (object) object->PreSubclassWindow();
    return handle;
}

}  // namespace cadmfc
