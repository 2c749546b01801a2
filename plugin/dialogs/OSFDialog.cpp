/*
 * Asks for a drawing with the system's open dialog. The constructor points the request at the
 * object's own buffers, PickDrawingFile adds filter and extension, and the chosen path is returned
 * as a string of its own.
 */
#include "dialogs/OSFDialog.h"

#include "module/ModuleStrings.h"

#include <afxwnd.h>

COSFDialog::COSFDialog()
{
    CWnd* mainWindow = AfxGetMainWnd();
    m_request.lStructSize = sizeof m_request;
    m_request.hwndOwner = mainWindow ? mainWindow->m_hWnd : nullptr;
    m_request.lpstrFile = m_fileName;
    m_request.nMaxFile = 1024;
    m_request.lpstrFileTitle = m_fileTitle;
    m_request.nMaxFileTitle = 1024;
}

BOOL COSFDialog::ShowOpenDialog()
{
    return GetOpenFileName(&m_request);
}

namespace {

// "shown\0patterns\0" for each kind, then the end: both kinds first, then each on its own.
TString DrawingFilter()
{
    const struct {
        int shown;
        const TCHAR* patterns;
    } kinds[] = {
        {IDS_FILTER_DRAWINGS, _T("*.dwg;*.dxf")},
        {IDS_FILTER_DWG, _T("*.dwg")},
        {IDS_FILTER_DXF, _T("*.dxf")},
    };
    TString filter;
    for (const auto& kind : kinds) {
        filter += ModuleString(kind.shown);
        // Added as a character, since a null appended as a string literal would add nothing.
        filter += TCHAR(0);
        filter += kind.patterns;
        filter += TCHAR(0);
    }
    filter += TCHAR(0);
    return filter;
}

}  // namespace

CString PickDrawingFile()
{
    // Lives until the function returns, so the pointer passed to SetFilter stays valid while the
    // dialog is open.
    const TString filter = DrawingFilter();
    COSFDialog picker;
    picker.SetFilter(filter.c_str());
    picker.SetDefaultExtension(_T("dwg"));
    if (!picker.ShowOpenDialog()) return CString();
    return CString(picker.FileName());
}
