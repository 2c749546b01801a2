#include "HostWindow.h"

#include "CommandLineWidget.h"
#include "CommandProcessor.h"
#include "DrawingView.h"
#include "DrawingWindows.h"
#include "HostCommands.h"
#include "HostIcon.h"
#include "HostMenus.h"

#include <acadauto.h>
#include <afxframe.h>
#include <acdocman.h>
#include <hostapp.h>

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

HostWindow::HostWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(tr("cadhost"));
    setWindowIcon(HostIcon());
    createDrawingArea();
    createDockAreas();
    createCommandLine();
    createMenus();
    createStatusBar();
    attachToPlatform();
    updateMenus();
}

HostWindow::~HostWindow()
{
    arx::TheMenuModel().setChanged(nullptr);
    // The documents belong to the session: they close while their windows can still follow.
    acDocManager->closeAll();
    acDocManager->setHost(nullptr);
    RemoveHostCommands();
    arx::SetMainWindow(nullptr);
    // The framework's object lets go of the window; Qt deletes the window itself.
    AfxSetMainWnd(nullptr);
    if (m_frame) m_frame->Detach();
}

void HostWindow::createDrawingArea()
{
    m_area = new QMdiArea(this);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setBackground(QColor(0x5A, 0x62, 0x6C));
    setCentralWidget(m_area);
    m_windows = new DrawingWindows(m_area, m_displayLists, this);
    m_windows->setWindowIcon(windowIcon());
    connect(m_area, &QMdiArea::subWindowActivated, this, &HostWindow::updateMenus);
    connect(m_windows, &DrawingWindows::pointPicked, this, &HostWindow::pointPicked);
    connect(m_windows, &DrawingWindows::cursorMoved, this, &HostWindow::showCursor);
}

void HostWindow::createDockAreas()
{
    // Docking bars of applications go left or right, beside the drawings; the command line keeps
    // the bottom to itself.
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks | QMainWindow::AllowTabbedDocks);
    setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
}

void HostWindow::createCommandLine()
{
    m_commandLine = new CommandLineWidget;
    auto* dock = new QDockWidget(tr("Command Line"), this);
    dock->setObjectName(QStringLiteral("CommandLine"));
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dock->setAllowedAreas(Qt::BottomDockWidgetArea);
    dock->setWidget(m_commandLine);
    addDockWidget(Qt::BottomDockWidgetArea, dock);
    resizeDocks({dock}, {140}, Qt::Vertical);
    m_windows->setKeyboardTarget(m_commandLine->input());
    connect(m_commandLine, &CommandLineWidget::commandEntered, this, &HostWindow::runCommandLine);

    m_processor = std::make_unique<CommandProcessor>(
        *m_commandLine, [line = m_commandLine](const std::string& text) { line->appendOutput(QString::fromStdString(text)); });
}

void HostWindow::createMenus()
{
    // The host's own menu group loads first; applications add theirs through the automation model,
    // and the bar is made again whenever the model changes.
    LoadHostMenus();
    arx::TheMenuModel().setChanged([this] { rebuildMenuBar(); });
    rebuildMenuBar();
}

void HostWindow::rebuildMenuBar()
{
    for (QMenu* menu : m_menus) menu->deleteLater();  // one of them may be showing the item that asked
    m_menus.clear();
    menuBar()->clear();
    auto text = [](const std::basic_string<ACHAR>& host) { return QString::fromStdString(cadtext::ToUtf8(host)); };
    for (const auto& popup : arx::TheMenuModel().menuBar()) {
        QMenu* menu = menuBar()->addMenu(text(popup->name));
        m_menus << menu;
        for (const arx::MenuItem& item : popup->items) {
            if (item.separator) {
                menu->addSeparator();
                continue;
            }
            const QString macro = text(item.macro);
            connect(menu->addAction(text(item.label)), &QAction::triggered, this, [this, macro] { runMacro(macro); });
        }
    }
    // Arranging the drawing windows is the window's own business, not a command.
    QMenu* windows = menuBar()->addMenu(tr("&Window"));
    m_menus << windows;
    m_tileAction = windows->addAction(tr("&Tile"), m_area, &QMdiArea::tileSubWindows);
    m_cascadeAction = windows->addAction(tr("&Cascade"), m_area, &QMdiArea::cascadeSubWindows);
    updateMenus();
}

void HostWindow::runMacro(const QString& macro)
{
    // A macro is what would be typed: lines ended by Enter, an optional ^C^C in front to cancel
    // what runs (which running a line here does anyway).
    QString lines = macro;
    while (lines.startsWith(QStringLiteral("^C"), Qt::CaseInsensitive)) lines.remove(0, 2);
    for (const QString& line : lines.split(u'\n', Qt::SkipEmptyParts)) runCommandLine(line);
}

void HostWindow::createStatusBar()
{
    m_coordinates = new QLabel(this);
    m_coordinates->setMinimumWidth(220);
    statusBar()->addPermanentWidget(m_coordinates);
    // Coordinates belong to a drawing: with none open, none show.
    connect(m_windows, &DrawingWindows::allClosed, m_coordinates, &QLabel::clear);
}

void HostWindow::attachToPlatform()
{
    acDocManager->setHost(m_windows);
    RegisterHostCommands(m_processor.get());
    arx::SetMainWindow(this);
    m_frame = std::make_unique<CFrameWnd>();
    if (m_frame->AttachMainWindow(this)) AfxSetMainWnd(m_frame.get());
}

void HostWindow::updateMenus()
{
    const bool haveDrawing = m_area->activeSubWindow() != nullptr;
    if (!m_tileAction) return;
    m_tileAction->setEnabled(haveDrawing);
    m_cascadeAction->setEnabled(haveDrawing);
}

void HostWindow::runCommandLine(const QString& line)
{
    if (m_closing) return;
    if (m_processor->isRunning() && m_commandLine->isWaiting() && line.startsWith(u'\'')) {
        // A transparent command answers the prompt on show: it runs inside it.
        m_commandLine->reply(line);
        return;
    }
    if (m_processor->isRunning()) {
        // One command at a time: the one waiting is cancelled and this one follows.
        m_queued << line;
        if (m_commandLine->isWaiting()) m_commandLine->cancel();
        return;
    }
    m_processor->executeLine(cadtext::FromUtf8(line.toStdString()));
    if (m_processor->quitRequested()) {
        close();
        return;
    }
    if (!m_queued.isEmpty()) QTimer::singleShot(0, this, &HostWindow::runQueuedLines);
}

void HostWindow::runQueuedLines()
{
    while (!m_queued.isEmpty() && !m_processor->isRunning() && !m_closing) runCommandLine(m_queued.takeFirst());
}

void HostWindow::pointPicked(QPointF world)
{
    // A click in a drawing answers a prompt for a point; at any other time it does nothing.
    if (!m_commandLine->isWaiting() || !m_processor->wantsPoint()) return;
    m_commandLine->reply(QString::number(world.x(), 'g', 15) + u',' + QString::number(world.y(), 'g', 15));
}

void HostWindow::showCursor(QPointF world)
{
    m_coordinates->setText(QString::asprintf("%.4f, %.4f", world.x(), world.y()));
}

void HostWindow::closeEvent(QCloseEvent* event)
{
    if (m_processor->isRunning()) {
        // The command waiting ends first; the window closes once it has.
        m_closing = true;
        m_commandLine->endInput();
        event->ignore();
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    m_closing = true;
    m_commandLine->endInput();
    QMainWindow::closeEvent(event);
}
