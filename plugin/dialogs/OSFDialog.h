// The drawing file picker of the main dialog: COSFDialog holds the system's open-file request with
// its two buffers, and PickDrawingFile asks for one drawing with it.
#pragma once

#include <afxstr.h>
#include <commdlg.h>

class COSFDialog {
public:
    // The owner is the host's main window; everything else is empty until it is set.
    COSFDialog();
    virtual ~COSFDialog() = default;
    COSFDialog(const COSFDialog&) = delete;
    COSFDialog& operator=(const COSFDialog&) = delete;

    // Pairs of texts "shown\0patterns\0...", ending in an empty text; the caller keeps them alive.
    void SetFilter(LPCTSTR filter) { m_request.lpstrFilter = filter; }
    void SetDefaultExtension(LPCTSTR extension) { m_request.lpstrDefExt = extension; }
    void SetTitle(LPCTSTR title) { m_request.lpstrTitle = title; }
    void SetFlags(DWORD flags) { m_request.Flags = flags; }

    // Shows the system's open-file dialog: TRUE when a file was chosen.
    BOOL ShowOpenDialog();
    // The chosen file's full path, and its name.
    LPCTSTR FileName() const { return m_fileName; }
    LPCTSTR FileTitle() const { return m_fileTitle; }

private:
    OPENFILENAME m_request{};
    TCHAR m_fileName[1024] = {0};
    TCHAR m_fileTitle[1024] = {0};
};

// Asks for one drawing (the host's drawing files, *.dwg and *.dxf; a name typed without extension
// gets ".dwg", and need not exist). The full path, or an empty text when the user cancels.
CString PickDrawingFile();
