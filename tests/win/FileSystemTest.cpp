// Files and folders: the temporary folder, folder creation and removal, existence, deletion.
#include <windows.h>

#include "ScratchFolder.h"

#include <standin_os.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace fixtures;

namespace {

// TMPDIR belongs to the whole process, so a test that changes it would reach into the tests that
// follow. SetUp keeps the value found and TearDown puts it back, also after a failed assertion,
// since GoogleTest runs TearDown then too.
class TemporaryFolderVariable : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("TMPDIR");
        // Copied, because a later setenv may change or move the text getenv points to. With no
        // variable, saved_ stays without a value, which TearDown tells apart from an empty one.
        if (old) saved_ = old;
    }
    void TearDown() override
    {
        if (saved_) ::setenv("TMPDIR", saved_->c_str(), 1);
        else ::unsetenv("TMPDIR");
    }
    std::optional<std::string> saved_;
};

TEST_F(TemporaryFolderVariable, TempPathFollowsTmpdirAndEndsInTheSeparator)
{
    // An empty TMPDIR counts as unset and gives /tmp/, and a separator already there is not
    // doubled.
    struct Case {
        const char* tmpdir;  // null: unset
        const char* expected;
    } cases[] = {
        {"/var/tmp/user", "/var/tmp/user/"},
        {"/var/tmp/user/", "/var/tmp/user/"},
        {"/srv/\xC3\xA9t\xC3\xA9", "/srv/\xC3\xA9t\xC3\xA9/"},
        {"", "/tmp/"},
        {nullptr, "/tmp/"},
    };
    for (const Case& c : cases) {
        if (c.tmpdir) ::setenv("TMPDIR", c.tmpdir, 1);
        else ::unsetenv("TMPDIR");
        TCHAR buffer[MAX_PATH];
        DWORD length = GetTempPath(MAX_PATH, buffer);
        const TString expected = cadtext::FromUtf8(c.expected);
        EXPECT_EQ(TString(buffer), expected) << (c.tmpdir ? c.tmpdir : "(unset)");
        // The returned length leaves out the terminator: "/var/tmp/user" is 13 characters, 14 with
        // its separator.
        EXPECT_EQ(length, expected.size());
        EXPECT_EQ(buffer[length - 1], PATH_SEPARATOR);
    }
}

TEST_F(TemporaryFolderVariable, TempPathIntoASmallBufferAsksForMore)
{
    ::setenv("TMPDIR", "/var/tmp/user", 1);
    // The first element is a mark: 8 places cannot hold the path, and finding "x" afterwards shows
    // that no part of it was copied.
    TCHAR buffer[8] = {_T('x'), 0};
    // 13 characters, the added separator and the terminator make 15. A result above the buffer
    // size thus means failure, whereas success returns a length without the terminator.
    EXPECT_EQ(GetTempPath(8, buffer), 15u) << "the size needed, terminator included";
    EXPECT_EQ(TString(buffer), _T("x")) << "buffer left alone";
}

class Folders : public ::testing::Test {
protected:
    // A fatal failure here keeps GoogleTest from running the test body, so no test works with
    // paths in a folder that was not made.
    void SetUp() override { ASSERT_TRUE(folder_.IsReady()); }
    ScratchFolder folder_;
};

TEST_F(Folders, CreateRemoveAndTest)
{
    const TString sub = folder_.FileText("r\xC3\xA9sultat");
    EXPECT_FALSE(PathFileExists(sub.c_str()));
    EXPECT_FALSE(PathIsDirectory(sub.c_str()));
    ASSERT_TRUE(CreateDirectory(sub.c_str(), nullptr));
    EXPECT_TRUE(PathFileExists(sub.c_str()));
    // The answer for a folder is the attribute value, not 1, so a comparison with TRUE would fail.
    EXPECT_EQ(PathIsDirectory(sub.c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(CreateDirectory(sub.c_str(), nullptr)) << "an existing folder is a failure";

    const TString file = sub + PATH_SEPARATOR_TEXT + _T("cmp.txt");
    WriteBytes(cadtext::ToUtf8(file), "x");
    EXPECT_TRUE(PathFileExists(file.c_str()));
    EXPECT_FALSE(PathIsDirectory(file.c_str()));
    // The file inside keeps the folder from going; the same call succeeds further down, once
    // cmp.txt is deleted.
    EXPECT_FALSE(RemoveDirectory(sub.c_str())) << "only an empty folder goes";
    EXPECT_FALSE(DeleteFile(sub.c_str())) << "a folder is no file";
    EXPECT_TRUE(DeleteFile(file.c_str()));
    EXPECT_FALSE(PathFileExists(file.c_str()));
    EXPECT_FALSE(DeleteFile(file.c_str())) << "already gone";
    EXPECT_TRUE(RemoveDirectory(sub.c_str()));
    EXPECT_FALSE(PathFileExists(sub.c_str()));
    EXPECT_FALSE(RemoveDirectory(sub.c_str()));
}

TEST_F(Folders, CreateNeedsTheParent)
{
    EXPECT_FALSE(CreateDirectory(folder_.FileText("a/b").c_str(), nullptr));
    // The failed call must not have made the missing parent on the way.
    EXPECT_FALSE(PathFileExists(folder_.FileText("a").c_str()));
}

TEST_F(Folders, EmptyAndNullPathsFail)
{
    EXPECT_FALSE(PathFileExists(_T("")));
    EXPECT_FALSE(PathFileExists(nullptr));
    EXPECT_FALSE(CreateDirectory(_T(""), nullptr));
    EXPECT_FALSE(DeleteFile(nullptr));
    EXPECT_FALSE(RemoveDirectory(nullptr));
}

TEST_F(Folders, DeleteFileRemovesALinkNotItsTarget)
{
    WriteBytes(folder_.File("target"), "kept");
    // A relative target is looked up from the link's own folder, so this names the file beside it.
    ASSERT_EQ(::symlink("target", folder_.File("link").c_str()), 0);
    EXPECT_TRUE(DeleteFile(folder_.FileText("link").c_str()));
    EXPECT_EQ(TryReadBytes(folder_.File("target")), "kept");
}

TEST_F(Folders, DeleteFileInFolderTakesOnlyAPlainFileAndFollowsNoLink)
{
    // Beside the folder: a file and a folder that links may point to, which must survive.
    WriteBytes(folder_.File("outside.txt"), "kept");
    ASSERT_EQ(::mkdir(folder_.File("elsewhere").c_str(), 0700), 0);
    WriteBytes(folder_.File("elsewhere/cmp.txt"), "kept");
    ASSERT_EQ(::mkdir(folder_.File("result").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(folder_.File("elsewhere").c_str(), folder_.File("linked-result").c_str()), 0);
    WriteBytes(folder_.File("result/cmp.txt"), "x");
    ASSERT_EQ(::symlink(folder_.File("outside.txt").c_str(), folder_.File("result/compare1.dwg").c_str()), 0);
    ASSERT_EQ(::mkdir(folder_.File("result/compare2.dwg").c_str(), 0700), 0);

    // The rows run in order on one set of files, and the single one that deletes comes last, so
    // the refusals before it meet result/cmp.txt still in place.
    struct Case {
        std::string folder;
        const char* name;
        bool deleted;
        const char* why;
    } cases[] = {
        {folder_.File("result"), "compare1.dwg", false, "a link is kept, and so is its target"},
        {folder_.File("result"), "compare2.dwg", false, "a folder is no file"},
        {folder_.File("result"), "missing.dwg", false, "nothing there"},
        {folder_.File("result"), "../outside.txt", false, "one path element only"},
        {folder_.File("result"), "..", false, "the parent is no entry"},
        {folder_.File("result"), "", false, "no name"},
        {folder_.File("linked-result") + "/", "cmp.txt", false, "the folder itself is a link"},
        {folder_.File("linked-result"), "cmp.txt", false, "with or without the separator"},
        {folder_.File("no-such-folder"), "cmp.txt", false, "no folder"},
        {folder_.File("outside.txt"), "cmp.txt", false, "a file is no folder"},
        {folder_.File("result") + "/", "cmp.txt", true, "a plain file inside"},
    };
    for (const Case& c : cases) {
        // The comparison with FALSE turns the BOOL into a bool, so that any non-zero answer equals
        // true.
        EXPECT_EQ(DeleteFileInFolder(cadtext::FromUtf8(c.folder).c_str(), cadtext::FromUtf8(c.name).c_str()) != FALSE, c.deleted)
            << c.folder << " " << c.name << ": " << c.why;
    }
    EXPECT_FALSE(TryReadBytes(folder_.File("result/cmp.txt")));
    EXPECT_EQ(TryReadBytes(folder_.File("outside.txt")), "kept");
    EXPECT_EQ(TryReadBytes(folder_.File("elsewhere/cmp.txt")), "kept");
    struct stat info {};
    // lstat looks at the link itself; stat would follow it and report outside.txt, and the link
    // check below would fail.
    EXPECT_EQ(::lstat(folder_.File("result/compare1.dwg").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_FALSE(DeleteFileInFolder(nullptr, _T("cmp.txt")));
    EXPECT_FALSE(DeleteFileInFolder(folder_.PathText().c_str(), nullptr));

    // Removing a folder never takes a link to one in its place, even an empty one.
    ASSERT_TRUE(DeleteFileInFolder(folder_.FileText("elsewhere").c_str(), _T("cmp.txt")));
    // elsewhere is empty by now, so the refusals cannot come from a remaining entry. Both
    // spellings are tried because a trailing separator can make path lookup go through a link to
    // the folder behind it.
    EXPECT_FALSE(RemoveDirectory((folder_.FileText("linked-result") + PATH_SEPARATOR_TEXT).c_str()));
    EXPECT_FALSE(RemoveDirectory(folder_.FileText("linked-result").c_str()));
    EXPECT_EQ(::lstat(folder_.File("linked-result").c_str(), &info), 0);
    EXPECT_TRUE(PathIsDirectory(folder_.FileText("elsewhere").c_str()));
}

}  // namespace
