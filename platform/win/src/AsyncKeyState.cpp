// The asynchronous key state of the mouse buttons and Esc, read from the host's window system.
#include <windows.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>

namespace {

bool g_escapeHeld = false;

// The window system answers for the mouse buttons but keeps no key state, so Esc is followed from
// the key events the application delivers.
class EscapeWatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && !key->isAutoRepeat()) g_escapeHeld = type == QEvent::KeyPress;
        } else if (type == QEvent::ApplicationDeactivate) {
            g_escapeHeld = false;  // a release in another application never reaches us
        }
        return QObject::eventFilter(watched, event);
    }
};

void WatchEscape()
{
    QCoreApplication* application = QCoreApplication::instance();
    application->installEventFilter(new EscapeWatcher(application));  // owned by the application
}

// Installed as each application object is made, so that a press before the first query counts.
Q_COREAPP_STARTUP_FUNCTION(WatchEscape)

bool IsHeld(int virtualKey)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    switch (virtualKey) {
    case VK_LBUTTON: return buttons.testFlag(Qt::LeftButton);
    case VK_RBUTTON: return buttons.testFlag(Qt::RightButton);
    case VK_MBUTTON: return buttons.testFlag(Qt::MiddleButton);
    case VK_ESCAPE: return g_escapeHeld;
    default: return false;
    }
}

}  // namespace

SHORT GetAsyncKeyState(int virtualKey)
{
    return IsHeld(virtualKey) ? static_cast<SHORT>(0x8000) : 0;
}
