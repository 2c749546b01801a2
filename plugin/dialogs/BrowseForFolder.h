// The folder picker: CBrowseForFolder holds the shell's folder-browse request and hears its two
// notifications; CSBDestination selects an initial folder when the browser comes up.
#pragma once

#include <afxstr.h>
#include <shlobj.h>

class CBrowseForFolder {
public:
    // The title is a string-table entry of the plug-in; root none is the whole file system.
    CBrowseForFolder(HWND owner, int titleId, LPCITEMIDLIST root = nullptr);
    virtual ~CBrowseForFolder() = 0;
    CBrowseForFolder(const CBrowseForFolder&) = delete;
    CBrowseForFolder& operator=(const CBrowseForFolder&) = delete;

    void SetFlags(UINT flags) { m_flags = flags; }
    // Shows the browser: true when the user confirmed a folder, which GetSelectedFolder then gives
    // (without a trailing separator). Cancelled, the folder chosen before stays.
    bool SelectFolder();
    const CString& GetSelectedFolder() const { return m_selected; }

protected:
    virtual void OnInit() {}
    virtual void OnSelChanged(LPCITEMIDLIST) {}
    // Selects a folder in the open browser.
    void SetSelection(LPCTSTR folder) const;
    // The browser's window while it is open, else null.
    HWND BrowserWindow() const { return m_browser; }

private:
    static int CALLBACK Notify(HWND window, UINT message, LPARAM lParam, LPARAM self);

    HWND m_owner;
    LPCITEMIDLIST m_root;
    CString m_title;
    UINT m_flags = 0;
    TCHAR m_displayName[1024] = {0};  // the chosen folder's name, then its path
    CString m_selected;
    HWND m_browser = nullptr;
};

class CSBDestination : public CBrowseForFolder {
public:
    CSBDestination(HWND owner, int titleId) : CBrowseForFolder(owner, titleId) {}
    ~CSBDestination() override = default;
    void SetInitialSelection(const CString& folder) { m_initial = folder; }

protected:
    void OnInit() override;

private:
    CString m_initial;
};
