#include "DrawingWindows.h"

#include "render/DisplayListCache.h"
#include "DrawingView.h"

#include <standin_os.h>

#include <QEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVariant>

DrawingWindows::DrawingWindows(QMdiArea* area, DisplayListCache& displayLists, QObject* parent)
    : QObject(parent), m_area(area), m_displayLists(displayLists)
{
    connect(m_area, &QMdiArea::subWindowActivated, this, &DrawingWindows::windowActivated);
}

QMdiSubWindow* DrawingWindows::windowOf(const AcApDocument* document) const
{
    auto found = m_windows.find(document);
    return found == m_windows.end() ? nullptr : found->second;
}

DrawingView* DrawingWindows::viewOf(const AcApDocument* document) const
{
    QMdiSubWindow* window = windowOf(document);
    return window ? qobject_cast<DrawingView*>(window->widget()) : nullptr;
}

AcApDocument* DrawingWindows::documentOf(const QObject* window) const
{
    for (const auto& [document, shown] : m_windows) {
        if (shown == window) return const_cast<AcApDocument*>(document);
    }
    return nullptr;
}

void DrawingWindows::documentOpened(AcApDocument* document)
{
    auto* view = new DrawingView(document, m_displayLists);
    view->setKeyboardTarget(m_keyboardTarget);
    connect(view, &DrawingView::cursorMoved, this, &DrawingWindows::cursorMoved);
    connect(view, &DrawingView::pointPicked, this, &DrawingWindows::pointPicked);
    connect(view, &DrawingView::activationWanted, this, [this, view] { activate(view); });

    QMdiSubWindow* window = m_area->addSubWindow(view);
    window->setAttribute(Qt::WA_DeleteOnClose);
    const QString path = QString::fromStdString(cadtext::ToUtf8(document->fileName()));
    window->setWindowTitle(QFileInfo(path).fileName());
    window->setWindowIcon(m_icon);
    window->setToolTip(path);
    window->installEventFilter(this);
    // The window framework finds a document's frame among the area's windows by this.
    window->setProperty("acApDocument", QVariant::fromValue(reinterpret_cast<quintptr>(document)));
    m_windows[document] = window;
    // The manager has made the document current already and activates its window next.
    const QMdiSubWindow* active = m_area->activeSubWindow();
    m_activating = true;
    if (!active || active->isMaximized()) window->showMaximized();
    else window->show();
    m_activating = false;
    // The manager fitted the drawing to a window of a guessed size; now the window has its own.
    if (view->width() > 0 && view->height() > 0) {
        acDocManager->zoomExtents(document);
        document->previousViews().clear();
    }
}

void DrawingWindows::documentActivated(AcApDocument* document)
{
    QMdiSubWindow* window = windowOf(document);
    if (!window || m_area->activeSubWindow() == window) return;
    m_activating = true;
    m_area->setActiveSubWindow(window);
    m_activating = false;
}

void DrawingWindows::documentToBeClosed(AcApDocument* document)
{
    QMdiSubWindow* window = windowOf(document);
    m_displayLists.forget(document);
    if (!window) return;
    m_windows.erase(document);
    if (auto* view = qobject_cast<DrawingView*>(window->widget())) view->detachDocument();
    window->close();  // deletes itself; when the user closed it, it is closing already
    if (m_windows.empty()) emit allClosed();
}

void DrawingWindows::viewChanged(AcApDocument* document)
{
    if (DrawingView* view = viewOf(document)) view->update();
}

void DrawingWindows::redrawNeeded(AcApDocument* document)
{
    if (DrawingView* view = viewOf(document)) view->update();
}

void DrawingWindows::windowActivated(QMdiSubWindow* window)
{
    if (m_activating || !window) return;
    AcApDocument* document = documentOf(window);
    if (!document) return;
    if (acDocManager->mdiActiveDocument() != document || acDocManager->curDocument() != document) {
        acDocManager->activateDocument(document);
    }
}

void DrawingWindows::activate(DrawingView* view)
{
    AcApDocument* document = view->document();
    QMdiSubWindow* window = document ? windowOf(document) : nullptr;
    if (!window) return;
    // As a click does: the window comes to the front and its document becomes the current one.
    if (m_area->activeSubWindow() != window) m_area->setActiveSubWindow(window);
    if (acDocManager->mdiActiveDocument() != document || acDocManager->curDocument() != document) {
        acDocManager->activateDocument(document);
    }
}

bool DrawingWindows::eventFilter(QObject* watched, QEvent* event)
{
    // The user closes a drawing window: the document goes with it.
    if (event->type() == QEvent::Close) {
        if (AcApDocument* document = documentOf(watched)) acDocManager->closeDocument(document);
    }
    return QObject::eventFilter(watched, event);
}

bool DrawingWindows::documentWindowArea(int& left, int& top, int& right, int& bottom)
{
    // The area a maximised window fills is the one the two tiled windows share; the others are
    // cascaded first, as the host's own tiling starts.
    QMdiSubWindow* active = m_area->activeSubWindow();
    if (!active) return false;
    active->showMaximized();
    const QRect area = m_area->viewport()->rect();
    m_area->cascadeSubWindows();
    left = area.left();
    top = area.top();
    right = area.left() + area.width();
    bottom = area.top() + area.height();
    return true;
}

void DrawingWindows::moveDocumentWindow(AcApDocument* document, int left, int top, int width, int height)
{
    QMdiSubWindow* window = windowOf(document);
    if (!window) return;
    window->showNormal();
    window->setGeometry(left, top, width, height);
    m_area->setActiveSubWindow(window);
}

void DrawingWindows::closeDocumentWindows(AcApDocument* document)
{
    // As the window's close box does: the document goes with its window.
    if (QMdiSubWindow* window = windowOf(document)) window->close();
    else acDocManager->closeDocument(document);
}

void DrawingWindows::maximizeActiveWindow()
{
    if (QMdiSubWindow* active = m_area->activeSubWindow()) active->showMaximized();
}
