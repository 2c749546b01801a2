// CFileDialog: the open-file (or save-file) dialog with a filter written "Shown|*.ext||".
#pragma once

#include "afxwnd.h"
#include "commdlg.h"

#include <vector>

class CFileDialog : public CWnd {
public:
    explicit CFileDialog(BOOL openFileDialog, LPCTSTR defaultExtension = nullptr, LPCTSTR fileName = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr,
                         CWnd* parent = nullptr);

    // IDOK when a file was chosen, IDCANCEL otherwise.
    virtual INT_PTR DoModal();
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;

    OPENFILENAME m_ofn{};

private:
    BOOL m_open;
    std::vector<TCHAR> m_filter;
    std::vector<TCHAR> m_file;
    std::vector<TCHAR> m_title;
    CString m_defaultExtension;
};
