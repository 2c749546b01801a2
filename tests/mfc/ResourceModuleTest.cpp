// The module resource stack: strings and templates come from the current resource module, which
// push and pop switch; a module that unloads takes its resources with it.
#include "MfcTestSupport.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>

namespace {

// Opens a second shared library with dlopen and checks which module's resources answer a string or
// dialog lookup. LoadedModule owns the library and closes it, while HandleOf asks the library's
// exported function for the handle its resources go by. The tests push and pop that handle on a
// stack that plain lookups consult, so a handle left pushed would stay current for the lookups
// that follow. A separate test walks the string table reached with a null handle, including two
// ids that have no entry.
struct ModuleCloser {
    void operator()(void* module) const
    {
        if (module) ::dlclose(module);
    }
};
using LoadedModule = std::unique_ptr<void, ModuleCloser>;

// The lookup by plain name works because the library exports the function as extern "C". A missing
// symbol gives null, which the caller asserts on.
HINSTANCE HandleOf(void* module)
{
    using HandleFunction = HINSTANCE (*)();
    auto function = reinterpret_cast<HandleFunction>(::dlsym(module, "OtherModuleHandle"));
    return function ? function() : nullptr;
}

// The result of LoadString is dropped, so a failed load reads as empty text; the check after
// unloading relies on that.
CString LoadedText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

TEST(ResourceModuleTest, LookupsFollowTheCurrentModuleThroughPushAndPop)
{
    HookScope hooks;
    // RTLD_NOW resolves every symbol here, so an unresolved one fails at this assertion and not in
    // the middle of a lookup.
    LoadedModule module(::dlopen(MFC_OTHER_MODULE, RTLD_NOW | RTLD_LOCAL));
    ASSERT_NE(module, nullptr) << ::dlerror();
    const HINSTANCE other = HandleOf(module.get());
    ASSERT_NE(other, nullptr);

    ASSERT_EQ(AfxGetResourceHandle(), nullptr) << "the executable's resources are current to begin with";
    EXPECT_EQ(LoadedText(IDS_SELECT_DIRECTORY), _T("Please select directory"));

    CadPushResourceHandle(other);
    EXPECT_EQ(AfxGetResourceHandle(), other);
    EXPECT_EQ(LoadedText(IDS_SELECT_DIRECTORY), _T("Text of the other module"));
    CString missing(_T("stale"));
    EXPECT_FALSE(missing.LoadString(IDS_PALETTE_CAPTION)) << "the other module has no entry 14";
    EXPECT_TRUE(missing.IsEmpty());
    // Templates too: the other module's dialog is found, the plug-in's are not.
    bool sawOther = false;
    // The hook ends the dialog itself, so DoModal returns without a user.
    cadmfc::SetModalLoopHook([&](CDialog& dialog) {
        CString caption;
        dialog.GetWindowText(caption);
        sawOther = caption == _T("Other module");
        dialog.EndDialog(IDOK);
    });
    // IDOK alone would only show that some dialog ran; sawOther proves by the caption whose
    // template it was.
    EXPECT_EQ(CDialog(300).DoModal(), IDOK);
    EXPECT_TRUE(sawOther);
    EXPECT_EQ(CDialog(IDD_DLGABOUT).DoModal(), -1);

    // Nested scopes unwind in order.
    CadPushResourceHandle(nullptr);
    EXPECT_EQ(LoadedText(IDS_SELECT_DIRECTORY), _T("Please select directory"));
    EXPECT_TRUE(CadPopResourceHandle());
    EXPECT_EQ(AfxGetResourceHandle(), other);
    EXPECT_TRUE(CadPopResourceHandle());
    EXPECT_EQ(AfxGetResourceHandle(), nullptr);
    EXPECT_FALSE(CadPopResourceHandle()) << "nothing left to pop";
    EXPECT_EQ(AfxGetResourceHandle(), nullptr);

    // A module named directly, whatever is current.
    TCHAR buffer[8];
    // Eight characters of room hold seven of text and the terminator, hence "Text of" and a result
    // of 7.
    EXPECT_EQ(LoadString(other, 1, buffer, 8), 7) << "cut to the buffer";
    EXPECT_EQ(CString(buffer), _T("Text of"));
    EXPECT_EQ(LoadString(other, 2, buffer, 8), 0);
    EXPECT_EQ(buffer[0], TCHAR(0));

    // Unloaded, the module holds nothing any more, and asking is safe.
    module.reset();
    EXPECT_EQ(LoadString(other, 1, buffer, 8), 0);
    // Pushing the dead handle is accepted, and lookups do not fall back to the executable's text
    // under the same id.
    CadPushResourceHandle(other);
    EXPECT_EQ(LoadedText(IDS_SELECT_DIRECTORY), _T(""));
    EXPECT_EQ(CDialog(300).DoModal(), -1);
    CadPopResourceHandle();
}

TEST(ResourceModuleTest, StringTableOfThePlugInsScript)
{
    const struct {
        UINT id;
        const TCHAR* text;
    } entries[] = {
        {1, _T("Please select directory")},
        {2, _T("compare1.dwg")},
        {3, _T("compare2.dwg")},
        {4, _T("cmp.txt")},
        {5, _T("Please select the path of drawing.")},
        {7, _T("\nOpen file %s failed.\nPlease ensure it can be read and compatible with current AutoCAD version.")},
        {8, _T("Save result file failed.")},
        {9, _T("Trevalo")},
        {10, _T("Trevalo Cmp - Compare DWG (GUI)")},
        {11, _T("Trevalo Cmp - Compare DWG (CMD)")},
        {12, _T("Trevalo Cmp - Show Result")},
        {13, _T("Trevalo Cmp - About")},
        {14, _T("Compare Result Window")},
        {15, _T("Pleaset select one entity at least.")},
    };
    for (const auto& entry : entries) {
        TCHAR buffer[1024];
        EXPECT_EQ(LoadString(nullptr, entry.id, buffer, 1024), static_cast<int>(_tcslen(entry.text))) << entry.id;
        EXPECT_EQ(CString(buffer), entry.text) << entry.id;
    }
    CString text;
    // 6 is a gap inside the table, 16 the first id past its end.
    EXPECT_FALSE(text.LoadString(6)) << "entry 6 is not in the table";
    EXPECT_FALSE(text.LoadString(16));
}

}  // namespace
