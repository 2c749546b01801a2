// The host's docking bar on a Qt dock widget: the bar's window is the dock's content area, the
// dock around it is what shows, floats and docks. Places and sizes are remembered by tool id for
// the session, so a bar made again with the same id comes back where and as large as the user
// left it.
#include "acui.h"

#include "QtText.h"
#include "WindowCreation.h"
#include "WindowEvents.h"
#include "WindowRecord.h"
#include "WindowText.h"
#include "afxqt.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QMainWindow>

#include <cstdio>
#include <map>
#include <string>

using cadmfc::RecordOf;
using cadmfc::WindowKind;
using cadmfc::WindowRecord;

namespace {

struct Place {
    UINT dockBarId = AFX_IDW_DOCKBAR_FLOAT;
    QRect floatingGeometry;
    QSize size;
};

std::map<std::string, Place>& Places()
{
    static std::map<std::string, Place> places;
    return places;
}

std::string KeyOf(const CLSID& id)
{
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", id.Data1, id.Data2, id.Data3,
                  id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
    return text;
}

QDockWidget* DockOf(HWND bar)
{
    WindowRecord* record = RecordOf(bar);
    return record ? qobject_cast<QDockWidget*>(record->outer.data()) : nullptr;
}

// Set on a dock once it has been on screen: only then is its size one the user has seen and
// perhaps chosen, and worth remembering.
const char* const kShownProperty = "cadmfcBarShown";

// A docked bar's width (at the left or the right edge) or height (at the top or the bottom) is
// its dock area's, which resizing the dock widget does not change: the main window is asked, as a
// drag of the area's separator does. Asked while the bar is hidden, the area keeps the size for
// the bar's next show.
void ApplySize(QDockWidget* dock, const QSize& size)
{
    auto* window = qobject_cast<QMainWindow*>(dock->parentWidget());
    const Qt::DockWidgetArea area = window && !dock->isFloating() ? window->dockWidgetArea(dock) : Qt::NoDockWidgetArea;
    switch (area) {
    case Qt::LeftDockWidgetArea:
    case Qt::RightDockWidgetArea: window->resizeDocks({dock}, {size.width()}, Qt::Horizontal); break;
    case Qt::TopDockWidgetArea:
    case Qt::BottomDockWidgetArea: window->resizeDocks({dock}, {size.height()}, Qt::Vertical); break;
    default: dock->resize(size); break;
    }
}

// The dock's close button asks the bar first.
class CloseRequests : public QObject {
public:
    CloseRequests(QObject* parent, HWND bar, CAdUiDockControlBar* object) : QObject(parent), m_bar(bar), m_object(object) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Shown, or laid out anew while on screen (a bar that stays visible gets no new show).
        if (event->type() == QEvent::Show || (event->type() == QEvent::Resize && static_cast<QWidget*>(watched)->isVisible()))
            watched->setProperty(kShownProperty, true);
        if (event->type() != QEvent::Close) return false;
        // The object is used only while the registry still names it the bar's object.
        if (CWnd::FromHandle(m_bar) != m_object) return false;
        if (m_object->OnClosing()) return false;
        event->ignore();
        return true;
    }

private:
    HWND m_bar;
    CAdUiDockControlBar* m_object;
};

}  // namespace

void cadmfc::ForgetDockBarPlaces()
{
    Places().clear();
}

BEGIN_MESSAGE_MAP(CAdUiDockControlBar, CControlBar)
    ON_WM_CREATE()
    ON_WM_SIZE()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CAcUiDockControlBar, CAdUiDockControlBar)
END_MESSAGE_MAP()

CAdUiDockControlBar::CAdUiDockControlBar() = default;

CAdUiDockControlBar::~CAdUiDockControlBar()
{
    if (m_hWnd) CAdUiDockControlBar::DestroyWindow();
}

BOOL CAdUiDockControlBar::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id, void*)
{
    if (m_hWnd) return FALSE;
    cadmfc::EnsureGuiApplication();
    CWnd* frame = parent ? parent : AfxGetMainWnd();
    WindowRecord* frameRecord = frame ? RecordOf(frame->m_hWnd) : nullptr;
    auto* window = frameRecord ? qobject_cast<QMainWindow*>(frameRecord->outer.data()) : nullptr;
    if (!window) return FALSE;
    auto* dock = new QDockWidget(window);
    auto* content = new QWidget(dock);
    dock->setWidget(content);
    dock->setVisible(false);
    window->addDockWidget(Qt::RightDockWidgetArea, dock);
    dock->hide();
    WindowRecord& record = cadmfc::WindowRegistry::Instance().Add(WindowKind::DockBar, content, dock, this, frame->m_hWnd);
    record.id = static_cast<int>(id);
    record.style = style;
    cadmfc::ApplyText(record, windowName ? windowName : _T(""));
    dock->resize(std::max(1, static_cast<int>(rect.right - rect.left)), std::max(1, static_cast<int>(rect.bottom - rect.top)));
    dock->installEventFilter(new CloseRequests(dock, record.handle, this));
    cadmfc::WindowEvents::Watch(content);
    const HWND handle = record.handle;
    if (!cadmfc::SendCreate(handle, className, windowName, nullptr)) return FALSE;
    if (style & WS_VISIBLE) dock->show();
    return TRUE;
}

BOOL CAdUiDockControlBar::Create(CWnd* parent, LPCTSTR title)
{
    return Create(AfxRegisterWndClass(CS_DBLCLKS), title, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 150, 100), parent, 0);
}

int CAdUiDockControlBar::OnCreate(LPCREATESTRUCT create)
{
    return CControlBar::OnCreate(create);
}

void CAdUiDockControlBar::OnSize(UINT, int cx, int cy)
{
    CRect rect(0, 0, cx, cy);
    SizeChanged(&rect, IsFloating(), 0);
}

void CAdUiDockControlBar::SetToolID(const CLSID* toolId)
{
    if (!toolId) return;
    m_toolId = *toolId;
    m_hasToolId = true;
    if (QDockWidget* dock = DockOf(m_hWnd)) dock->setObjectName(QString::fromStdString(KeyOf(m_toolId)));
}

void CAdUiDockControlBar::GetToolID(CLSID* toolId) const
{
    if (toolId) *toolId = m_toolId;
}

BOOL CAdUiDockControlBar::RestoreControlBar(UINT defaultDockBarId, CRect* desired)
{
    CFrameWnd* frame = GetDockingFrame();
    QDockWidget* dock = DockOf(m_hWnd);
    if (!frame || !dock) return FALSE;
    Place place;
    place.dockBarId = defaultDockBarId;
    if (desired && !desired->IsRectEmpty()) place.size = QSize(desired->Width(), desired->Height());
    if (m_hasToolId) {
        const auto remembered = Places().find(KeyOf(m_toolId));
        if (remembered != Places().end()) place = remembered->second;
    }
    // An edge the bar may no longer dock at gives way to the default.
    const DWORD allowed = GetEnabledAlignment();
    const auto edgeAllowed = [allowed](UINT id) {
        switch (id) {
        case AFX_IDW_DOCKBAR_LEFT: return (allowed & CBRS_ALIGN_LEFT) != 0;
        case AFX_IDW_DOCKBAR_RIGHT: return (allowed & CBRS_ALIGN_RIGHT) != 0;
        case AFX_IDW_DOCKBAR_TOP: return (allowed & CBRS_ALIGN_TOP) != 0;
        case AFX_IDW_DOCKBAR_BOTTOM: return (allowed & CBRS_ALIGN_BOTTOM) != 0;
        default: return true;
        }
    };
    if (!edgeAllowed(place.dockBarId)) place.dockBarId = defaultDockBarId;
    if (place.dockBarId == AFX_IDW_DOCKBAR_FLOAT) {
        dock->setFloating(true);
        if (place.floatingGeometry.isValid()) dock->setGeometry(place.floatingGeometry);
    } else {
        frame->DockControlBar(this, place.dockBarId, nullptr);
    }
    if (place.size.isValid()) ApplySize(dock, place.size);
    m_restoredSize = CSize(place.size.width(), place.size.height());
    // What showed before the bar had its place and size (a bar created visible shows at once, at
    // the dock area's narrowest) is no one's choice: only what shows from here on counts.
    dock->setProperty(kShownProperty, false);
    return TRUE;
}

void CAdUiDockControlBar::GetUsedRect(CRect& rect)
{
    GetClientRect(&rect);
}

void CAdUiDockControlBar::RememberPlace()
{
    QDockWidget* dock = DockOf(m_hWnd);
    if (!dock || !m_hasToolId) return;
    Place place;
    place.dockBarId = GetDockBarId();
    place.floatingGeometry = dock->isFloating() ? dock->geometry() : QRect();
    // A bar that never showed keeps the size it was given: the size of a dock that was never laid
    // out is no one's choice.
    place.size = dock->property(kShownProperty).toBool() ? dock->size() : QSize(m_restoredSize.cx, m_restoredSize.cy);
    if (place.size.isEmpty()) place.size = QSize();
    Places()[KeyOf(m_toolId)] = place;
}

BOOL CAdUiDockControlBar::DestroyWindow()
{
    RememberPlace();
    return CControlBar::DestroyWindow();
}

void CAdUiDockControlBar::SizeChanged(CRect*, BOOL, int) {}

bool CAdUiDockControlBar::OnClosing()
{
    return true;
}
