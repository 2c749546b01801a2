// The application object, the main window, the application's name and the extension-module records.
#include "afxapp.h"

#include "QtText.h"

#include <QApplication>

CWinApp* AfxGetApp()
{
    // Built on the first call and kept until the program ends, so every caller shares this one
    // object, with its main window and cached name.
    static CWinApp application;
    return &application;
}

CWnd* AfxGetMainWnd()
{
    return AfxGetApp()->m_pMainWnd;
}

void AfxSetMainWnd(CWnd* window)
{
    AfxGetApp()->m_pMainWnd = window;
}

LPCTSTR AfxGetAppName()
{
    CWinApp* application = AfxGetApp();
    // The name is looked up once and kept: a display name set after the first call is not seen.
    // With no QApplication or an empty display name it becomes "cadhost".
    if (application->m_appName.IsEmpty()) {
        const QString name = QApplication::instance() ? QApplication::applicationDisplayName() : QString();
        application->m_appName = CString(cadmfc::FromQString(name.isEmpty() ? QStringLiteral("cadhost") : name));
    }
    return application->m_appName;
}

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& module, HMODULE handle)
{
    module.hModule = handle;
    module.hResource = handle;
    module.bInitialized = TRUE;
    return TRUE;
}

// Only the flag is cleared; both handles stay in the record.
void AfxTermExtensionModule(AFX_EXTENSION_MODULE& module, BOOL)
{
    module.bInitialized = FALSE;
}

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& module, BOOL) : m_hModule(module.hModule), m_hResource(module.hResource) {}
