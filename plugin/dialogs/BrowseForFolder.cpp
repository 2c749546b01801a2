/*
 * Runs the shell's folder picker and keeps the chosen path in m_selected. While SHBrowseForFolder
 * blocks, it calls Notify, which finds the object through lParam and hands events to OnInit and
 * OnSelChanged.
 */
#include "dialogs/BrowseForFolder.h"

#include "module/ModuleStrings.h"

CBrowseForFolder::CBrowseForFolder(HWND owner, int titleId, LPCITEMIDLIST root)
    : m_owner(owner), m_root(root), m_title(ModuleString(titleId).c_str())
{
}

CBrowseForFolder::~CBrowseForFolder() = default;

bool CBrowseForFolder::SelectFolder()
{
    BROWSEINFO request{};
    request.hwndOwner = m_owner;
    request.pidlRoot = m_root;
    request.pszDisplayName = m_displayName;
    request.lpszTitle = m_title;
    request.ulFlags = m_flags;
    request.lpfn = &CBrowseForFolder::Notify;
    request.lParam = reinterpret_cast<LPARAM>(this);
    LPITEMIDLIST chosen = SHBrowseForFolder(&request);
    // The picker's window is gone once the call returns, so SetSelection must no longer send to
    // it.
    m_browser = nullptr;
    if (!chosen) return false;
    const BOOL found = SHGetPathFromIDListEx(chosen, m_displayName, 1024, 0);
    LPMALLOC allocator = nullptr;
    // The caller owns the returned ID list, so it is freed before the test for a failed path
    // look-up.
    if (SUCCEEDED(SHGetMalloc(&allocator)) && allocator) {
        allocator->Free(chosen);
        allocator->Release();
    }
    if (!found) return false;
    m_selected = m_displayName;
    return true;
}

void CBrowseForFolder::SetSelection(LPCTSTR folder) const
{
    if (m_browser) ::SendMessage(m_browser, BFFM_SETSELECTION, TRUE, reinterpret_cast<LPARAM>(folder));
}

int CALLBACK CBrowseForFolder::Notify(HWND window, UINT message, LPARAM lParam, LPARAM self)
{
    auto* picker = reinterpret_cast<CBrowseForFolder*>(self);
    // Stored before the dispatch, because SetSelection, which OnInit may call, does nothing
    // without a window.
    picker->m_browser = window;
    switch (message) {
    case BFFM_INITIALIZED: picker->OnInit(); break;
    case BFFM_SELCHANGED: picker->OnSelChanged(reinterpret_cast<LPCITEMIDLIST>(lParam)); break;
    default: break;
    }
    return 0;
}

void CSBDestination::OnInit()
{
    if (!m_initial.IsEmpty()) SetSelection(m_initial);
}
