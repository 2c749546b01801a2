// The host's main window: a menu bar made from the host's menu model, an MDI area with one window per open document, dock areas
// left and right for the docking bars of applications, the command line at the bottom and a status
// bar with the cursor's coordinates. It runs command lines through the host's command processor
// with the command line as its input, and is the document manager's host while it lives.
#pragma once

#include "render/DisplayListCache.h"

#include <QMainWindow>
#include <QList>
#include <QStringList>

#include <memory>

class CFrameWnd;
class CommandLineWidget;
class CommandProcessor;
class DrawingWindows;
class QAction;
class QLabel;
class QMdiArea;
class QMenu;

class HostWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit HostWindow(QWidget* parent = nullptr);
    ~HostWindow() override;

    // Runs a command line as if entered (menu items do the same). While a command waits for a
    // reply, that command is cancelled first and the line runs once it has ended.
    void runCommandLine(const QString& line);

    CommandLineWidget* commandLine() const { return m_commandLine; }
    QMdiArea* drawingArea() const { return m_area; }
    DrawingWindows* drawingWindows() const { return m_windows; }
    CommandProcessor& processor() const { return *m_processor; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createDrawingArea();
    void createDockAreas();
    void createCommandLine();
    void createMenus();
    void createStatusBar();
    void attachToPlatform();

    void rebuildMenuBar();
    void runMacro(const QString& macro);
    void updateMenus();
    void runQueuedLines();
    void pointPicked(QPointF world);
    void showCursor(QPointF world);

    QMdiArea* m_area = nullptr;
    CommandLineWidget* m_commandLine = nullptr;
    DrawingWindows* m_windows = nullptr;
    QLabel* m_coordinates = nullptr;
    QList<QMenu*> m_menus;  // made from the menu model, replaced when it changes
    QAction* m_tileAction = nullptr;
    QAction* m_cascadeAction = nullptr;
    DisplayListCache m_displayLists;
    std::unique_ptr<CommandProcessor> m_processor;
    // The window framework's face of this window: applications' docking bars dock into it.
    std::unique_ptr<CFrameWnd> m_frame;
    QStringList m_queued;
    bool m_closing = false;
};
