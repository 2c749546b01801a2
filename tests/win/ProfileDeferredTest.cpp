/*
 * Checks that profile writes held back between BeginDeferredProfileWritesA and
 * EndDeferredProfileWritesA leave the same file as writes that go to disk at once. The first two
 * tests fix the rules of a scope: nothing reaches the disk before its end, reads see the held
 * text, and a scope without writes creates no file. The others feed lists of writes to
 * ExpectHeldWritesAsDirect, which applies them to two files side by side and compares the answers
 * after each write and the bytes after the end. The lists come from a table and from a seeded
 * random generator.
 */
#include "ScratchFolder.h"

#include <standin_os.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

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
    // A value with a line break is refused at the call, not at the end of the scope, and leaves no
    // trace in the final bytes.
    EXPECT_FALSE(WritePrivateProfileStringA("DIFF", "x", "two\nlines", path.c_str()));
    // Nothing on disk yet; reads see the held writes.
    EXPECT_EQ(Bytes(path), "[FILE]\nOLD=a\n");
    char value[64];
    GetPrivateProfileStringA("DIFF", "2", "", value, sizeof value, path.c_str());
    EXPECT_STREQ(value, "2F_LINE");
    ASSERT_TRUE(EndDeferredProfileWritesA(path.c_str()));
    // OLD is replaced where it stood; [DIFF] is new and goes to the end, its keys in the order the
    // loop wrote them.
    EXPECT_EQ(Bytes(path), "[FILE]\nOLD=b\n[DIFF]\n0=2F_LINE\n1=2F_LINE\n2=2F_LINE\n");
    // The first end closed the scope, so a second one finds none.
    EXPECT_FALSE(EndDeferredProfileWritesA(path.c_str()));
}

TEST(DeferredProfileWrites, LeaveAFileAloneWhenNothingWasWritten)
{
    ScratchFolder folder;
    const std::string path = folder.File("missing.txt");
    ASSERT_TRUE(BeginDeferredProfileWritesA(path.c_str()));
    // Without a file the default 7 answers. The read must not count as a write, or the end would
    // create the file.
    EXPECT_EQ(GetPrivateProfileIntA("COUNT", "DIFF", 7, path.c_str()), 7u);
    ASSERT_TRUE(EndDeferredProfileWritesA(path.c_str()));
    EXPECT_FALSE(PathFileExistsA(path.c_str()));
}


// One write through the profile function: a value, or with none a key removed, or with neither
// key nor value the section removed.
struct Write {
    const char* section;
    const char* key;
    const char* value;
};

void Apply(const Write& write, const std::string& path)
{
    WritePrivateProfileStringA(write.section, write.key, write.value, path.c_str());
}

std::string ReadValue(const char* section, const char* key, const std::string& path)
{
    char value[256];
    GetPrivateProfileStringA(section, key, "(none)", value, sizeof value, path.c_str());
    return value;
}

// A listing of key names (or of the sections, with no section), as the NUL-separated list.
std::string ReadListing(const char* section, const std::string& path)
{
    std::vector<char> names(1 << 16);
    const DWORD length = GetPrivateProfileStringA(section, nullptr, "", names.data(), static_cast<DWORD>(names.size()),
                                                  path.c_str());
    // The list has a NUL after each name, so the text is taken by its length; read as a C string
    // it would stop after the first name.
    return std::string(names.data(), length);
}

struct HeldCase {
    const char* name;
    std::optional<std::string> initial;  // none: no file
    std::vector<Write> writes;
};

// What the writes make of the file when each goes to disk at once is what they make when held:
// the same bytes, and reads in between answer the same.
void ExpectHeldWritesAsDirect(const HeldCase& held)
{
    SCOPED_TRACE(held.name);
    ScratchFolder folder;
    const std::string direct = folder.File("direct.txt");
    const std::string deferred = folder.File("deferred.txt");
    // Both files start from the same bytes, or both are missing, so a later difference comes from
    // holding the writes.
    if (held.initial) {
        std::ofstream(direct, std::ios::binary) << *held.initial;
        std::ofstream(deferred, std::ios::binary) << *held.initial;
    }
    ASSERT_TRUE(BeginDeferredProfileWritesA(deferred.c_str()));
    for (size_t i = 0; i < held.writes.size(); ++i) {
        const Write& write = held.writes[i];
        SCOPED_TRACE(i);
        Apply(write, direct);
        Apply(write, deferred);
        const char* section = write.section ? write.section : "A";
        // The key just written and three fixed ones, so that a write that disturbs a neighbour
        // shows too. A removed section has no key to ask for, hence the null check.
        for (const char* key : {write.key, "k", "K2", "0"}) {
            if (!key) continue;
            EXPECT_EQ(ReadValue(section, key, deferred), ReadValue(section, key, direct)) << key;
        }
        EXPECT_EQ(ReadListing(section, deferred), ReadListing(section, direct));
        EXPECT_EQ(ReadListing(nullptr, deferred), ReadListing(nullptr, direct));
    }
    // Until this call the deferred file still has its first bytes, so the files can be compared
    // only after it.
    ASSERT_TRUE(EndDeferredProfileWritesA(deferred.c_str()));
    // Compared apart from the bytes, because Bytes gives the same empty text for a missing file
    // and an empty one.
    EXPECT_EQ(PathFileExistsA(deferred.c_str()), PathFileExistsA(direct.c_str()));
    EXPECT_EQ(Bytes(deferred), Bytes(direct));
}

// The writes of a row run in order on one file, so later ones meet what earlier ones left:
// "removals between writes" drops k and writes it anew, then drops [B] and creates it again at the
// end.
const HeldCase kHeldCases[] = {
    {"a result file from nothing", std::nullopt,
     {{"FILE", "OLD", "/r/compare1.dwg"}, {"FILE", "NEW", "/r/compare2.dwg"}, {"DIFF", "0", "2F_LINE"},
      {"DELETE", "0", "31_CIRCLE"}, {"DIFF", "1", "30_TEXT"}, {"ADD", "0", "5A_TEXT"}, {"COUNT", "DIFF", "2"},
      {"COUNT", "DELETE", "1"}, {"COUNT", "ADD", "1"}}},
    {"an earlier result updated in place", "[FILE]\nOLD=x\n[DIFF]\n0=1_LINE\n1=2_LINE\n2=3_LINE\n[COUNT]\nDIFF=3\n",
     {{"FILE", "OLD", "y"}, {"DIFF", "0", "9_ARC"}, {"DIFF", "1", "2_LINE"}, {"COUNT", "DIFF", "2"}, {"ADD", "0", "7_TEXT"}}},
    {"CRLF line ends are kept and copied", "[A]\r\nk=1\r\n\r\n[B]\r\nx=2\r\n",
     {{"A", "k", "5"}, {"A", "K2", "6"}, {"C", "0", "7"}, {"b", "X", "8"}}},
    {"new keys go before the blank lines that close a section", "[A]\nk=1\n; note\n\n  \n[B]\n\n\n",
     {{"A", "K2", "2"}, {"A", "0", "3"}, {"B", "k", "4"}, {"B", "K2", "5"}}},
    {"a last line without its line end", "[A]\nk=1", {{"A", "K2", "2"}, {"A", "0", "3"}}},
    {"a last section header without its line end", "x=1\n[A]", {{"A", "k", "2"}, {"B", "k", "3"}}},
    {"a new section after a line without its line end", "[A]\nk=1\n\n  ", {{"B", "k", "2"}, {"A", "K2", "3"}}},
    {"a text of one line learns its line end", "[A]\r", {{"A", "k", "1"}, {"A", "K2", "2"}, {"B", "0", "3"}}},
    {"a byte-order mark stays first", "\xEF\xBB\xBF[A]\nk=1\n", {{"A", "k", "2"}, {"A", "K2", "3"}, {"B", "0", "4"}}},
    {"only a byte-order mark", "\xEF\xBB\xBF", {{"A", "k", "1"}}},
    {"entries before the first section are never found", "k=0\n[A]\nk=1\n", {{"A", "k", "2"}, {"A", "K2", "3"}}},
    {"a second section of a name is never written", "[A]\nk=1\n[B]\n[a]\nk=9\nK2=8\n",
     {{"A", "K2", "2"}, {"a", "k", "3"}, {"A", "0", "4"}}},
    {"names without case, blanks around keys and values", "[ Sec ]\n  Key  =  one  \n",
     {{"sec", "KEY", "two"}, {"SEC", " key ", " three "}, {"Sec", "k", "  "}, {"sec", "k", ""}}},
    {"values in quotes and repeated keys", "[A]\nk=\"q\"\nk=second\n", {{"A", "k", "'r'"}, {"A", "K2", "\"s\""}}},
    {"a write of the value there already changes nothing", "[A]\nk=1\n", {{"A", "k", "1"}, {"A", " k ", "1"}}},
    {"no file and no change", std::nullopt, {{"A", "k", nullptr}, {"A", nullptr, nullptr}}},
    {"keys that do not read back as themselves", "[A]\nk=1\n",
     {{"A", "[X]", "1"}, {"A", "k", "2"}, {"X", "k", "3"}, {"A", "a=b", "4"}, {"A", "a=b", "5"}, {"A", ";c", "6"},
      {"A", "[open", "7"}, {"A", "k", "8"}}},
    {"sections whose names hold brackets", std::nullopt, {{"a]b", "k", "1"}, {"[c", "k", "2"}, {"a]b", "K2", "3"}}},
    {"removals between writes", "[A]\nk=1\nK2=2\n[B]\n0=3\n",
     {{"A", "k", nullptr}, {"A", "k", "4"}, {"B", nullptr, nullptr}, {"B", "0", "5"}, {"A", "missing", nullptr},
      {"C", nullptr, nullptr}, {"A", nullptr, nullptr}, {"A", "k", "6"}}},
};

TEST(DeferredProfileWrites, GiveTheBytesAndAnswersOfWritesMadeAtOnce)
{
    for (const HeldCase& held : kHeldCases) ExpectHeldWritesAsDirect(held);
}

// Many writes of few names in a random order (always the same one): every path through sections,
// keys, removals and line ends, checked against the writes made at once.
TEST(DeferredProfileWrites, GiveTheBytesOfWritesMadeAtOnceInAnyOrder)
{
    // b and B name one section, k and K one key, since names are matched without case. [x], = and
    // [y] hold characters that have a meaning in the file, so what is written under them need not
    // be found under them again.
    const char* const sections[] = {"A", "b", "B", "[x]", "C"};
    const char* const keys[] = {"k", "K", "K2", "0", " 1", "=", "[y]"};
    const char* const values[] = {"1", "", " two ", "3_LINE", "\"q\""};
    // A fixed seed: the standard defines the sequence of mt19937, so a failing run comes back with
    // the same writes.
    std::mt19937 random(17);
    for (int run = 0; run < 8; ++run) {
        // Odd runs start from a CRLF file whose last header has no line end, even runs from no
        // file.
        HeldCase held{"random writes", run % 2 ? std::optional<std::string>("[A]\r\nk=0\r\n\r\n[B]") : std::nullopt, {}};
        for (int i = 0; i < 60; ++i) {
            // Of the twenty picks 0 drops a section, 1 drops a key and the other eighteen write a
            // value. With 60 writes that makes about three removals of each kind in a run.
            const unsigned pick = random() % 20;
            const char* section = sections[random() % std::size(sections)];
            const char* key = pick == 0 ? nullptr : keys[random() % std::size(keys)];
            const char* value = pick <= 1 ? nullptr : values[random() % std::size(values)];
            held.writes.push_back({section, key, value});
        }
        ExpectHeldWritesAsDirect(held);
    }
}

}  // namespace
