// What the screen shows of a widget, for the window tests' pictures and pixel checks: read from
// the X server when the windows are on one (the run's Xvfb), so a window the host never painted
// shows as such; on the offscreen platform, where no server draws, the widget's own picture.
#pragma once

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <QtTest/QTest>

namespace screen {

inline bool OnXServer()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Lets everything pending paint and the server draw it, then takes the widget's rectangle of the
// screen: whatever lies over the widget shows too, as it would to the user.
inline QImage Grab(QWidget* widget)
{
    if (!OnXServer()) return widget->grab().toImage();
    static_cast<void>(QTest::qWaitForWindowExposed(widget->window()));
    QGuiApplication::sync();
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    return widget->screen()->grabWindow(0, origin.x(), origin.y(), widget->width(), widget->height()).toImage();
}

}  // namespace screen
