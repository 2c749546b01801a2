// Turns the Qt events of the framework's widgets into window messages: size changes, mouse
// input, the close request, and a dialog's Enter and Esc keys.
#pragma once

#include <QObject>

class QWidget;

namespace cadmfc {

class WindowEvents : public QObject {
public:
    static WindowEvents& Instance();
    // Watches the widget; the filter does nothing for widgets that are not (or no longer) windows.
    static void Watch(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace cadmfc
