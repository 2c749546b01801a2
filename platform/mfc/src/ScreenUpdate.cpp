#include "ScreenUpdate.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#if defined(CADMFC_HAVE_XCB)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace cadmfc {
namespace {

#if defined(CADMFC_HAVE_XCB) && QT_CONFIG(xcb)
xcb_connection_t* XConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}
#endif

// Whether the window system shows the window now. Qt learns that from the expose event of a
// window just shown, which waits in the event queue; the X server can be asked directly.
bool OnScreen(QWidget* window)
{
#if defined(CADMFC_HAVE_XCB) && QT_CONFIG(xcb)
    if (xcb_connection_t* connection = XConnection()) {
        const auto id = static_cast<xcb_window_t>(window->winId());
        xcb_get_window_attributes_reply_t* reply =
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr);
        const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return viewable;
    }
#endif
    // Without a window system the window is on its screen once shown.
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

// Returns once the window system has drawn what was sent to it: an X round trip.
void WaitForWindowSystem()
{
#if defined(CADMFC_HAVE_XCB) && QT_CONFIG(xcb)
    if (xcb_connection_t* connection = XConnection()) {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
#endif
}

}  // namespace

void PaintNow(QWidget* widget)
{
    if (!widget || !widget->isVisible()) return;
    QWidget* window = widget->window();
    if (!window->testAttribute(Qt::WA_Mapped)) {
        // Qt paints a window only once it knows the window is mapped, which it marks on delivering
        // the expose event. When the server shows the window already, mark it here; nothing of it
        // has reached the screen yet, so all of it is painted.
        if (!window->windowHandle() || !OnScreen(window)) return;
        window->setAttribute(Qt::WA_Mapped);
        widget = window;
    }
    widget->repaint();
    WaitForWindowSystem();
}

void InvalidateBeneath(QWidget* window)
{
    if (!window || !window->isWindow() || !window->isVisible()) return;
    const QRect area = window->frameGeometry();
    const auto invalidate = [&area](QWidget* widget) {
        const QRect local = QRect(widget->mapFromGlobal(area.topLeft()), area.size()) & widget->rect();
        if (!local.isEmpty()) widget->update(local);
    };
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible()) continue;
        invalidate(other);
        // Opaque children paint themselves, so each is marked on its own.
        for (QWidget* child : other->findChildren<QWidget*>()) {
            if (child->window() == other && child->isVisible()) invalidate(child);
        }
    }
}

}  // namespace cadmfc
