// The module file name: the module an address lies in, so code finds its own file.
#include <windows.h>

#include <standin_os.h>

#include <gtest/gtest.h>

#include <limits.h>
#include <unistd.h>

#include <string>

namespace {

std::string ModuleFile(HMODULE module)
{
    TCHAR buffer[1024];
    DWORD length = GetModuleFileName(module, buffer, 1024);
    // The length leaves out the terminator, so it must equal the count of characters before it.
    EXPECT_EQ(length, _tcslen(buffer));
    return cadtext::ToUtf8(buffer);
}

std::string FileName(const std::string& path)
{
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole text comes back.
    return path.substr(path.rfind('/') + 1);
}

std::string ExecutableFile()
{
    char path[PATH_MAX];
    // readlink writes no terminator, so the string is built from the length; a failure gives -1
    // and thus an empty text.
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, size_t(length)) : std::string();
}

const std::string kRelease = std::to_string(CADPLATFORM_RELEASE);

TEST(ModuleFileName, CallingModuleIsTheTestExecutable)
{
    std::string path = ModuleFile(CurrentModuleHandle());
    EXPECT_EQ(path, ExecutableFile());
    EXPECT_EQ(FileName(path), "test_win" + kRelease);
    EXPECT_EQ(ModuleFile(nullptr), path) << "null names the executable";
}

TEST(ModuleFileName, AddressInThePlatformLibraryNamesTheLibrary)
{
    // A position-independent executable takes a library function's address from the library.
    std::string path = ModuleFile(reinterpret_cast<HMODULE>(&GetModuleFileNameA));
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(FileName(path), "libcadwin" + kRelease + ".so");
    EXPECT_TRUE(PathFileExists(cadtext::FromUtf8(path).c_str()));
    EXPECT_NE(path, ModuleFile(CurrentModuleHandle()));
}

TEST(ModuleFileName, CutToTheBuffer)
{
    TCHAR buffer[5];
    // Five places hold four characters and the terminator, and the result counts the four. With
    // the size 0 below nothing can be stored, and the result is 0.
    EXPECT_EQ(GetModuleFileName(CurrentModuleHandle(), buffer, 5), 4u);
    EXPECT_EQ(TString(buffer), cadtext::FromUtf8(ExecutableFile().substr(0, 4)));
    EXPECT_EQ(GetModuleFileName(CurrentModuleHandle(), buffer, 0), 0u);
}

}  // namespace
