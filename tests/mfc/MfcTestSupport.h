// Helpers of the framework's tests: the widget of a control, hooks set for one test only, and
// waiting while Qt delivers events.
#pragma once

#include "afxqt.h"
#include "afxwin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <functional>

inline QWidget* ControlWidget(const CWnd& dialog, int id)
{
    CWnd* control = dialog.GetDlgItem(id);
    return control ? cadmfc::WidgetOf(control->m_hWnd) : nullptr;
}

inline QWidget* WindowWidget(const CWnd& window) { return cadmfc::WidgetOf(window.m_hWnd); }

// Lets Qt run (timers, posted messages) until the condition holds or the time is up.
inline bool WaitFor(const std::function<bool()>& condition, int milliseconds = 3000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Every hook a test sets is cleared when the test ends, passed or failed.
class HookScope {
public:
    HookScope() { cadmfc::EnsureGuiApplication(); }
    ~HookScope()
    {
        cadmfc::SetModalLoopHook({});
        cadmfc::SetMessageBoxHook({});
        cadmfc::SetFileDialogHook({});
        cadmfc::SetFolderBrowserHook({});
    }
    HookScope(const HookScope&) = delete;
    HookScope& operator=(const HookScope&) = delete;
};

// The base units the platform derives from a dialog's font: the width of the 52 letters halved
// per pair, and the font's height.
struct MeasuredUnits {
    int x;
    int y;
};

inline MeasuredUnits MeasureDialogFont(const QWidget& dialog)
{
    const QFontMetrics metrics(dialog.font());
    const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(letters / 26 + 1) / 2, metrics.height()};
}

inline int MulDiv(int value, int numerator, int denominator)
{
    return (value * numerator + denominator / 2) / denominator;
}
