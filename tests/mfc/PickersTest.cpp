// The open-file dialog and the folder browser, answered by the test hooks: what the request
// carries, what comes back, and the browser's initialised and selection-changed notifications.
#include "MfcTestSupport.h"
#include "ScratchFolder.h"
#include "afxdlgs.h"
#include "commdlg.h"
#include "shlobj.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "standin_os.h"

namespace {

// Drives the open-file dialog and the folder browser with no user present: each test sets a hook
// that records the request and supplies the answer, then checks what the platform calls hand back
// to their caller. The hooks capture the test's locals by reference, so a test steers the next
// call by changing a local. The folder test has a second path: the browser also notifies Callback,
// which writes into the BrowserLog that the test passes through lParam.
CString Flavoured(const std::string& utf8) { return CString(cadtext::FromUtf8(utf8)); }

TEST(PickersTest, OpenFileRequestAndAnswer)
{
    HookScope hooks;
    cadmfc::FileDialogRequest seen;
    // Read by the hook at the time of each call, so assigning it sets the next reply. Left empty,
    // it makes the hook return false, which the dialog treats as cancelled.
    CString answer;
    cadmfc::SetFileDialogHook([&](const cadmfc::FileDialogRequest& request, CString& path) {
        seen = request;
        path = answer;
        return !answer.IsEmpty();
    });
    TCHAR file[1024] = {0};
    TCHAR title[1024] = {0};
    OPENFILENAME request{};
    request.lStructSize = sizeof request;
    // Label and pattern form a pair, each ended by a null, and one more null closes the list. That
    // is why a single filter is expected in the request.
    request.lpstrFilter = _T("DWG Files (*.dwg)\0*.dwg\0\0");
    request.lpstrDefExt = _T("dwg");
    request.lpstrFile = file;
    request.nMaxFile = 1024;
    request.lpstrFileTitle = title;
    request.nMaxFileTitle = 1024;

    answer = _T("/plans/site");
    ASSERT_TRUE(GetOpenFileName(&request));
    ASSERT_EQ(seen.filters.size(), 1u);
    EXPECT_EQ(seen.filters[0].first, _T("DWG Files (*.dwg)"));
    EXPECT_EQ(seen.filters[0].second, _T("*.dwg"));
    EXPECT_EQ(seen.defaultExtension, _T("dwg"));
    EXPECT_TRUE(seen.open);
    EXPECT_EQ(CString(file), _T("/plans/site.dwg")) << "a name without extension gets the default one";
    EXPECT_EQ(CString(title), _T("site.dwg"));
    // "/plans/" fills indexes 0 to 6, so the name starts at 7; "site." fills 7 to 11, so the
    // extension starts at 12.
    EXPECT_EQ(request.nFileOffset, 7);
    EXPECT_EQ(request.nFileExtension, 12);

    answer.Empty();
    // The buffer is input as well as output: its text on entry reaches the hook as initialName. An
    // extended error of 0 tells a cancel from a failure.
    file[0] = _T('x');
    file[1] = 0;
    EXPECT_FALSE(GetOpenFileName(&request)) << "cancelled";
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(seen.initialName, _T("x"));

    // A path that does not fit the caller's buffer fails; nothing cut is handed back.
    answer = _T("/a/rather/long/path.dwg");
    // The answer has 23 characters plus the null, far more than 8. Clearing the first character
    // beforehand lets the check below show that nothing was written.
    request.nMaxFile = 8;
    file[0] = 0;
    EXPECT_FALSE(GetOpenFileName(&request));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    EXPECT_EQ(file[0], TCHAR(0));

    // Must exist: a file that does not is refused.
    request.nMaxFile = 1024;
    request.Flags = OFN_FILEMUSTEXIST;
    answer = _T("/no/such/file.dwg");
    EXPECT_FALSE(GetOpenFileName(&request));

    // Here bars separate the filter's parts in place of nulls. The same hook answers, so the
    // request lands in seen again.
    CFileDialog dialog(TRUE, _T("dwg"), nullptr, 0, _T("DWG Files (*.dwg)|*.dwg||"));
    answer = _T("/plans/old.site.dwg");
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPathName(), _T("/plans/old.site.dwg"));
    EXPECT_EQ(dialog.GetFileName(), _T("old.site.dwg"));
    EXPECT_EQ(dialog.GetFileExt(), _T("dwg"));
    // Only the last dot splits the name, so the title keeps the earlier one.
    EXPECT_EQ(dialog.GetFileTitle(), _T("old.site"));
    ASSERT_EQ(seen.filters.size(), 1u);
    EXPECT_EQ(seen.filters[0].second, _T("*.dwg"));
}

// Shared by the test and Callback. The test fills in initialFolder; the vectors grow in order of
// arrival. It must outlive the browser calls, which hold only its address.
struct BrowserLog {
    CString initialFolder;
    std::vector<UINT> messages;
    std::vector<CString> selections;
};

// As the main dialog's folder picker does: on BFFM_INITIALIZED, select the initial folder.
int CALLBACK Callback(HWND window, UINT message, LPARAM lParam, LPARAM data)
{
    auto* log = reinterpret_cast<BrowserLog*>(data);
    // Logged before anything is selected, because selecting the initial folder brings a
    // BFFM_SELCHANGED of its own that must come later in the log.
    log->messages.push_back(message);
    if (message == BFFM_INITIALIZED && !log->initialFolder.IsEmpty()) {
        SendMessage(window, BFFM_SETSELECTION, TRUE, reinterpret_cast<LPARAM>(log->initialFolder.GetString()));
    }
    if (message == BFFM_SELCHANGED) {
        TCHAR path[MAX_PATH];
        EXPECT_TRUE(SHGetPathFromIDList(reinterpret_cast<LPCITEMIDLIST>(lParam), path));
        log->selections.push_back(CString(path));
    }
    return 0;
}

TEST(PickersTest, FolderBrowserNotifiesAndReturnsTheChosenFolder)
{
    HookScope hooks;
    fixtures::ScratchFolder folders;
    ASSERT_TRUE(folders.IsReady());
    ASSERT_TRUE(std::filesystem::create_directory(folders.File("first")));
    ASSERT_TRUE(std::filesystem::create_directory(folders.File("second")));
    const CString first = Flavoured(folders.File("first"));
    const CString second = Flavoured(folders.File("second"));
    BrowserLog log;
    log.initialFolder = first;

    CString selectionAtStart;
    CString title;
    UINT flags = 0;
    cadmfc::SetFolderBrowserHook([&](cadmfc::FolderBrowserSession& browser) {
        selectionAtStart = browser.Selection();
        title = browser.Title();
        flags = browser.Flags();
        EXPECT_TRUE(IsWindow(browser.Window()));
        browser.Select(Flavoured(folders.File("no-such-folder")));  // ignored, as the shell does
        browser.Select(second);
        return true;
    });
    TCHAR display[MAX_PATH] = {0};
    BROWSEINFO info{};
    info.pszDisplayName = display;
    info.lpszTitle = _T("Please select directory");
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = &Callback;
    info.lParam = reinterpret_cast<LPARAM>(&log);
    LPITEMIDLIST chosen = SHBrowseForFolder(&info);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(selectionAtStart, first) << "the initial folder, selected on BFFM_INITIALIZED";
    EXPECT_EQ(title, _T("Please select directory"));
    EXPECT_EQ(flags, static_cast<UINT>(BIF_RETURNONLYFSDIRS));
    // The callback's selection of first gives one change and the hook's selection of second gives
    // the other; the folder that does not exist adds none.
    EXPECT_EQ(log.messages, (std::vector<UINT>{BFFM_INITIALIZED, BFFM_SELCHANGED, BFFM_SELCHANGED}));
    EXPECT_EQ(log.selections, (std::vector<CString>{first, second}));
    TCHAR path[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDList(chosen, path));
    EXPECT_EQ(CString(path), second);
    EXPECT_EQ(CString(display), _T("second"));
    // The returned list belongs to the caller, who frees it through the shell's allocator and then
    // releases the allocator itself.
    LPMALLOC allocator = nullptr;
    ASSERT_EQ(SHGetMalloc(&allocator), S_OK);
    allocator->Free(chosen);
    allocator->Release();
    EXPECT_FALSE(SHGetPathFromIDList(chosen, path)) << "a freed list names nothing";
    EXPECT_EQ(path[0], TCHAR(0));

    cadmfc::SetFolderBrowserHook([](cadmfc::FolderBrowserSession&) { return false; });
    EXPECT_EQ(SHBrowseForFolder(&info), nullptr) << "cancelled";
}

}  // namespace
