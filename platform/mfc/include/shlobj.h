// The shell's folder browser. SHBrowseForFolder shows it; its callback hears BFFM_INITIALIZED
// when the browser is up (the time to send BFFM_SETSELECTION) and BFFM_SELCHANGED at every change
// of the selected folder. The chosen folder comes back as an item id list, turned into a path with
// SHGetPathFromIDList and freed with the shell's allocator (CoTaskMemFree or SHGetMalloc's Free).
#pragma once

#include "winuser.h"

struct ITEMIDLIST;
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;
typedef LPITEMIDLIST PIDLIST_ABSOLUTE;
typedef LPCITEMIDLIST PCIDLIST_ABSOLUTE;

typedef long HRESULT;
typedef uint32_t ULONG;
#define S_OK (static_cast<HRESULT>(0))
#define E_FAIL (static_cast<HRESULT>(0x80004005L))
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

typedef int(CALLBACK* BFFCALLBACK)(HWND window, UINT message, LPARAM lParam, LPARAM data);

struct BROWSEINFO {
    HWND hwndOwner;
    LPCITEMIDLIST pidlRoot;  // null: the whole file system
    LPTSTR pszDisplayName;   // receives the chosen folder's name; MAX_PATH characters
    LPCTSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
};
typedef BROWSEINFO* LPBROWSEINFO;

#define BIF_RETURNONLYFSDIRS 0x00000001
#define BIF_DONTGOBELOWDOMAIN 0x00000002
#define BIF_STATUSTEXT 0x00000004
#define BIF_EDITBOX 0x00000010
#define BIF_NEWDIALOGSTYLE 0x00000040
#define BIF_NONEWFOLDERBUTTON 0x00000200

#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2
#define BFFM_VALIDATEFAILED 3
#define BFFM_SETSTATUSTEXTA (WM_USER + 100)
#define BFFM_ENABLEOK (WM_USER + 101)
#define BFFM_SETSELECTIONA (WM_USER + 102)
#define BFFM_SETSELECTIONW (WM_USER + 103)
#define BFFM_SETSTATUSTEXTW (WM_USER + 104)
#ifdef CAD_UNICODE
#define BFFM_SETSELECTION BFFM_SETSELECTIONW
#define BFFM_SETSTATUSTEXT BFFM_SETSTATUSTEXTW
#else
#define BFFM_SETSELECTION BFFM_SETSELECTIONA
#define BFFM_SETSTATUSTEXT BFFM_SETSTATUSTEXTA
#endif

// Null when the user cancelled.
LPITEMIDLIST SHBrowseForFolder(LPBROWSEINFO info);
// The folder's path into a buffer of MAX_PATH characters; FALSE (and an empty buffer) when the
// list names nothing or the path does not fit.
BOOL SHGetPathFromIDList(LPCITEMIDLIST list, LPTSTR path);
BOOL SHGetPathFromIDListEx(LPCITEMIDLIST list, LPTSTR path, DWORD size, int flags);
void CoTaskMemFree(void* memory);

// The shell's allocator, for freeing item id lists.
struct IMalloc {
    virtual void* Alloc(size_t size) = 0;
    virtual void Free(void* memory) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IMalloc() = default;
};
typedef IMalloc* LPMALLOC;
HRESULT SHGetMalloc(LPMALLOC* allocator);
