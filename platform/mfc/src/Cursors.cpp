// Cursors: the standard ones by their numbers, the application-wide current cursor, and the wait
// cursor. A cursor handle is the Qt cursor shape plus one, so null stays "no cursor".
#include "afxwaitcursor.h"

#include "CursorRequest.h"
#include "afxqt.h"
#include "winuser.h"

#include <QApplication>
#include <QCursor>

namespace {

// Qt numbers its arrow 0, so without the added one the arrow's handle would be null; with it the
// arrow is handle 1.
HCURSOR HandleOf(Qt::CursorShape shape)
{
    return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(shape) + 1);
}

// The caller must rule out null first, since 0 minus 1 wraps round to a value that is no shape.
Qt::CursorShape ShapeOf(HCURSOR cursor)
{
    return static_cast<Qt::CursorShape>(reinterpret_cast<uintptr_t>(cursor) - 1);
}

// Whether SetCursor has put a cursor over the application (and which).
struct CurrentCursor {
    // True while SetCursor has its own entry on Qt's override stack, so that it pops only what it
    // pushed.
    bool overriding = false;
    HCURSOR cursor = nullptr;
};

CurrentCursor& Current()
{
    static CurrentCursor current;
    return current;
}

// Returns the slot itself by reference, so a scope can both read the outer request and put its own
// in place.
cadmfc::CursorRequest*& ActiveRequest()
{
    static cadmfc::CursorRequest* request = nullptr;
    return request;
}

}  // namespace

namespace cadmfc {

// The outer request is saved in the initialiser, before the body overwrites the slot. The request
// must outlive the scope.
CursorRequestScope::CursorRequestScope(CursorRequest& request) : m_outer(ActiveRequest())
{
    ActiveRequest() = &request;
}

CursorRequestScope::~CursorRequestScope()
{
    ActiveRequest() = m_outer;
}

Qt::CursorShape CursorShapeOf(HCURSOR cursor)
{
    return cursor ? ShapeOf(cursor) : Qt::BlankCursor;
}

}  // namespace cadmfc

HCURSOR LoadCursor(HINSTANCE module, LPCTSTR name)
{
    if (module || !IS_INTRESOURCE(name)) return nullptr;
    switch (reinterpret_cast<uintptr_t>(name)) {
    case 32512: return HandleOf(Qt::ArrowCursor);
    case 32513: return HandleOf(Qt::IBeamCursor);
    case 32514: return HandleOf(Qt::WaitCursor);
    case 32515: return HandleOf(Qt::CrossCursor);
    case 32646: return HandleOf(Qt::SizeAllCursor);
    case 32649: return HandleOf(Qt::PointingHandCursor);
    case 32650: return HandleOf(Qt::BusyCursor);
    default: return nullptr;
    }
}

HCURSOR SetCursor(HCURSOR cursor)
{
    // Inside a request only the request is written; the application's override cursor and the
    // record of it stay untouched.
    if (cadmfc::CursorRequest* request = ActiveRequest()) {
        const HCURSOR before = request->set ? request->cursor : HandleOf(Qt::ArrowCursor);
        request->set = true;
        request->cursor = cursor;
        return before;
    }
    CurrentCursor& current = Current();
    const HCURSOR before = current.cursor ? current.cursor : HandleOf(Qt::ArrowCursor);
    current.cursor = cursor;
    // With no application yet the handle is only remembered, and the next call returns it as the
    // previous cursor.
    if (!QApplication::instance()) return before;
    const bool plain = !cursor || ShapeOf(cursor) == Qt::ArrowCursor;
    if (plain) {
        if (current.overriding) QApplication::restoreOverrideCursor();
        current.overriding = false;
    } else if (current.overriding) {
        // Replaces the top entry instead of pushing another, so one restore is enough to undo any
        // run of calls.
        QApplication::changeOverrideCursor(QCursor(ShapeOf(cursor)));
    } else {
        QApplication::setOverrideCursor(QCursor(ShapeOf(cursor)));
        current.overriding = true;
    }
    return before;
}

HCURSOR GetCursor()
{
    if (QApplication::instance() && QApplication::overrideCursor()) return HandleOf(QApplication::overrideCursor()->shape());
    return HandleOf(Qt::ArrowCursor);
}

BOOL GetCursorPos(LPPOINT point)
{
    if (!point) return FALSE;
    const QPoint at = QCursor::pos();
    *point = POINT{at.x(), at.y()};
    return TRUE;
}

// Each wait cursor pushes one override entry and its destructor pops one, so nested ones unwind in
// turn. The application must exist before the push.
CWaitCursor::CWaitCursor()
{
    cadmfc::EnsureGuiApplication();
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

CWaitCursor::~CWaitCursor()
{
    if (QApplication::instance()) QApplication::restoreOverrideCursor();
}

// Sets the wait shape again on the top entry without pushing, which keeps the destructor's single
// pop balanced.
void CWaitCursor::Restore()
{
    if (QApplication::instance()) QApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
}
