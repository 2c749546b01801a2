// The one GUI application object. The host makes it; where nobody did (tests, a console run
// that opens a dialog), the framework makes one, offscreen when there is no display to show on.
#include "afxqt.h"

#include <QApplication>

#include <cstdlib>

namespace cadmfc {

void EnsureGuiApplication()
{
    if (QApplication::instance()) return;
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!platform || !*platform) && (!display || !*display) && (!wayland || !*wayland)) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    // Lives to the end of the process, like the host's own, and is never destroyed: taking it down
    // among the exit handlers would run after Qt's own statics are gone.
    static int argc = 1;
    static char name[] = "cadplatform";
    static char* argv[] = {name, nullptr};
    static QApplication* const application = new QApplication(argc, argv);
    static_cast<void>(application);
}

}  // namespace cadmfc
