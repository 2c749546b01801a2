// The message map walk, and the counted wait cursor of CCmdTarget.
#include "afxwnd.h"

#include "afxwaitcursor.h"

#include <memory>
#include <vector>

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The entry without a function ends the list, and the null base getter below ends the walk up
    // the classes in DispatchMessageMap.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

BOOL CCmdTarget::DispatchMessageMap(UINT message, UINT code, UINT id, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    LRESULT ignored = 0;
    // Handlers can then write through result without testing it.
    if (!result) result = &ignored;
    // The most derived class first; the first matching entry wins, so a class overrides its bases.
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->pfn; ++entry) {
            if (entry->nMessage != message || entry->nCode != code) continue;
            const bool byId = message == WM_COMMAND || message == WM_NOTIFY;
            // Commands and notifications also match on an id range, both ends included: an entry
            // for 100 to 105 takes 105 but not 106. Other messages ignore the id.
            if (byId && (id < entry->nID || id > entry->nLastID)) continue;
            // The handler's own answer is returned, so even FALSE ends the search.
            return entry->pfn(this, wParam, lParam, result);
        }
    }
    return FALSE;
}

namespace {

std::vector<std::unique_ptr<CWaitCursor>>& WaitCursors()
{
    static std::vector<std::unique_ptr<CWaitCursor>> cursors;
    return cursors;
}

}  // namespace

void CCmdTarget::BeginWaitCursor()
{
    WaitCursors().push_back(std::make_unique<CWaitCursor>());
}

void CCmdTarget::EndWaitCursor()
{
    // The newest cursor goes first, and a call without a matching BeginWaitCursor does nothing.
    if (!WaitCursors().empty()) WaitCursors().pop_back();
}

void CCmdTarget::RestoreWaitCursor()
{
    if (!WaitCursors().empty()) WaitCursors().back()->Restore();
}
