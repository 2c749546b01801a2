/*
 * Puts the MFC window class on top of Qt widgets. A handle leads to a WindowRecord, which holds
 * the widgets, style, id, parent, children and the CWnd that answers for the window; members look
 * it up by m_hWnd and give an empty answer if it is gone. CreateEx registers the record, then
 * sends WM_CREATE, and shows a generic window only after that has succeeded. A message entering
 * WindowProc goes to the message map, with commands and notifications offered to the child control
 * first, and what stays unhandled ends in DefWindowProc. DestroyWindow sends WM_DESTROY down the
 * tree, forgets the handles and leaves the widgets to Qt's loop. Handlers may destroy the window,
 * so records are looked up again after messages.
 */
#include "afxwnd.h"

#include "ControlFactory.h"
#include "DeviceContext.h"
#include "QtText.h"
#include "ScreenUpdate.h"
#include "WindowCreation.h"
#include "WindowEvents.h"
#include "WindowRecord.h"
#include "WindowText.h"
#include "afxdd_.h"
#include "afxqt.h"
#include "afxresource.h"
#include "standin_os.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <set>

using cadmfc::RecordOf;
using cadmfc::WindowKind;
using cadmfc::WindowRecord;

namespace cadmfc {

// Tells a registered window that it has been created, with a CREATESTRUCT filled from its record,
// so id, style and geometry must be set before. Returns false if the window does not outlive the
// message.
bool SendCreate(HWND window, LPCTSTR className, LPCTSTR windowName, LPVOID param)
{
    WindowRecord* record = RecordOf(window);
    if (!record || !record->outer) return false;
    const QRect geometry = record->outer->geometry();
    CREATESTRUCT create{};
    create.lpCreateParams = param;
    // As on the platform, the menu field carries the control id.
    create.hMenu = reinterpret_cast<HMENU>(static_cast<UINT_PTR>(record->id));
    create.hwndParent = record->parent;
    create.x = geometry.x();
    create.y = geometry.y();
    create.cx = geometry.width();
    create.cy = geometry.height();
    create.style = static_cast<LONG>(record->style);
    create.lpszName = windowName;
    create.lpszClass = className;
    create.dwExStyle = record->exStyle;
    if (Deliver(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        // A handler vetoes creation by answering -1. It may have destroyed the window as well,
        // hence the new lookup before the object is asked to do so.
        if (WindowRecord* failed = RecordOf(window); failed && failed->object) failed->object->DestroyWindow();
        return false;
    }
    // A handler can also destroy the window and still answer normally; only a record that still
    // exists counts as success.
    return RecordOf(window) != nullptr;
}

std::set<QString>& RegisteredClasses()
{
    // A static inside the function is built on first use, so registration works even from the
    // initialisation of other static objects.
    static std::set<QString> classes;
    return classes;
}

bool IsWindowClassRegistered(const QString& className)
{
    // Names beginning with "Afx" pass without registration, which covers the default class name in
    // CreateEx.
    return className.startsWith(QLatin1String("Afx")) || RegisteredClasses().count(className) > 0;
}

// Without a parent the main window owns the pop-up. The answer is the top-level widget around the
// owner, not the owner itself, so a pop-up created from a child control belongs to the whole
// window.
QWidget* OwnerWidgetFor(CWnd* parent)
{
    if (!parent) parent = AfxGetMainWnd();
    WindowRecord* record = parent ? RecordOf(parent->m_hWnd) : nullptr;
    return record && record->outer ? record->outer->window() : nullptr;
}

}  // namespace cadmfc

LPCTSTR AfxRegisterWndClass(UINT classStyle, HCURSOR, HBRUSH, HICON)
{
    // One name per class style, kept for the life of the process as the platform keeps it.
    static std::set<std::basic_string<TCHAR>> names;
    // The style is written in hex, so style 0x2a gives "Afx:2a" and equal styles share one name.
    std::basic_string<TCHAR> name = _T("Afx:");
    CString suffix;
    suffix.Format(_T("%x"), classStyle);
    name += suffix.GetString();
    cadmfc::RegisteredClasses().insert(cadmfc::ToQString(name));
    // Elements of a std::set do not move and none is erased here, so the returned pointer stays
    // good. For a name already present, insert gives the existing element, and the caller gets the
    // same pointer as before.
    return names.insert(name).first->c_str();
}

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // Derived parts are already destroyed at this point, so overrides in a derived class no longer
    // take part. A class that needs them during destruction has to call DestroyWindow from its own
    // destructor, as CToolTipCtrl does.
    if (m_hWnd) CWnd::DestroyWindow();
}

CWnd* CWnd::FromHandle(HWND window)
{
    // Gives the object currently attached to the window, or null for a handle without a record. No
    // temporary object is made.
    WindowRecord* record = RecordOf(window);
    return record ? record->object : nullptr;
}

CWnd* CWnd::FromHandlePermanent(HWND window)
{
    // Since FromHandle never makes temporary objects, the two lookups are the same.
    return FromHandle(window);
}

// Attaches this object to an existing window, so that messages for it arrive here. Fails when the
// window does not exist or this object already has one.
BOOL CWnd::SubclassWindow(HWND window)
{
    WindowRecord* record = RecordOf(window);
    if (!record || m_hWnd) return FALSE;
    // Only the framework's own object steps back; two objects of the program cannot share a window.
    if (record->object && record->object != record->ownObject.get()) return FALSE;
    // Only the object pointer changes. The framework's own object stays in ownObject, ready for
    // UnsubclassWindow to put back.
    record->object = this;
    m_hWnd = window;
    // Called after the attachment, so an override can already use the handle.
    PreSubclassWindow();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    CWnd* control = parent ? parent->GetDlgItem(static_cast<int>(id)) : nullptr;
    return control ? SubclassWindow(control->m_hWnd) : FALSE;
}

// Detaches without destroying: the window lives on under the framework's own object and its handle
// is returned. Null means that this object was not the one attached.
HWND CWnd::UnsubclassWindow()
{
    WindowRecord* record = RecordOf(m_hWnd);
    const HWND window = m_hWnd;
    if (!record || record->object != this) return nullptr;
    record->object = record->ownObject.get();
    m_hWnd = nullptr;
    return window;
}

BOOL CWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id, void*)
{
    // WS_CHILD is always added, so this form needs a parent with a live widget, or a control
    // class.
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, nullptr);
}

// Takes one of two routes. A control class is described and built by CreateControl; any other
// registered class becomes a plain QWidget with its own record. Both then send WM_CREATE, and
// FALSE also covers a window that was refused or destroyed while that ran.
BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                    UINT id, LPVOID param)
{
    // One object stands for at most one window at a time.
    if (m_hWnd) return FALSE;
    // Qt needs its application object before the first widget is built.
    cadmfc::EnsureGuiApplication();
    const QString cls = className ? cadmfc::ToQString(className) : QStringLiteral("AfxWnd");
    const HWND parentHandle = parent ? parent->m_hWnd : nullptr;
    // RECT gives edges while QRect takes a size, hence the differences: left 10 and right 210 make
    // a width of 200.
    const QRect geometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    if (cadmfc::IsControlClass(cls)) {
        cadmfc::ControlDescription description;
        description.className = cls;
        description.text = windowName ? windowName : _T("");
        description.id = static_cast<int>(id);
        description.style = style;
        description.exStyle = exStyle;
        description.rect = geometry;
        description.module = AfxGetResourceHandle();
        const HWND control = cadmfc::CreateControl(description, parentHandle, this);
        // SendCreate runs only if a control was made; a null handle fails at once.
        return control && cadmfc::SendCreate(control, className, windowName, param);
    }
    if (!cadmfc::IsWindowClassRegistered(cls)) return FALSE;
    const bool child = (style & WS_CHILD) != 0;
    WindowRecord* parentRecord = RecordOf(parentHandle);
    // A child is laid out inside its parent's widget, so there must be one.
    if (child && (!parentRecord || !parentRecord->widget)) return FALSE;
    // A message-only window and an unowned pop-up have no parent widget; an owned pop-up stays
    // with its owner's window.
    QWidget* parentWidget = child ? parentRecord->widget.data() : parentHandle == HWND_MESSAGE ? nullptr : cadmfc::OwnerWidgetFor(parent);
    // With the Window flag a widget that has a parent is still a top-level window, owned by that
    // parent; without it, it is embedded.
    auto* widget = new QWidget(parentWidget, child ? Qt::Widget : Qt::Window);
    // WS_CAPTION is made of two bits, border and dialog frame, so the whole mask has to match. A
    // pop-up with only WS_BORDER gets no title bar.
    if (!child && (style & WS_CAPTION) != WS_CAPTION) widget->setWindowFlag(Qt::FramelessWindowHint);
    // The same widget is passed twice because a generic window has no separate frame: outer and
    // widget are one.
    WindowRecord& record = cadmfc::WindowRegistry::Instance().Add(WindowKind::Generic, widget, widget, this,
                                                                  parentHandle == HWND_MESSAGE ? nullptr : parentHandle);
    // Set before WM_CREATE, since SendCreate copies these fields from the record into the
    // CREATESTRUCT.
    record.id = static_cast<int>(id);
    record.style = style;
    record.exStyle = exStyle;
    cadmfc::ApplyText(record, windowName ? windowName : _T(""));
    widget->setGeometry(geometry);
    // Without tracking, Qt reports mouse moves only while a button is held.
    widget->setMouseTracking(true);
    cadmfc::WindowEvents::Watch(widget);
    // Copied because the reference to the record must not be used once WM_CREATE has run: the
    // handler may have destroyed the window.
    const HWND handle = record.handle;
    if (!cadmfc::SendCreate(handle, className, windowName, param)) return FALSE;
    // Showing waits for WM_CREATE to succeed, so a refused window never appears.
    if (WindowRecord* created = RecordOf(handle); created && (style & WS_VISIBLE) && parentHandle != HWND_MESSAGE) {
        created->outer->show();
    }
    // Showing can run handlers as well, so the window is checked once more before success is
    // reported.
    return RecordOf(handle) != nullptr;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, LPVOID param)
{
    // The other overload takes edges, so the size is added to the origin: x 10 and width 200 give
    // right 210.
    const RECT rect{x, y, x + width, y + height};
    // HWND_MESSAGE is a marker and no real window, so it is not looked up.
    CWnd* parentObject = parent == HWND_MESSAGE ? nullptr : FromHandle(parent);
    if (parent == HWND_MESSAGE) {
        // A message-only window: registered under no parent, never shown.
        return CreateEx(exStyle, className, windowName, style & ~WS_VISIBLE, rect, nullptr,
                        static_cast<UINT>(reinterpret_cast<UINT_PTR>(idOrMenu)), param);
    }
    // The platform passes a child's id in the menu parameter; it is cast back to a number here.
    return CreateEx(exStyle, className, windowName, style, rect, parentObject,
                    static_cast<UINT>(reinterpret_cast<UINT_PTR>(idOrMenu)), param);
}

namespace {

// Walks the tree from the top: a window hears WM_DESTROY first, then its children, each with its
// own subtree.
void SendDestroy(HWND window)
{
    cadmfc::Deliver(window, WM_DESTROY, 0, 0);
    // The handler may have destroyed the window itself; then no children are left to tell.
    WindowRecord* record = RecordOf(window);
    if (!record) return;
    // A copy, because a handler may destroy a child and change the list during the loop.
    const std::vector<HWND> children = record->children;
    for (HWND child : children) SendDestroy(child);
}

}  // namespace

// Returns FALSE only when there was no window to begin with.
BOOL CWnd::DestroyWindow()
{
    const HWND window = m_hWnd;
    if (!RecordOf(window)) return FALSE;
    // The window hears WM_DESTROY before its children, as on the platform.
    SendDestroy(window);
    WindowRecord* record = RecordOf(window);
    // A WM_DESTROY handler has already finished the destruction, which still counts as success.
    if (!record) return TRUE;
    // Taken before Forget, which ends the record. A QPointer turns null by itself if Qt deletes
    // the widget meanwhile.
    const QPointer<QWidget> outer = record->outer;
    // The handles die now; the widgets go when Qt is back in its loop, since the caller may be
    // inside one of their own event handlers.
    cadmfc::WindowRegistry::Instance().Forget(window);
    // Hidden at once, so the window is gone for the user although its deletion waits for the event
    // loop.
    if (outer) {
        cadmfc::InvalidateBeneath(outer);
        outer->hide();
        outer->deleteLater();
    }
    return TRUE;
}

// ---- Text and state ---------------------------------------------------------------------------

void CWnd::SetWindowText(LPCTSTR text)
{
    // A null text clears the title or content.
    if (WindowRecord* record = RecordOf(m_hWnd)) cadmfc::ApplyText(*record, text ? text : _T(""));
}

int CWnd::GetWindowText(LPTSTR buffer, int bufferSize) const
{
    if (!buffer || bufferSize <= 0) return 0;
    WindowRecord* record = RecordOf(m_hWnd);
    if (!record) {
        // Terminates the buffer even when the window is gone, so the caller never reads old
        // contents.
        buffer[0] = 0;
        return 0;
    }
    return static_cast<int>(cadtext::CopyToBuffer(cadmfc::ReadText(*record), buffer, static_cast<size_t>(bufferSize)));
}

void CWnd::GetWindowText(CString& text) const
{
    WindowRecord* record = RecordOf(m_hWnd);
    text = record ? CString(cadmfc::ReadText(*record)) : CString();
}

int CWnd::GetWindowTextLength() const
{
    WindowRecord* record = RecordOf(m_hWnd);
    // Counted in TCHARs, so in the UTF-8 build a character outside ASCII counts more than once.
    return record ? static_cast<int>(cadmfc::ReadText(*record).size()) : 0;
}

// Answers whether the window was visible before, so the state is read before the command acts.
// Commands without a case of their own simply show the window.
BOOL CWnd::ShowWindow(int command)
{
    WindowRecord* record = RecordOf(m_hWnd);
    if (!record || !record->outer) return FALSE;
    QWidget* outer = record->outer;
    const BOOL wasVisible = outer->isVisible() ? TRUE : FALSE;
    switch (command) {
    case SW_HIDE:
        // Asked for while the widget is still on show, before hiding changes that.
        cadmfc::InvalidateBeneath(outer);
        outer->hide();
        break;
    case SW_SHOWMAXIMIZED: outer->showMaximized(); break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE: outer->showMinimized(); break;
    case SW_RESTORE: outer->showNormal(); break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
        outer->setAttribute(Qt::WA_ShowWithoutActivating, true);
        outer->show();
        break;
    default: outer->show(); break;
    }
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const
{
    WindowRecord* record = RecordOf(m_hWnd);
    // In Qt a widget is visible only when its ancestors are shown too, so a child of a hidden
    // window answers FALSE.
    return record && record->outer && record->outer->isVisible() ? TRUE : FALSE;
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    WindowRecord* record = RecordOf(m_hWnd);
    if (!record || !record->outer) return FALSE;
    // The platform answers whether the window was disabled before.
    const BOOL wasDisabled = record->outer->isEnabled() ? FALSE : TRUE;
    record->outer->setEnabled(enable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    WindowRecord* record = RecordOf(m_hWnd);
    return record && record->outer && record->outer->isEnabled() ? TRUE : FALSE;
}

DWORD CWnd::GetStyle() const
{
    WindowRecord* record = RecordOf(m_hWnd);
    if (!record) return 0;
    // The stored bits for visible and disabled may be out of date, since ShowWindow and
    // EnableWindow change the widget and not the record. They are removed and worked out again
    // from the widget.
    DWORD style = record->style & ~static_cast<DWORD>(WS_VISIBLE | WS_DISABLED);
    // isHidden looks at the widget's own state, so a shown child inside a hidden parent still has
    // WS_VISIBLE, although IsWindowVisible says no.
    if (record->outer && !record->outer->isHidden()) style |= WS_VISIBLE;
    if (record->outer && !record->outer->isEnabled()) style |= WS_DISABLED;
    return style;
}

DWORD CWnd::GetExStyle() const
{
    WindowRecord* record = RecordOf(m_hWnd);
    return record ? record->exStyle : 0;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT)
{
    WindowRecord* record = RecordOf(m_hWnd);
    if (!record) return FALSE;
    const DWORD before = record->style;
    // Bits are removed before others are added, so a bit named in both ends up set. From 0x5,
    // removing 0x4 and adding 0x2 gives 0x3.
    record->style = (before & ~remove) | add;
    // Of the style bits only WS_DISABLED is passed on to the widget here; the others change the
    // record alone.
    if ((remove | add) & WS_DISABLED) EnableWindow(!(record->style & WS_DISABLED));
    return before != record->style ? TRUE : FALSE;
}

int CWnd::GetDlgCtrlID() const
{
    WindowRecord* record = RecordOf(m_hWnd);
    return record ? record->id : 0;
}

// Returns the former id, or 0 if there is no window.
int CWnd::SetDlgCtrlID(int id)
{
    WindowRecord* record = RecordOf(m_hWnd);
    if (!record) return 0;
    const int before = record->id;
    record->id = id;
    return before;
}

// ---- Children ---------------------------------------------------------------------------------

CWnd* CWnd::GetDlgItem(int id) const
{
    WindowRecord* record = RecordOf(m_hWnd);
    if (!record) return nullptr;
    // Looks at direct children only, in the order of the list; if several share an id, the first
    // one wins.
    for (HWND child : record->children) {
        WindowRecord* control = RecordOf(child);
        if (control && control->id == id) return control->object;
    }
    return nullptr;
}

void CWnd::SetDlgItemText(int id, LPCTSTR text)
{
    if (CWnd* control = GetDlgItem(id)) control->SetWindowText(text);
}

int CWnd::GetDlgItemText(int id, CString& text) const
{
    CWnd* control = GetDlgItem(id);
    // Emptied before the control is checked, so a missing control leaves an empty text and not the
    // caller's old one.
    text.Empty();
    if (!control) return 0;
    control->GetWindowText(text);
    return text.GetLength();
}

UINT CWnd::IsDlgButtonChecked(int id) const
{
    CWnd* control = GetDlgItem(id);
    // The state is asked for by message, so a control class can answer in its own way;
    // DefWindowProc covers check boxes and radio buttons. A missing control counts as unchecked.
    return control ? static_cast<UINT>(control->SendMessage(BM_GETCHECK)) : 0;
}

void CWnd::CheckDlgButton(int id, UINT check)
{
    if (CWnd* control = GetDlgItem(id)) control->SendMessage(BM_SETCHECK, check);
}

CWnd* CWnd::GetParent() const
{
    WindowRecord* record = RecordOf(m_hWnd);
    return record ? FromHandle(record->parent) : nullptr;
}

CWnd* CWnd::GetWindow(UINT command) const
{
    WindowRecord* record = RecordOf(m_hWnd);
    if (!record) return nullptr;
    if (command == GW_CHILD) return record->children.empty() ? nullptr : FromHandle(record->children.front());
    // Owner and parent share one field in the record, so for a child GW_OWNER gives the parent.
    if (command == GW_OWNER) return FromHandle(record->parent);
    // Sibling commands work on the parent's list of children, so a window without a parent gets
    // null for them.
    WindowRecord* parent = RecordOf(record->parent);
    if (!parent) return nullptr;
    const std::vector<HWND>& siblings = parent->children;
    // This window's own place in the list; the next and previous cases test for the ends before
    // they step, so there is no wrap-around.
    const auto at = std::find(siblings.begin(), siblings.end(), m_hWnd);
    switch (command) {
    case GW_HWNDFIRST: return FromHandle(siblings.front());
    case GW_HWNDLAST: return FromHandle(siblings.back());
    case GW_HWNDNEXT: return at == siblings.end() || at + 1 == siblings.end() ? nullptr : FromHandle(*(at + 1));
    case GW_HWNDPREV: return at == siblings.begin() || at == siblings.end() ? nullptr : FromHandle(*(at - 1));
    default: return nullptr;
    }
}

CWnd* CWnd::GetTopLevelParent() const
{
    const CWnd* window = this;
    // Follows the parent field to the top. An owned pop-up has its owner there, so the climb goes
    // on through the owner; a window without a parent returns itself.
    for (CWnd* up = GetParent(); up; up = up->GetParent()) window = up;
    return const_cast<CWnd*>(window);
}

// Collects the children that can take the focus now, those with the tab-stop style whose widgets
// are shown and enabled, and steps through them with wrap-around.
CWnd* CWnd::GetNextDlgTabItem(CWnd* control, BOOL previous) const
{
    WindowRecord* record = RecordOf(m_hWnd);
    if (!record) return nullptr;
    std::vector<HWND> stops;
    for (HWND child : record->children) {
        WindowRecord* c = RecordOf(child);
        if (c && (c->style & WS_TABSTOP) && c->outer && !c->outer->isHidden() && c->outer->isEnabled()) stops.push_back(child);
    }
    if (stops.empty()) return nullptr;
    const auto at = std::find(stops.begin(), stops.end(), control ? control->m_hWnd : nullptr);
    // A null control, or one that is no tab stop, starts at the matching end: the first stop going
    // forward, the last going back.
    if (at == stops.end()) return FromHandle(previous ? stops.back() : stops.front());
    const size_t index = static_cast<size_t>(at - stops.begin());
    // The size is added before subtracting because size_t cannot go below zero. With three stops,
    // back from index 0 gives (0 + 3 - 1) % 3 = 2, and forward from 2 gives 0.
    const size_t next = previous ? (index + stops.size() - 1) % stops.size() : (index + 1) % stops.size();
    return FromHandle(stops[next]);
}

// ---- Geometry ---------------------------------------------------------------------------------

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    WindowRecord* record = RecordOf(m_hWnd);
    if (!record || !record->outer) return;
    // Negative sizes become zero. The position is relative to the parent for a child and on the
    // screen for a top-level window.
    record->outer->setGeometry(x, y, std::max(0, width), std::max(0, height));
    if (repaint) record->outer->update();
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint)
{
    if (rect) MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

// Each part is applied unless its flag leaves it out. Hiding comes after showing, so if both flags
// are set the window ends up hidden.
BOOL CWnd::SetWindowPos(const CWnd*, int x, int y, int cx, int cy, UINT flags)
{
    WindowRecord* record = RecordOf(m_hWnd);
    if (!record || !record->outer) return FALSE;
    QWidget* outer = record->outer;
    if (!(flags & SWP_NOMOVE)) outer->move(x, y);
    if (!(flags & SWP_NOSIZE)) outer->resize(std::max(0, cx), std::max(0, cy));
    if (flags & SWP_SHOWWINDOW) outer->show();
    if (flags & SWP_HIDEWINDOW) outer->hide();
    return TRUE;
}

void CWnd::GetClientRect(LPRECT rect) const
{
    if (!rect) return;
    WindowRecord* record = RecordOf(m_hWnd);
    *rect = RECT{0, 0, 0, 0};
    // Measured on the inner widget, while GetWindowRect uses the outer one, so the two sizes can
    // differ for a control with a frame. Without a window the rectangle stays empty.
    if (record && record->widget) *rect = RECT{0, 0, record->widget->width(), record->widget->height()};
}

// Right and bottom are computed from the size, because QRect::right() is the last pixel inside
// while RECT wants the edge behind it: left 10 and width 100 give 110, not 109. Without a window
// the rectangle is all zeros.
void CWnd::GetWindowRect(LPRECT rect) const
{
    if (!rect) return;
    WindowRecord* record = RecordOf(m_hWnd);
    *rect = RECT{0, 0, 0, 0};
    if (!record || !record->outer) return;
    QWidget* outer = record->outer;
    // In screen coordinates: a window's frame, a child's rectangle.
    const QRect frame = outer->isWindow() ? outer->frameGeometry() : QRect(outer->mapToGlobal(QPoint(0, 0)), outer->size());
    *rect = RECT{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
}

void CWnd::ClientToScreen(LPPOINT point) const
{
    WindowRecord* record = RecordOf(m_hWnd);
    // Without a window the point is left as it was.
    if (!point || !record || !record->widget) return;
    const QPoint global = record->widget->mapToGlobal(QPoint(point->x, point->y));
    *point = POINT{global.x(), global.y()};
}

void CWnd::ClientToScreen(LPRECT rect) const
{
    if (!rect) return;
    POINT topLeft{rect->left, rect->top};
    POINT bottomRight{rect->right, rect->bottom};
    // Both corners go through the point overload, so the size is kept and a missing window leaves
    // the rectangle unchanged.
    ClientToScreen(&topLeft);
    ClientToScreen(&bottomRight);
    *rect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void CWnd::ScreenToClient(LPPOINT point) const
{
    WindowRecord* record = RecordOf(m_hWnd);
    if (!point || !record || !record->widget) return;
    const QPoint local = record->widget->mapFromGlobal(QPoint(point->x, point->y));
    *point = POINT{local.x(), local.y()};
}

void CWnd::ScreenToClient(LPRECT rect) const
{
    if (!rect) return;
    POINT topLeft{rect->left, rect->top};
    POINT bottomRight{rect->right, rect->bottom};
    ScreenToClient(&topLeft);
    ScreenToClient(&bottomRight);
    *rect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    WindowRecord* record = RecordOf(m_hWnd);
    if (!record || !record->outer) return;
    QWidget* outer = record->outer;
    if (!outer->isWindow()) {
        QWidget* parent = outer->parentWidget();
        // A child's position is relative to its parent, so half the spare room is enough: a width
        // of 100 in 400 gives x 150.
        if (parent) outer->move((parent->width() - outer->width()) / 2, (parent->height() - outer->height()) / 2);
        return;
    }
    // The given owner comes before the parent. An owner that is not visible is passed over, and
    // the free area of the screen is used.
    CWnd* owner = alternateOwner ? alternateOwner : GetParent();
    WindowRecord* ownerRecord = owner ? RecordOf(owner->m_hWnd) : nullptr;
    QRect area;
    if (ownerRecord && ownerRecord->outer && ownerRecord->outer->isVisible()) {
        area = ownerRecord->outer->isWindow() ? ownerRecord->outer->frameGeometry()
                                               : QRect(ownerRecord->outer->mapToGlobal(QPoint(0, 0)), ownerRecord->outer->size());
    } else if (QScreen* screen = outer->screen() ? outer->screen() : QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    // Qt's move places the frame of a top-level window, so the frame's size is what has to be
    // centred.
    const QSize size = outer->frameGeometry().size();
    // QRect's centre is rounded down to a pixel: an area from 0 with width 1000 has its centre at
    // 499, and a frame 200 wide lands at 399.
    outer->move(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2);
}

// ---- Painting and focus -----------------------------------------------------------------------

void CWnd::Invalidate(BOOL)
{
    // Only asks Qt for a repaint; the painting happens later from the event loop, unless
    // UpdateWindow forces it.
    if (WindowRecord* record = RecordOf(m_hWnd); record && record->widget) record->widget->update();
}

void CWnd::InvalidateRect(LPCRECT rect, BOOL)
{
    WindowRecord* record = RecordOf(m_hWnd);
    if (!record || !record->widget) return;
    // A null rectangle means the whole window.
    if (!rect) {
        record->widget->update();
        return;
    }
    record->widget->update(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
}

void CWnd::UpdateWindow()
{
    // As on the platform, the window paints before the call returns, past the message queue.
    if (WindowRecord* record = RecordOf(m_hWnd); record && record->widget) cadmfc::PaintNow(record->widget);
}

BOOL CWnd::RedrawWindow(LPCRECT rect, void*, UINT flags)
{
    WindowRecord* record = RecordOf(m_hWnd);
    if (!record || !record->widget) return FALSE;
    // Marking comes before painting, so that RDW_UPDATENOW already covers the area named in this
    // call.
    if (flags & (RDW_INVALIDATE | RDW_ERASE)) InvalidateRect(rect, TRUE);
    if (flags & RDW_UPDATENOW) UpdateWindow();
    return TRUE;
}

CWnd* CWnd::SetFocus()
{
    // Read before the change, since the caller gets the window that had the focus.
    CWnd* before = GetFocus();
    if (WindowRecord* record = RecordOf(m_hWnd); record && record->widget) record->widget->setFocus(Qt::OtherFocusReason);
    return before;
}

CWnd* CWnd::GetFocus()
{
    QWidget* focus = QApplication::instance() ? QApplication::focusWidget() : nullptr;
    // Qt may report no focus widget for the application although the active window still remembers
    // one of its own.
    if (!focus && QApplication::instance() && QApplication::activeWindow()) focus = QApplication::activeWindow()->focusWidget();
    // The focus can sit on an inner widget that has no handle, such as the line edit of a combo
    // box, so the search climbs to the nearest widget that has one.
    for (QWidget* widget = focus; widget; widget = widget->parentWidget()) {
        if (HWND handle = cadmfc::HandleOf(widget)) return FromHandle(handle);
    }
    return nullptr;
}

CWnd* CWnd::GetActiveWindow()
{
    if (!QApplication::instance()) return nullptr;
    // An open modal dialog comes before the window Qt calls active.
    QWidget* active = QApplication::activeModalWidget();
    if (!active) active = QApplication::activeWindow();
    return active ? FromHandle(cadmfc::HandleOf(active)) : nullptr;
}

// ---- Fonts ------------------------------------------------------------------------------------

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    // Goes out as a message, so a control class can handle the font itself; DefWindowProc does the
    // default work. The redraw flag travels in the low word of lParam.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? static_cast<HFONT>(*font) : nullptr), MAKELPARAM(redraw, 0));
}

CFont* CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<HFONT>(const_cast<CWnd*>(this)->SendMessage(WM_GETFONT)));
}

CDC* CWnd::GetDC()
{
    WindowRecord* record = RecordOf(m_hWnd);
    // The context is for measuring text, not for drawing to the screen. Pair it with ReleaseDC,
    // which closes it.
    return record && record->widget ? cadmfc::OpenMeasuringContext(*record->widget) : nullptr;
}

int CWnd::ReleaseDC(CDC* dc)
{
    return cadmfc::CloseMeasuringContext(dc) ? 1 : 0;
}

// ---- Timers -----------------------------------------------------------------------------------

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC callback)
{
    WindowRecord* record = RecordOf(m_hWnd);
    if (!record) return 0;
    // Finds the entry for this id or makes an empty one, so setting a known id again reuses its
    // QTimer and connection.
    cadmfc::WindowTimer& entry = record->timers[id];
    if (!entry.timer) {
        entry.timer = std::make_unique<QTimer>();
        const HWND window = m_hWnd;
        // The handler captures the handle and id, not the record or this, and looks both up when
        // the timer fires. A destroyed window or a removed timer is then simply not found.
        QObject::connect(entry.timer.get(), &QTimer::timeout, [window, id] {
            WindowRecord* owner = RecordOf(window);
            if (!owner) return;
            const auto found = owner->timers.find(id);
            if (found == owner->timers.end()) return;
            // The callback is read at each tick, so a later SetTimer can exchange it without a new
            // connection. With a callback, no WM_TIMER is sent.
            if (TIMERPROC proc = found->second.callback) {
                proc(window, WM_TIMER, id, static_cast<DWORD>(QDateTime::currentMSecsSinceEpoch()));
                return;
            }
            cadmfc::Deliver(window, WM_TIMER, id, 0);
        });
    }
    entry.callback = callback;
    // The platform's shortest period is 10 milliseconds; setting a timer again restarts it.
    entry.timer->start(static_cast<int>(std::max<UINT>(elapse, 10)));
    // Zero is the answer for failure, so a timer with id 0 reports 1.
    return id ? id : 1;
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    WindowRecord* record = RecordOf(m_hWnd);
    // Erasing the entry destroys its QTimer, which stops it. FALSE means no timer had this id.
    return record && record->timers.erase(id) ? TRUE : FALSE;
}

// ---- Messages ---------------------------------------------------------------------------------

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return cadmfc::Deliver(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* record = RecordOf(m_hWnd);
    if (!record || !record->widget) return FALSE;
    // The handle is captured in place of this, so the CWnd object may be gone by the time the
    // message runs.
    const HWND window = m_hWnd;
    // Queued on the widget, so Qt drops the call if the widget is deleted first. Since the message
    // runs after this function has returned, whatever wParam or lParam points to must live until
    // then.
    QMetaObject::invokeMethod(
        record->widget.data(), [window, message, wParam, lParam] { cadmfc::Deliver(window, message, wParam, lParam); },
        Qt::QueuedConnection);
    return TRUE;
}

int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type)
{
    // Without a caption the application's name is shown.
    return ::MessageBox(m_hWnd, text, caption ? caption : AfxGetAppName(), type);
}

BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    if (!RecordOf(m_hWnd)) return FALSE;
    // One exchange object carries the direction and the outcome: DoDataExchange moves the values,
    // and Failed then decides the answer.
    CDataExchange exchange(this, saveAndValidate);
    DoDataExchange(&exchange);
    return exchange.Failed() ? FALSE : TRUE;
}

// ---- Dispatch ---------------------------------------------------------------------------------

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Starts at zero, which is also the answer to a handled WM_COMMAND, as OnCommand is given no
    // place for a result.
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    return result;
}

// TRUE means handled. Only commands and notifications carry a code and an id; other messages are
// looked up by number alone.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case WM_COMMAND:
        return OnCommand(wParam, lParam);
    case WM_NOTIFY:
        return OnNotify(wParam, lParam, result);
    default:
        return DispatchMessageMap(message, 0, 0, wParam, lParam, result);
    }
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const auto control = reinterpret_cast<HWND>(lParam);
    // lParam holds the control's handle, or zero when the command comes from a menu. The control
    // is offered its own notification first, and if it takes it the parent's map is not consulted.
    if (CWnd* child = control ? FromHandlePermanent(control) : nullptr; child && child != this) {
        if (child->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr)) return TRUE;
    }
    // The high word of wParam is the notification code and the low word the id, the two keys of a
    // command entry in the map.
    return DispatchMessageMap(WM_COMMAND, HIWORD(wParam), LOWORD(wParam), wParam, lParam, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header) return FALSE;
    if (CWnd* child = FromHandlePermanent(header->hwndFrom); child && child != this) {
        // Same order as for commands, but here the sender, code and id come from the header, and a
        // result can be handed back.
        if (child->OnChildNotify(WM_NOTIFY, wParam, lParam, result)) return TRUE;
    }
    return DispatchMessageMap(WM_NOTIFY, header->code, static_cast<UINT>(header->idFrom), wParam, lParam, result);
}

// Looks up a message that came back from the parent in the control's own map. The added base keeps
// it apart from the same message sent by the control's own children, and the id is 0 because the
// control is its own subject.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case WM_COMMAND:
        return DispatchMessageMap(WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0, wParam, lParam, result);
    case WM_NOTIFY:
        return DispatchMessageMap(WM_REFLECT_BASE + WM_NOTIFY, reinterpret_cast<const NMHDR*>(lParam)->code, 0, wParam,
                                  lParam, result);
    default:
        return DispatchMessageMap(WM_REFLECT_BASE + message, 0, 0, wParam, lParam, result);
    }
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

// Hooks for derived classes. UpdateData calls the first and SubclassWindow the second, and with
// nothing overridden they change nothing.
void CWnd::DoDataExchange(CDataExchange*) {}
void CWnd::PreSubclassWindow() {}
void CWnd::PostNcDestroy() {}

const MSG* CWnd::GetCurrentMessage()
{
    // Outside message handling a blank message is returned, so callers never have to test for
    // null.
    static const MSG none{};
    const MSG* current = cadmfc::CurrentMessageOrNull();
    return current ? current : &none;
}

// Runs the default processing with the message as it was delivered. A handler that changes its own
// arguments therefore does not change what happens here.
LRESULT CWnd::Default()
{
    const MSG* current = GetCurrentMessage();
    return DefWindowProc(current->message, current->wParam, current->lParam);
}

namespace {

// Feeds the widget a left-button event of the framework's own making, as a sent
// WM_LBUTTONDOWN or WM_LBUTTONUP reaches the control on the platform.
void SynthesiseButton(HWND window, QEvent::Type type, LPARAM lParam)
{
    WindowRecord* record = RecordOf(window);
    if (!record || !record->widget) return;
    QWidget* widget = record->widget;
    const QPointF local(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    // Qt lists the buttons held after the event, so the left button is included for a press and
    // absent for a release.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, local, widget->mapToGlobal(local), Qt::LeftButton, held, Qt::NoModifier);
    record->synthesising = true;
    QApplication::sendEvent(widget, &event);
    // The click may have destroyed the window, so the flag is cleared only on a record that still
    // exists.
    if (WindowRecord* still = RecordOf(window)) still->synthesising = false;
}

}  // namespace

// The end of the line for messages that no handler took, and for handlers that call Default.
// Standard behaviour is mapped to the Qt widget here, and unknown messages answer 0.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* record = RecordOf(m_hWnd);
    if (!record) return 0;
    switch (message) {
    case WM_SETTEXT:
        SetWindowText(reinterpret_cast<LPCTSTR>(lParam));
        return TRUE;
    case WM_GETTEXT:
        return GetWindowText(reinterpret_cast<LPTSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
        return GetWindowTextLength();
    case WM_CLOSE:
        // Closing destroys unless a handler for WM_CLOSE keeps the message from getting here.
        DestroyWindow();
        return 0;
    case WM_DRAWITEM: {
        // Owner-drawn controls draw themselves: the request goes back to the control.
        const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        CWnd* control = draw ? FromHandlePermanent(draw->hwndItem) : nullptr;
        LRESULT result = 0;
        // Only a control other than this window is asked, since a window asking itself would not
        // be passing the request on.
        return control && control != this && control->OnChildNotify(WM_DRAWITEM, wParam, lParam, &result) ? TRUE : FALSE;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        // Input the widget has had already needs nothing more; sent input is fed to it.
        if (!cadmfc::CurrentMessageFromQt()) {
            SynthesiseButton(m_hWnd, message == WM_LBUTTONDOWN ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, lParam);
        }
        return 0;
    case BM_CLICK:
        // click() acts like the user's own click, signals included, and does nothing for widgets
        // that are not buttons.
        if (auto* button = qobject_cast<QAbstractButton*>(record->widget.data())) button->click();
        return 0;
    case BM_GETCHECK:
        if (auto* box = qobject_cast<QCheckBox*>(record->widget.data())) {
            return box->checkState() == Qt::Checked ? BST_CHECKED : box->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE : BST_UNCHECKED;
        }
        if (auto* radio = qobject_cast<QRadioButton*>(record->widget.data())) return radio->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        return BST_UNCHECKED;
    case BM_SETCHECK: {
        cadmfc::QuietScope quiet(m_hWnd);
        if (auto* box = qobject_cast<QCheckBox*>(record->widget.data())) {
            // The third state is accepted only by a box that is set up for it; on a two-state box
            // BST_INDETERMINATE clears the mark.
            box->setCheckState(wParam == BST_CHECKED ? Qt::Checked : wParam == BST_INDETERMINATE && box->isTristate() ? Qt::PartiallyChecked : Qt::Unchecked);
        } else if (auto* radio = qobject_cast<QRadioButton*>(record->widget.data())) {
            radio->setChecked(wParam == BST_CHECKED);
        }
        return 0;
    }
    case WM_SETFONT: {
        const auto font = reinterpret_cast<HFONT>(wParam);
        QFont qfont;
        // A font handle that cannot be resolved changes nothing, so the record and the widget
        // never disagree about the font.
        if (!record->widget || (font && !cadmfc::FontOf(font, qfont))) return 0;
        record->font = font;
        // A null font is the system's: the widget takes its inherited font back.
        if (font) {
            record->widget->setFont(qfont);
        } else {
            record->widget->setFont(QFont());
        }
        if (LOWORD(lParam)) record->widget->update();
        return 0;
    }
    case WM_GETFONT:
        // When no font was set, a handle is made from the widget's current font on the first
        // request and kept in ownFont, so repeated requests give the same handle and make no new
        // one.
        if (!record->font && record->widget) {
            if (!record->ownFont) record->ownFont = cadmfc::NewFontHandle(record->widget->font());
            return reinterpret_cast<LRESULT>(record->ownFont);
        }
        return reinterpret_cast<LRESULT>(record->font);
    case WM_SETCURSOR:
        // The parent may set the cursor for its children; otherwise the widget's own stays.
        return record->parent && (record->style & WS_CHILD) ? cadmfc::Deliver(record->parent, message, wParam, lParam) : FALSE;
    case WM_CTLCOLORSTATIC: {
        // The control answers for itself when its class asks to (ON_WM_CTLCOLOR_REFLECT).
        CWnd* control = FromHandlePermanent(reinterpret_cast<HWND>(lParam));
        LRESULT brush = 0;
        // lParam names the control, and the brush it supplies becomes the answer. Zero means that
        // no brush was chosen.
        if (control && control != this && control->OnChildNotify(message, wParam, lParam, &brush)) return brush;
        return 0;
    }
    case WM_ERASEBKGND:
        return FALSE;
    case WM_CREATE:
        return 0;
    default:
        return 0;
    }
}

// ---- Default handlers: the platform's own processing of the message ---------------------------

void CWnd::OnTimer(UINT_PTR) { Default(); }
// The parameters are unnamed because Default takes the values from the current message.
void CWnd::OnSize(UINT, int, int) { Default(); }
// The default answer is 0, which lets creation go on; an override that returns -1 makes SendCreate
// destroy the window.
int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
// Ends in DestroyWindow, so an override must not count on the window after calling it. An override
// that leaves the call out keeps the window open.
void CWnd::OnClose() { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
