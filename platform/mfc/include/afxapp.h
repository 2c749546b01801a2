// The application object and the extension-module records a plug-in module keeps. The host owns
// the one application; plug-ins reach it through AfxGetApp.
#pragma once

#include "afxwnd.h"

class CWinApp : public CCmdTarget {
public:
    CWnd* m_pMainWnd = nullptr;
    CString m_appName;

    HCURSOR LoadStandardCursor(LPCTSTR name) const { return ::LoadCursor(nullptr, name); }
    // Cursors of the application's own resources are not kept: null, the pointer keeps its shape.
    HCURSOR LoadCursor(UINT) const { return nullptr; }
    CWnd* GetMainWnd() const { return m_pMainWnd; }
};

// Never null: the framework's own application object.
CWinApp* AfxGetApp();

// What a plug-in module remembers of itself for the framework: its module and resource handles.
struct AFX_EXTENSION_MODULE {
    BOOL bInitialized = FALSE;
    HMODULE hModule = nullptr;
    HMODULE hResource = nullptr;
};

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& module, HMODULE handle);
void AfxTermExtensionModule(AFX_EXTENSION_MODULE& module, BOOL all = FALSE);

// Joins an extension module to the framework's chain; the resource lookups do not search the chain
// (only the current resource module counts), so it only records the module.
class CDynLinkLibrary : public CCmdTarget {
public:
    explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& module, BOOL system = FALSE);
    HMODULE m_hModule;
    HMODULE m_hResource;
};
