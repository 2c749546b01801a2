// Message maps: each class's table of handlers keyed by message, notification code and control
// id, built at compile time. A map entry holds a small thunk that casts the target to the class
// that declared the map and calls the handler through its member pointer, so a handler of the
// wrong signature does not compile. Handlers are named as &Class::Handler.
#pragma once

#include "winuser.h"

// Ties incoming messages to a class's own member functions through tables that the macros write.
// DECLARE_MESSAGE_MAP goes in the class body; BEGIN_MESSAGE_MAP, the entries and END_MESSAGE_MAP,
// in that order, together form one function in the source file. The virtual GetMessageMap gives
// the table of the object's real class, and pfnGetBaseMap leads from there to the base's table. An
// entry's thunk unpacks wParam and lParam into the handler's arguments and returns TRUE. The
// macros expand where they are used, so CWnd, CPoint or CDC must be declared there, not here.
class CCmdTarget;

// The entry macros fill this by position, so a field moved or added here means changing every one
// of them.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // WM_COMMAND, WM_NOTIFY, WM_TIMER ... (WM_REFLECT_BASE + message when reflected)
    UINT nCode;     // notification code, for commands and notifications
    // Window messages and reflected notifications carry no id to match and put 0 in both id
    // fields.
    UINT nID;       // first control id
    // Inclusive; an entry for a single control repeats nID here, so one range test serves both
    // kinds.
    UINT nLastID;   // last control id of a range
    // The thunks are lambdas without captures, which is what lets them convert to this plain
    // pointer. Those for commands, timer, size, destroy, close and mouse messages leave *result
    // untouched, so it keeps whatever the caller put there.
    BOOL (*pfn)(CCmdTarget* target, WPARAM wParam, LPARAM lParam, LRESULT* result);
};

// One class's link in the chain of maps. There is no entry count: a walk over lpEntries has to
// stop at the entry whose pfn is null.
struct AFX_MSGMAP {
    // A function rather than a pointer to the base's map, so the base's table is reached on demand
    // and the order in which source files initialise their statics does not matter.
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Leaves the access at protected, so members written after it need their own specifier. The static
// function names one class's map for chaining; the virtual one picks the map by the object's real
// type.
#define DECLARE_MESSAGE_MAP()                          \
protected:                                             \
    static const AFX_MSGMAP* GetThisMessageMap();      \
    const AFX_MSGMAP* GetMessageMap() const override;

// Opens GetThisMessageMap and its entry array, both left open until END_MESSAGE_MAP closes them.
// The entries are thus written inside a member function, so their thunks may call private and
// protected handlers. The two typedefs let entries and END_MESSAGE_MAP name the classes without
// being told again; the sizeof line uses ThisClass even when the map has no entries.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                           \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }   \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                     \
    {                                                                                   \
        typedef theClass ThisClass;                                                     \
        typedef baseClass TheBaseClass;                                                 \
        static_cast<void>(sizeof(ThisClass));                                           \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// Adds the closing entry with the null pfn, which also keeps the array from being empty in a map
// without handlers. If baseClass declares no map, the name lookup finds the nearest ancestor's
// GetThisMessageMap, so such a class is simply passed over in the chain.
#define END_MESSAGE_MAP()                                                                \
        {0, 0, 0, 0, nullptr}};                                                          \
        static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
        return &messageMap;                                                              \
    }

// An unchecked downcast: the target must really be a ThisClass object, which holds when the map
// was reached through that object's own GetMessageMap. ThisClass exists only between
// BEGIN_MESSAGE_MAP and END_MESSAGE_MAP.
#define AFX_MSG_TARGET(t) (static_cast<ThisClass*>(t))

// ---- Commands and control notifications -------------------------------------------------------
#define ON_CONTROL(code, id, memberFxn)                                                          \
    {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id),         \
     [](CCmdTarget* t, WPARAM, LPARAM, LRESULT*) -> BOOL {                                     \
         (AFX_MSG_TARGET(t)->*(memberFxn))();                                                    \
         return TRUE;                                                                            \
     }},
// Uses code 0, which is also the Windows value of BN_CLICKED, so this entry and ON_BN_CLICKED for
// the same id have the same key.
#define ON_COMMAND(id, memberFxn) ON_CONTROL(0, id, memberFxn)
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
// The handler takes no arguments, so it has to ask the list which item changed.
#define ON_CLBN_CHKCHANGE(id, memberFxn) ON_CONTROL(CLBN_CHKCHANGE, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)

// One handler for the ids firstId to lastId. WM_COMMAND carries the control id in the low word of
// wParam, and the thunk passes it on so the handler can tell the controls apart: with a range of
// 1000 to 1004, a wParam of 0x000003EA calls the handler with 1002.
#define ON_CONTROL_RANGE(code, firstId, lastId, memberFxn)                                       \
    {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(firstId), static_cast<UINT>(lastId), \
     [](CCmdTarget* t, WPARAM w, LPARAM, LRESULT*) -> BOOL {                                   \
         (AFX_MSG_TARGET(t)->*(memberFxn))(static_cast<UINT>(LOWORD(w)));                        \
         return TRUE;                                                                            \
     }},
#define ON_COMMAND_RANGE(firstId, lastId, memberFxn) ON_CONTROL_RANGE(0, firstId, lastId, memberFxn)

// void Handler(NMHDR*, LRESULT*)
#define ON_NOTIFY(code, id, memberFxn)                                                           \
    {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id),          \
     [](CCmdTarget* t, WPARAM, LPARAM l, LRESULT* r) -> BOOL {                                 \
         (AFX_MSG_TARGET(t)->*(memberFxn))(reinterpret_cast<NMHDR*>(l), r);                      \
         return TRUE;                                                                            \
     }},

// ---- Notifications the parent sends back to the control that sent them ------------------------
#define ON_CONTROL_REFLECT(code, memberFxn)                                                      \
    {WM_REFLECT_BASE + WM_COMMAND, static_cast<UINT>(code), 0, 0,                                \
     [](CCmdTarget* t, WPARAM, LPARAM, LRESULT*) -> BOOL {                                     \
         (AFX_MSG_TARGET(t)->*(memberFxn))();                                                    \
         return TRUE;                                                                            \
     }},
// Adding WM_REFLECT_BASE keeps a control's own notifications apart from WM_NOTIFY messages its
// children send it. The thunk does not set the result; the handler writes its answer through the
// pointer it is given.
#define ON_NOTIFY_REFLECT(code, memberFxn)                                                       \
    {WM_REFLECT_BASE + WM_NOTIFY, static_cast<UINT>(code), 0, 0,                                 \
     [](CCmdTarget* t, WPARAM, LPARAM l, LRESULT* r) -> BOOL {                                 \
         (AFX_MSG_TARGET(t)->*(memberFxn))(reinterpret_cast<NMHDR*>(l), r);                      \
         return TRUE;                                                                            \
     }},

// ---- Window messages -------------------------------------------------------------------------
// LRESULT Handler(WPARAM, LPARAM)
#define ON_MESSAGE(message, memberFxn)                                                           \
    {static_cast<UINT>(message), 0, 0, 0,                                                        \
     [](CCmdTarget* t, WPARAM w, LPARAM l, LRESULT* r) -> BOOL {                               \
         *r = (AFX_MSG_TARGET(t)->*(memberFxn))(w, l);                                           \
         return TRUE;                                                                            \
     }},
#define ON_WM_TIMER()                                                                            \
    {WM_TIMER, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM, LRESULT*) -> BOOL {                \
         AFX_MSG_TARGET(t)->OnTimer(static_cast<UINT_PTR>(w));                                   \
         return TRUE;                                                                            \
     }},
// The low word of lParam is the width and the high word the height: 0x00C80140 arrives as 320 by
// 200. Each has only 16 bits.
#define ON_WM_SIZE()                                                                             \
    {WM_SIZE, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l, LRESULT*) -> BOOL {               \
         AFX_MSG_TARGET(t)->OnSize(static_cast<UINT>(w), LOWORD(l), HIWORD(l));                  \
         return TRUE;                                                                            \
     }},
// OnCreate's return value becomes the message's result; by Windows convention 0 lets the creation
// go on and -1 refuses it.
#define ON_WM_CREATE()                                                                           \
    {WM_CREATE, 0, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM l, LRESULT* r) -> BOOL {             \
         *r = AFX_MSG_TARGET(t)->OnCreate(reinterpret_cast<LPCREATESTRUCT>(l));                  \
         return TRUE;                                                                            \
     }},
// The thunk calls this class's OnDestroy alone, so a handler that relies on its base's cleanup has
// to call the base itself.
#define ON_WM_DESTROY()                                                                          \
    {WM_DESTROY, 0, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM, LRESULT*) -> BOOL {                \
         AFX_MSG_TARGET(t)->OnDestroy();                                                         \
         return TRUE;                                                                            \
     }},
#define ON_WM_CLOSE()                                                                            \
    {WM_CLOSE, 0, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM, LRESULT*) -> BOOL {                  \
         AFX_MSG_TARGET(t)->OnClose();                                                           \
         return TRUE;                                                                            \
     }},
// The handler is given as a bare member name, not as &Class::Handler, and must accept the key and
// button flags from wParam and a CPoint built from lParam.
#define AFX_ON_MOUSE(message, handler)                                                           \
    {message, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l, LRESULT*) -> BOOL {               \
         AFX_MSG_TARGET(t)->handler(static_cast<UINT>(w), CPoint(l));                            \
         return TRUE;                                                                            \
     }},
#define ON_WM_MOUSEMOVE() AFX_ON_MOUSE(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_ON_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_ON_MOUSE(WM_LBUTTONUP, OnLButtonUp)
// For the window that receives the draw request, with the control id in wParam. OnDrawItem's
// return value is not used, so the thunk itself answers TRUE, meaning the request was processed.
#define ON_WM_DRAWITEM()                                                                         \
    {WM_DRAWITEM, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l, LRESULT* r) -> BOOL {         \
         AFX_MSG_TARGET(t)->OnDrawItem(static_cast<int>(w), reinterpret_cast<LPDRAWITEMSTRUCT>(l)); \
         *r = TRUE;                                                                              \
         return TRUE;                                                                            \
     }},
// BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message)
#define ON_WM_SETCURSOR()                                                                        \
    {WM_SETCURSOR, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l, LRESULT* r) -> BOOL {        \
         *r = AFX_MSG_TARGET(t)->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(w)), LOWORD(l), HIWORD(l)); \
         return TRUE;                                                                            \
     }},
// BOOL OnEraseBkgnd(CDC* dc); the class's source includes afxgdi.h.
#define ON_WM_ERASEBKGND()                                                                       \
    {WM_ERASEBKGND, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM, LRESULT* r) -> BOOL {         \
         *r = AFX_MSG_TARGET(t)->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(w)));        \
         return TRUE;                                                                            \
     }},
// HBRUSH CtlColor(CDC* dc, UINT controlKind): the colours a static control asks its parent for,
// answered by the control itself. A null brush leaves the background as it is.
#define ON_WM_CTLCOLOR_REFLECT()                                                                 \
    {WM_REFLECT_BASE + WM_CTLCOLORSTATIC, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM, LRESULT* r) -> BOOL { \
         *r = reinterpret_cast<LRESULT>(AFX_MSG_TARGET(t)->CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(w)), CTLCOLOR_STATIC)); \
         return TRUE;                                                                            \
     }},
