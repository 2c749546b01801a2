#include "jobs/DirectoryComparison.h"

#include "jobs/CompareJob.h"
#include "module/ModuleStrings.h"
#include "settings/ResultBaseFolder.h"

#include <afxwnd.h>
#include <shellapi.h>
#include <windows.h>

namespace {

// The listings of the host's drawing files, one after the other.
const TCHAR* const kDrawingPatterns[] = {_T("*.dwg"), _T("*.dxf")};

// Closes a listing on every way out.
class FileSearch {
public:
    FileSearch(const TString& pattern, WIN32_FIND_DATA& found) : m_handle(FindFirstFile(pattern.c_str(), &found)) {}
    ~FileSearch()
    {
        if (found()) FindClose(m_handle);
    }
    FileSearch(const FileSearch&) = delete;
    FileSearch& operator=(const FileSearch&) = delete;
    bool found() const { return m_handle != INVALID_HANDLE_VALUE; }
    bool next(WIN32_FIND_DATA& found) const { return FindNextFile(m_handle, &found) != FALSE; }

private:
    HANDLE m_handle;
};

// A folder as the user typed it, with or without its final separator, and a name in it.
TString Joined(const TCHAR* folder, const TCHAR* name)
{
    TString path = folder;
    if (!path.empty() && path.back() != PATH_SEPARATOR) path += PATH_SEPARATOR;
    return path + name;
}

bool IsFile(const WIN32_FIND_DATA& found)
{
    return !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && _tcscmp(found.cFileName, _T(".")) != 0 &&
           _tcscmp(found.cFileName, _T("..")) != 0;
}

// The file of folder 2 with the name, compared as the file system compares names, spelled as
// folder 2 holds it. The name is looked up as a pattern, so a name with "?" or "*" (which the
// real platform's names cannot hold) could match others: only the one equal to it counts.
bool FindPartner(const TCHAR* folder2, const TCHAR* name, TString& partner)
{
    WIN32_FIND_DATA found;
    FileSearch search(Joined(folder2, name), found);
    if (!search.found()) return false;
    do {
        if (IsFile(found) && lstrcmpi(found.cFileName, name) == 0) {
            partner = Joined(folder2, found.cFileName);
            return true;
        }
    } while (search.next(found));
    return false;
}

}  // namespace

bool CompareDirectories(const TCHAR* folder1, const TCHAR* folder2)
{
    bool comparedAny = false;
    for (const TCHAR* pattern : kDrawingPatterns) {
        WIN32_FIND_DATA found;
        FileSearch search(Joined(folder1, pattern), found);
        if (!search.found()) continue;
        do {
            if (!IsFile(found)) continue;
            TString partner;
            // A drawing without a partner is skipped without a word.
            if (!FindPartner(folder2, found.cFileName, partner)) continue;
            const TString drawing1 = Joined(folder1, found.cFileName);
            if (RunCompareJob(drawing1.c_str(), partner.c_str(), false)) comparedAny = true;
        } while (search.next(found));
    }
    if (!comparedAny) {
        AfxMessageBox(ModuleString(IDS_DIRECTORIES_FAILED).c_str(), MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (AfxMessageBox(ModuleString(IDS_DIRECTORIES_COMPLETE).c_str(), MB_YESNO | MB_ICONINFORMATION) == IDYES) {
        // Where the desktop has no opener, nothing opens; the answer is not examined.
        ShellExecute(nullptr, _T("open"), GetResultBaseFolder().c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
    return true;
}
