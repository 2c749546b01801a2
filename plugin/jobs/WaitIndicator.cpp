#include "jobs/WaitIndicator.h"

#include "jobs/DlgWait.h"
#include "module/ModuleStrings.h"
#include "settings/SettingsStore.h"
#include "resources/resource.h"

#include <aced.h>
#include <afxwaitcursor.h>
#include <afxwnd.h>

WaitIndicator::WaitIndicator(const TCHAR* label) : m_label(label ? label : _T(""))
{
    CWnd* mainWindow = AfxGetMainWnd();
    if (!mainWindow) {
        acutPrintf(_T("\n"));
        return;
    }
    // What the command left in the main window (the answered prompt above all) shows before the
    // wait; then the wait window, modeless over the main window, centred, shown without taking
    // the focus and painted now: no message is processed until the comparison is over.
    mainWindow->UpdateWindow();
    m_window = std::make_unique<CDlgWait>();
    if (m_window->Create(IDD_DLGWAIT, mainWindow)) {
        m_window->CenterWindow(mainWindow);
        m_window->SetLabelText(m_label.c_str());
        m_window->ShowWindow(SW_SHOWNOACTIVATE);
        m_window->UpdateWindow();
    } else {
        m_window.reset();
    }
    m_cursor = std::make_unique<CWaitCursor>();
}

WaitIndicator::~WaitIndicator()
{
    // Also left while an allocation failure unwinds the comparison: what fails here for want of
    // memory is passed over, since nothing may leave a destructor.
    try {
        m_cursor.reset();
        if (m_window) {
            m_window->DestroyWindow();
            m_window.reset();
            // The saves and the opening of the result come next, still without messages: the main
            // window paints where the wait window was, so the wait does not seem to go on.
            if (CWnd* mainWindow = AfxGetMainWnd()) mainWindow->UpdateWindow();
            sayUnrelated();
            return;
        }
        // Said once the progress line is done; its own line break ends that line.
        if (!AfxGetMainWnd() && !m_unrelated) acutPrintf(_T("\n"));
        sayUnrelated();
    } catch (...) {
    }
}

void WaitIndicator::entitiesDone(size_t done, size_t total)
{
    const int percent = total ? static_cast<int>(done * 100 / total) : 100;
    if (percent == m_lastPercent) return;
    m_lastPercent = percent;
    if (m_window) {
        m_window->SetProgress(percent);
        return;
    }
    if (!AfxGetMainWnd()) acutPrintf(ModuleString(IDS_COMPARING_CONSOLE).c_str(), m_label.c_str(), percent);
}

void WaitIndicator::drawingsLookUnrelated()
{
    m_unrelated = true;
}

void WaitIndicator::sayUnrelated() const
{
    if (m_unrelated) acutPrintf(ModuleString(IDS_DRAWINGS_UNRELATED).c_str(), SettingsFilePath());
}

namespace {

ResultWait* g_resultWait = nullptr;  // the one under way

}  // namespace

ResultWait::ResultWait(bool showingResult)
{
    CWnd* mainWindow = AfxGetMainWnd();
    if (!mainWindow) return;
    m_cursor = std::make_unique<CWaitCursor>();
    g_resultWait = this;
    if (!showingResult) return;
    acutPrintf(ModuleString(IDS_OPENING_RESULT).c_str());
    mainWindow->UpdateWindow();  // the line shows now, not once the result is up
}

ResultWait::~ResultWait()
{
    end();
}

void ResultWait::drawResult()
{
    if (!m_cursor) return;
    if (CWnd* mainWindow = AfxGetMainWnd()) mainWindow->UpdateWindow();
}

void ResultWait::end()
{
    m_cursor.reset();
    if (g_resultWait == this) g_resultWait = nullptr;
}

void ShowJobMessage(const TCHAR* text)
{
    // The user is asked: the hourglass would say there is nothing to do.
    if (g_resultWait) g_resultWait->end();
    if (AfxGetMainWnd()) {
        AfxMessageBox(text ? text : _T(""), MB_OK);
        return;
    }
    acutPrintf(_T("\n%s\n"), text ? text : _T(""));
}
