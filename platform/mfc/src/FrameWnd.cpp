// CFrameWnd on a Qt main window, and CControlBar, the bars that dock at its edges.
#include "afxframe.h"

#include "QtText.h"
#include "WindowCreation.h"
#include "WindowEvents.h"
#include "WindowRecord.h"
#include "WindowText.h"
#include "afxqt.h"

#include <QDockWidget>
#include <QLayout>
#include <QMainWindow>

using cadmfc::RecordOf;
using cadmfc::WindowKind;
using cadmfc::WindowRecord;

namespace {

// The result is null both when the handle has no record and when its outer widget is not a
// QMainWindow, so callers need only one test.
QMainWindow* MainWindowOf(HWND frame)
{
    WindowRecord* record = RecordOf(frame);
    return record ? qobject_cast<QMainWindow*>(record->outer.data()) : nullptr;
}

QDockWidget* DockOf(HWND bar)
{
    WindowRecord* record = RecordOf(bar);
    return record ? qobject_cast<QDockWidget*>(record->outer.data()) : nullptr;
}

// AFX_IDW_DOCKBAR_FLOAT has no case of its own: it falls to the default, and DockControlBar takes
// NoDockWidgetArea as the request to float.
Qt::DockWidgetArea AreaOf(UINT dockBarId)
{
    switch (dockBarId) {
    case AFX_IDW_DOCKBAR_TOP: return Qt::TopDockWidgetArea;
    case AFX_IDW_DOCKBAR_LEFT: return Qt::LeftDockWidgetArea;
    case AFX_IDW_DOCKBAR_RIGHT: return Qt::RightDockWidgetArea;
    case AFX_IDW_DOCKBAR_BOTTOM: return Qt::BottomDockWidgetArea;
    default: return Qt::NoDockWidgetArea;
    }
}

// The first edge the bar may dock at, in the platform's order.
UINT FirstAllowed(DWORD dockStyle)
{
    // The order of the tests decides when several bits are set: left together with bottom gives
    // the bottom edge. With no edge bit set the bar floats.
    if (dockStyle & CBRS_ALIGN_TOP) return AFX_IDW_DOCKBAR_TOP;
    if (dockStyle & CBRS_ALIGN_BOTTOM) return AFX_IDW_DOCKBAR_BOTTOM;
    if (dockStyle & CBRS_ALIGN_LEFT) return AFX_IDW_DOCKBAR_LEFT;
    if (dockStyle & CBRS_ALIGN_RIGHT) return AFX_IDW_DOCKBAR_RIGHT;
    return AFX_IDW_DOCKBAR_FLOAT;
}

}  // namespace

BOOL CFrameWnd::Create(LPCTSTR className, LPCTSTR title, DWORD style, const RECT& rect, CWnd* parent, LPCTSTR, DWORD exStyle, void*)
{
    if (m_hWnd) return FALSE;
    cadmfc::EnsureGuiApplication();
    auto* window = new QMainWindow(cadmfc::OwnerWidgetFor(parent));
    window->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    WindowRecord& record = cadmfc::WindowRegistry::Instance().Add(WindowKind::Frame, window, window, this, parent ? parent->m_hWnd : nullptr);
    record.style = style;
    record.exStyle = exStyle;
    cadmfc::ApplyText(record, title ? title : _T(""));
    // RECT holds edges while Qt wants a size: left 100 and right 900 give a width of 800.
    window->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    cadmfc::WindowEvents::Watch(window);
    // The handle is copied out first, so the record reference is not used once the creation
    // handlers have run.
    const HWND handle = record.handle;
    if (!cadmfc::SendCreate(handle, className, title, nullptr)) return FALSE;
    if (style & WS_VISIBLE) window->show();
    return TRUE;
}

BOOL CFrameWnd::AttachMainWindow(void* qMainWindow)
{
    // The cast from void* checks nothing, so the caller must pass a pointer that was converted
    // from QMainWindow* itself.
    auto* window = static_cast<QMainWindow*>(qMainWindow);
    if (m_hWnd || !window) return FALSE;
    // The host keeps handling the window's own events (closing it above all): only its handle is
    // made known, for the bars that dock into it.
    cadmfc::WindowRegistry::Instance().Add(WindowKind::Frame, window, window, this, nullptr);
    return TRUE;
}

void CFrameWnd::EnableDocking(DWORD)
{
    // A Qt main window docks at every edge already; each bar says where it may go.
}

void CFrameWnd::DockControlBar(CControlBar* bar, UINT dockBarId, LPCRECT rect)
{
    QMainWindow* window = MainWindowOf(m_hWnd);
    QDockWidget* dock = bar ? DockOf(bar->m_hWnd) : nullptr;
    if (!window || !dock) return;
    // An id of 0 leaves the choice to the bar: an alignment of left and right docks it at the
    // left.
    const UINT id = dockBarId ? dockBarId : FirstAllowed(bar->GetEnabledAlignment());
    const Qt::DockWidgetArea area = AreaOf(id);
    if (area == Qt::NoDockWidgetArea) {
        dock->setFloating(true);
    } else {
        dock->setFloating(false);
        window->addDockWidget(area, dock);
    }
    // Only the size of the rectangle is used, not its position: (10, 10, 210, 110) asks for 200 by
    // 100. An empty or inverted rectangle leaves the size alone.
    if (rect && rect->right > rect->left && rect->bottom > rect->top) dock->resize(rect->right - rect->left, rect->bottom - rect->top);
}

void CFrameWnd::FloatControlBar(CControlBar* bar, CPoint point)
{
    if (QDockWidget* dock = bar ? DockOf(bar->m_hWnd) : nullptr) {
        // Floating comes first because it makes the dock a top-level window; only then does move
        // take screen coordinates instead of ones relative to the frame.
        dock->setFloating(true);
        dock->move(point.x, point.y);
    }
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL)
{
    if (QDockWidget* dock = bar ? DockOf(bar->m_hWnd) : nullptr) dock->setVisible(show != FALSE);
}

void CFrameWnd::RecalcLayout(BOOL)
{
    if (QMainWindow* window = MainWindowOf(m_hWnd)) {
        // activate redoes the layout only if something has invalidated it, so repeated calls cost
        // little.
        if (QLayout* layout = window->layout()) layout->activate();
    }
}

void CControlBar::EnableDocking(DWORD dockStyle)
{
    // Stored before the dock is looked up, so a bar without a dock widget still remembers its
    // edges. Bits other than the edge bits are dropped.
    m_dockStyle = dockStyle & CBRS_ALIGN_ANY;
    QDockWidget* dock = DockOf(m_hWnd);
    if (!dock) return;
    Qt::DockWidgetAreas areas;
    if (dockStyle & CBRS_ALIGN_LEFT) areas |= Qt::LeftDockWidgetArea;
    if (dockStyle & CBRS_ALIGN_RIGHT) areas |= Qt::RightDockWidgetArea;
    if (dockStyle & CBRS_ALIGN_TOP) areas |= Qt::TopDockWidgetArea;
    if (dockStyle & CBRS_ALIGN_BOTTOM) areas |= Qt::BottomDockWidgetArea;
    dock->setAllowedAreas(areas);
}

BOOL CControlBar::IsFloating() const
{
    QDockWidget* dock = DockOf(m_hWnd);
    return dock && dock->isFloating() ? TRUE : FALSE;
}

BOOL CControlBar::IsVisible() const
{
    QDockWidget* dock = DockOf(m_hWnd);
    // Qt counts a widget as visible only if its ancestors are too, so a docked bar in a hidden
    // frame reports FALSE even after ShowControlBar.
    return dock && dock->isVisible() ? TRUE : FALSE;
}

UINT CControlBar::GetDockBarId() const
{
    QDockWidget* dock = DockOf(m_hWnd);
    auto* window = dock ? qobject_cast<QMainWindow*>(dock->parentWidget()) : nullptr;
    // Floating is answered before the area is asked for; a bar with no dock widget, or one whose
    // parent is not a main window, counts as floating too.
    if (!dock || dock->isFloating() || !window) return AFX_IDW_DOCKBAR_FLOAT;
    switch (window->dockWidgetArea(dock)) {
    case Qt::LeftDockWidgetArea: return AFX_IDW_DOCKBAR_LEFT;
    case Qt::RightDockWidgetArea: return AFX_IDW_DOCKBAR_RIGHT;
    case Qt::TopDockWidgetArea: return AFX_IDW_DOCKBAR_TOP;
    case Qt::BottomDockWidgetArea: return AFX_IDW_DOCKBAR_BOTTOM;
    default: return AFX_IDW_DOCKBAR_FLOAT;
    }
}

CFrameWnd* CControlBar::GetDockingFrame() const
{
    WindowRecord* record = RecordOf(m_hWnd);
    // The frame comes from the parent handle in the bar's record, not from Qt's parent, so a
    // floating bar still finds it. AttachMainWindow also adds Frame records with the CFrameWnd as
    // object, so the cast after the kind test holds for those as well.
    WindowRecord* frame = record ? RecordOf(record->parent) : nullptr;
    // Frame records are made by CFrameWnd::Create alone, with the frame as their object.
    return frame && frame->kind == WindowKind::Frame ? static_cast<CFrameWnd*>(frame->object) : nullptr;
}
