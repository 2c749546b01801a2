/*
 * Owns the record of each live window and routes messages to the window's object. Handles are map
 * keys rather than pointers, so a lookup after the window's end gives null instead of a dangling
 * record. Adding ties the record to the life of its widgets; forgetting takes down children first,
 * then the record, and only then tells the object. Each delivery is kept on a stack while its
 * handler runs, which is how the current message can be asked for.
 */
#include "WindowRecord.h"

#include "wingdi.h"

#include <QEventLoop>
#include <QTimer>
#include <QVariant>

#include <algorithm>

namespace cadmfc {
namespace {

// Holds the handle's number on the widget, the way back from a Qt widget to its record.
constexpr const char* kHandleProperty = "cadmfc.hwnd";

struct CurrentMessage {
    MSG message;
    bool fromQt;
};

// A stack, because a handler may send further messages; the top is the innermost one still
// running.
std::vector<CurrentMessage>& MessageStack()
{
    static std::vector<CurrentMessage> stack;
    return stack;
}

// Pops the message even when a handler leaves early.
class MessageScope {
public:
    MessageScope(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool fromQt)
    {
        MessageStack().push_back({MSG{window, message, wParam, lParam, 0, POINT{0, 0}}, fromQt});
    }
    ~MessageScope() { MessageStack().pop_back(); }
    MessageScope(const MessageScope&) = delete;
    MessageScope& operator=(const MessageScope&) = delete;
};

}  // namespace

WindowRegistry& WindowRegistry::Instance()
{
    // Never destroyed: windows may still be alive when the process exits, and their objects' and
    // widgets' ends must not find a registry half taken down.
    static WindowRegistry* const registry = new WindowRegistry;
    return *registry;
}

WindowRecord& WindowRegistry::Add(WindowKind kind, QWidget* widget, QWidget* outer, CWnd* object, HWND parent)
{
    auto record = std::make_unique<WindowRecord>();
    const uintptr_t id = m_next;
    // Numbers only grow: 0x10000, then 0x10004, and so on. That keeps an old handle from ever
    // naming a new window.
    m_next += 4;
    record->handle = reinterpret_cast<HWND>(id);
    record->kind = kind;
    record->widget = widget;
    record->outer = outer ? outer : widget;
    record->object = object;
    record->parent = parent;
    if (object) object->m_hWnd = record->handle;
    widget->setProperty(kHandleProperty, QVariant::fromValue<qulonglong>(id));
    const HWND handle = record->handle;
    // Captures the handle and not the record, which may be gone by then. When the widget and its
    // outer both die, the second Forget finds nothing and returns.
    QObject::connect(widget, &QObject::destroyed, [handle] { WindowRegistry::Instance().Forget(handle); });
    if (record->outer != widget) {
        QObject::connect(record->outer.data(), &QObject::destroyed, [handle] { WindowRegistry::Instance().Forget(handle); });
    }
    if (WindowRecord* parentRecord = Find(parent)) parentRecord->children.push_back(handle);
    // The map owns the record through a pointer, so moving that pointer in leaves this address
    // valid until Forget.
    WindowRecord& added = *record;
    m_records.emplace(id, std::move(record));
    return added;
}

WindowRecord* WindowRegistry::Find(HWND window)
{
    const auto found = m_records.find(reinterpret_cast<uintptr_t>(window));
    return found == m_records.end() ? nullptr : found->second.get();
}

WindowRecord* WindowRegistry::FindByWidget(const QWidget* widget)
{
    if (!widget) return nullptr;
    const QVariant id = widget->property(kHandleProperty);
    if (!id.isValid()) return nullptr;
    return Find(reinterpret_cast<HWND>(static_cast<uintptr_t>(id.toULongLong())));
}

void WindowRegistry::Forget(HWND window)
{
    WindowRecord* record = Find(window);
    if (!record) return;
    // A copy, since each child's Forget removes that child from the record's own list.
    const std::vector<HWND> children = record->children;
    for (HWND child : children) Forget(child);
    // A child's PostNcDestroy can run code that ends this window too, so the earlier pointer is
    // not relied on.
    record = Find(window);
    if (!record) return;
    if (WindowRecord* parent = Find(record->parent)) {
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
    }
    // The widget pointer is already null when Forget comes from that widget's own destroyed
    // signal.
    if (record->widget) record->widget->setProperty(kHandleProperty, QVariant());
    record->timers.clear();
    // Makes a modal loop still running for this window return, with -1 as its result.
    if (record->modalLoop) record->modalLoop->exit(-1);
    // The record goes first, so that nothing the objects do from here finds the window.
    std::unique_ptr<WindowRecord> gone = std::move(m_records[reinterpret_cast<uintptr_t>(window)]);
    m_records.erase(reinterpret_cast<uintptr_t>(window));
    // Only the font made for this record is deleted; one given by WM_SETFONT belongs to its
    // sender.
    if (gone->ownFont) ::DeleteObject(gone->ownFont);
    CWnd* object = gone->object;
    std::unique_ptr<CWnd> own = std::move(gone->ownObject);
    if (own) own->m_hWnd = nullptr;
    // The framework's own control object gets no PostNcDestroy; it is deleted when this function
    // returns.
    if (object && object != own.get()) {
        object->m_hWnd = nullptr;
        // May delete the object (a modeless dialog that owns itself).
        object->PostNcDestroy();
    }
}

LRESULT Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool fromQt)
{
    WindowRecord* record = RecordOf(window);
    if (!record || !record->object) return 0;
    // Taken out beforehand because the handler may end the window and its record; nothing after
    // the call reads the record.
    CWnd* object = record->object;
    MessageScope scope(window, message, wParam, lParam, fromQt);
    return object->WindowProc(message, wParam, lParam);
}

bool CurrentMessageFromQt()
{
    return !MessageStack().empty() && MessageStack().back().fromQt;
}

// The pointer holds only while that message is being handled and no other is delivered, as a
// nested delivery may move the stack's storage.
const MSG* CurrentMessageOrNull()
{
    return MessageStack().empty() ? nullptr : &MessageStack().back().message;
}

void NotifyParent(HWND control, UINT code)
{
    WindowRecord* record = RecordOf(control);
    if (!record || record->quiet > 0 || !record->parent) return;
    // Id in the low word, code in the high word: id 1001 (0x3E9) with EN_CHANGE (0x300) gives
    // 0x030003E9.
    Deliver(record->parent, WM_COMMAND, MAKEWPARAM(record->id, code), reinterpret_cast<LPARAM>(control));
}

// Fills in the sender only; the notification code must already be set. The parent gets the
// caller's own header, so what it writes there is visible after the return.
LRESULT NotifyParent(HWND control, NMHDR& header)
{
    WindowRecord* record = RecordOf(control);
    if (!record || record->quiet > 0 || !record->parent) return 0;
    header.hwndFrom = control;
    header.idFrom = static_cast<UINT_PTR>(record->id);
    return Deliver(record->parent, WM_NOTIFY, static_cast<WPARAM>(record->id), reinterpret_cast<LPARAM>(&header));
}

QWidget* WidgetOf(HWND window)
{
    WindowRecord* record = RecordOf(window);
    return record ? record->widget.data() : nullptr;
}

HWND HandleOf(const QWidget* widget)
{
    WindowRecord* record = WindowRegistry::Instance().FindByWidget(widget);
    return record ? record->handle : nullptr;
}

}  // namespace cadmfc
