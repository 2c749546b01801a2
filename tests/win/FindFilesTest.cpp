// Wildcard listing of one folder, matched without regard to case.
#include <windows.h>

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace fixtures;

namespace {

// Name (UTF-8) and whether the entry came back as a folder.
using Listing = std::map<std::string, bool>;

// Walks a whole search and returns what it found; an invalid handle gives an empty listing. Names
// are map keys, so an entry reported twice would show once.
Listing List(const TString& pattern)
{
    Listing listing;
    WIN32_FIND_DATA found;
    HANDLE search = FindFirstFile(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return listing;
    // FindFirstFile has already filled in the first entry, so the body must run before
    // FindNextFile overwrites it.
    do {
        listing[cadtext::ToUtf8(found.cFileName)] = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    } while (FindNextFile(search, &found));
    EXPECT_TRUE(FindClose(search));
    return listing;
}

class FindFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.IsReady());
        // The spellings mix upper and lower case, also in the accented name, so that a comparison
        // of exact bytes would miss some. a.dwgx is there to stay out of "*.dwg".
        for (const char* name : {"plan.DWG", "Plan2.dwg", "notes.txt", "a.dwgx", ".hidden.dwg", "noextension",
                                 "\xC3\x89t\xC3\xA9.Dwg"}) {
            WriteBytes(folder_.File(name), "x");
        }
        // A folder whose name matches "*.dwg": patterns must find it too, and its attribute must
        // tell it from the files.
        ASSERT_EQ(::mkdir(folder_.File("sub.dwg").c_str(), 0700), 0);
    }
    TString Pattern(const std::string& pattern) const { return folder_.FileText(pattern); }

    ScratchFolder folder_;
};

TEST_F(FindFiles, PatternsMatchWithoutCase)
{
    // "*.*" also finds noextension, although that name has no dot, and "?" needs exactly one
    // character: "PLAN?.DWG" finds Plan2.dwg but not plan.DWG.
    struct Case {
        const char* pattern;
        std::set<std::string> names;
    } cases[] = {
        {"*.dwg", {"plan.DWG", "Plan2.dwg", ".hidden.dwg", "sub.dwg", "\xC3\x89t\xC3\xA9.Dwg"}},
        {"PLAN?.DWG", {"Plan2.dwg"}},
        {"plan*", {"plan.DWG", "Plan2.dwg"}},
        {"NOTES.TXT", {"notes.txt"}},
        {"*x", {"a.dwgx"}},
        {"*o*n", {"noextension"}},
        {"*.*", {"plan.DWG", "Plan2.dwg", "notes.txt", "a.dwgx", ".hidden.dwg", "noextension", "sub.dwg",
                 "\xC3\x89t\xC3\xA9.Dwg"}},
        {"*", {"plan.DWG", "Plan2.dwg", "notes.txt", "a.dwgx", ".hidden.dwg", "noextension", "sub.dwg",
               "\xC3\x89t\xC3\xA9.Dwg"}},
        {"?t?.dwg", {"\xC3\x89t\xC3\xA9.Dwg"}},  // "?" is one character, not one byte
        {"\xC3\xA9T\xC3\x89.*", {"\xC3\x89t\xC3\xA9.Dwg"}},
        {"*a*n*", {"plan.DWG", "Plan2.dwg"}},
        {"nothing*", {}},
        {"?.dwg", {}},
    };
    for (const Case& c : cases) {
        Listing listing = List(Pattern(c.pattern));
        std::set<std::string> names;
        for (const auto& [name, isFolder] : listing) names.insert(name);
        EXPECT_EQ(names, c.names) << c.pattern;
    }
}

TEST_F(FindFiles, FoldersCarryTheDirectoryAttribute)
{
    Listing listing = List(Pattern("*"));
    // Seven files and one folder. It is an ASSERT because the loop below would pass over an empty
    // listing without checking anything.
    ASSERT_EQ(listing.size(), 8u) << "no \".\" and \"..\"";
    for (const auto& [name, isFolder] : listing) EXPECT_EQ(isFolder, name == "sub.dwg") << name;
}

TEST_F(FindFiles, NoMatchOrNoFolderGivesAnInvalidHandle)
{
    WIN32_FIND_DATA found;
    EXPECT_EQ(FindFirstFile(Pattern("*.dxf").c_str(), &found), INVALID_HANDLE_VALUE);
    EXPECT_EQ(FindFirstFile(Pattern("missing/*").c_str(), &found), INVALID_HANDLE_VALUE);
    // An empty name leaves just the folder and a separator, so there is no pattern to match.
    EXPECT_EQ(FindFirstFile(Pattern("").c_str(), &found), INVALID_HANDLE_VALUE) << "a folder path ending in /";
}

TEST_F(FindFiles, EndedAndClosedSearches)
{
    WIN32_FIND_DATA found;
    HANDLE search = FindFirstFile(Pattern("notes.*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(cadtext::ToUtf8(found.cFileName), "notes.txt");
    EXPECT_FALSE(FindNextFile(search, &found));
    // Asked twice: reaching the end does not close the search, and a further call must go on
    // saying no.
    EXPECT_FALSE(FindNextFile(search, &found));
    EXPECT_TRUE(FindClose(search));
    EXPECT_FALSE(FindClose(search)) << "an unknown handle is refused";
    EXPECT_FALSE(FindNextFile(search, &found));
}

TEST_F(FindFiles, NarrowAndWideWalkTheSameSearch)
{
    // One handle serves both forms: the search is opened with the narrow call and walked with the
    // wide one. The first name therefore comes from narrow, the others from wide, and UTF-8 makes
    // them one set.
    WIN32_FIND_DATAA narrow;
    HANDLE search = FindFirstFileA(folder_.File("*.dwg").c_str(), &narrow);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    std::set<std::string> names{narrow.cFileName};
    WIN32_FIND_DATAW wide;
    while (FindNextFileW(search, &wide)) names.insert(cadtext::Utf8FromWide(wide.cFileName));
    FindClose(search);
    EXPECT_EQ(names.size(), 5u);
    EXPECT_TRUE(names.count("\xC3\x89t\xC3\xA9.Dwg"));
}

}  // namespace
