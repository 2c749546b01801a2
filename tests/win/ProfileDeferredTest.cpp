#include "ScratchFolder.h"

#include <standin_os.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace fixtures;

namespace {

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

TEST(DeferredProfileWrites, HoldWritesUntilTheEndAndThenWriteOnce)
{
    ScratchFolder folder;
    const std::string path = folder.File("cmp.txt");
    { std::ofstream(path) << "[FILE]\nOLD=a\n"; }
    ASSERT_TRUE(BeginDeferredProfileWritesA(path.c_str()));
    EXPECT_FALSE(BeginDeferredProfileWritesA(path.c_str()));  // one scope at a time
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(WritePrivateProfileStringA("DIFF", std::to_string(i).c_str(), "2F_LINE", path.c_str()));
    }
    EXPECT_TRUE(WritePrivateProfileStringA("FILE", "OLD", "b", path.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA("DIFF", "x", "two\nlines", path.c_str()));
    // Nothing on disk yet; reads see the held writes.
    EXPECT_EQ(Bytes(path), "[FILE]\nOLD=a\n");
    char value[64];
    GetPrivateProfileStringA("DIFF", "2", "", value, sizeof value, path.c_str());
    EXPECT_STREQ(value, "2F_LINE");
    ASSERT_TRUE(EndDeferredProfileWritesA(path.c_str()));
    EXPECT_EQ(Bytes(path), "[FILE]\nOLD=b\n[DIFF]\n0=2F_LINE\n1=2F_LINE\n2=2F_LINE\n");
    EXPECT_FALSE(EndDeferredProfileWritesA(path.c_str()));
}

TEST(DeferredProfileWrites, LeaveAFileAloneWhenNothingWasWritten)
{
    ScratchFolder folder;
    const std::string path = folder.File("missing.txt");
    ASSERT_TRUE(BeginDeferredProfileWritesA(path.c_str()));
    EXPECT_EQ(GetPrivateProfileIntA("COUNT", "DIFF", 7, path.c_str()), 7u);
    ASSERT_TRUE(EndDeferredProfileWritesA(path.c_str()));
    EXPECT_FALSE(PathFileExistsA(path.c_str()));
}

}  // namespace
