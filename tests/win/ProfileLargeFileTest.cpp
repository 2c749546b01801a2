// A profile file of any size is read once for a run of reads, not once a read: a result file of
// millions of entries is read back key by key. The bytes this process reads (its rchar count)
// tell, with no timing. Reads still see every change of the file at the next read.
#include <windows.h>

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace fixtures;

namespace {

// The bytes this process has read so far, through any read call.
long long BytesRead()
{
    std::ifstream io("/proc/self/io");
    std::string field;
    long long value = 0;
    while (io >> field >> value) {
        if (field == "rchar:") return value;
    }
    return -1;
}

TString ReadValue(const TString& file, const char* section, const std::string& key)
{
    TCHAR buffer[256] = {0};
    GetPrivateProfileString(cadtext::FromUtf8(section).c_str(), cadtext::FromUtf8(key).c_str(), _T(""), buffer, 256,
                            file.c_str());
    return buffer;
}

TEST(ProfileLargeFile, ReadsOfAFileLargerThanAnyCacheLimitReadItOnceAndSeeChanges)
{
    ScratchFolder folder;
    ASSERT_TRUE(folder.IsReady());
    if (BytesRead() < 0) GTEST_SKIP() << "no /proc/self/io to count the bytes read";
    // 80 MB: four million entries of a result file's shape.
    const std::string path = folder.File("cmp.txt");
    {
        std::ofstream out(path, std::ios::binary);
        std::string chunk;
        out << "[FILE]\nOLD=/r/compare1.dwg\nNEW=/r/compare2.dwg\n[ADD]\n";
        for (int i = 0; i < 4000000; ++i) {
            char line[48];
            chunk.append(line, static_cast<size_t>(std::snprintf(line, sizeof line, "%d=%X_LWPOLYLINE\n", i, 0x100 + i)));
            if (chunk.size() > (1 << 20)) {
                out << chunk;
                chunk.clear();
            }
        }
        out << chunk << "[COUNT]\nDIFF=0\nDELETE=0\nADD=4000000\n";
    }
    const TString file = folder.FileText("cmp.txt");
    const long long size = static_cast<long long>(std::filesystem::file_size(path));
    ASSERT_GT(size, 80ll << 20);

    EXPECT_EQ(GetPrivateProfileInt(_T("COUNT"), _T("ADD"), -1, file.c_str()), 4000000u);
    const long long before = BytesRead();
    for (int i = 0; i < 4000000; i += 40000) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%X_LWPOLYLINE", 0x100 + i);
        ASSERT_EQ(ReadValue(file, "ADD", std::to_string(i)), cadtext::FromUtf8(expected)) << i;
    }
    EXPECT_EQ(ReadValue(file, "FILE", "NEW"), _T("/r/compare2.dwg"));
    EXPECT_LT(BytesRead() - before, size / 2) << "a hundred reads read the file again and again";

    // Read afresh at the next use: a change of the file (here by this process) is seen.
    ASSERT_TRUE(WritePrivateProfileString(_T("FILE"), _T("NEW"), _T("/elsewhere/compare2.dwg"), file.c_str()));
    EXPECT_EQ(ReadValue(file, "FILE", "NEW"), _T("/elsewhere/compare2.dwg"));
    EXPECT_EQ(ReadValue(file, "ADD", "3999999"), cadtext::FromUtf8("3D09FF_LWPOLYLINE"));
}

}  // namespace
