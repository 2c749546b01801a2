// The result file: the lines a comparison leaves, in order, and the rows read back from them.
#include "resultfile/ResultFile.h"

#include <windows.h>

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace fixtures;

namespace {

// Plain UTF-8 copy of a result row. The defaulted == compares all three strings, so EXPECT_EQ can
// compare whole vectors, and a row read back under the wrong status fails too.
struct Row {
    std::string handle, typeName, status;
    bool operator==(const Row&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Row;
// otherwise a failed comparison would show raw bytes instead of the fields.
void PrintTo(const Row& row, std::ostream* out)
{
    *out << "{" << row.handle << ", " << row.typeName << ", " << row.status << "}";
}

// GoogleTest builds a new fixture object for each test, so the tests share no result file. Nothing
// in the fixture creates cmp.txt: it exists once a test writes it, through the result writers or
// with WriteBytes.
class ResultFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.IsReady()); }
    std::string Utf8Path() const { return folder_.File("cmp.txt"); }
    TString Path() const { return folder_.FileText("cmp.txt"); }

    // Rows keep the order ReadResultSection gives them. The status is no part of the entry line:
    // 0=2F_LINE under [DIFF] comes back as {2F, LINE, DIFF}.
    std::vector<Row> Read(const TCHAR* section) const
    {
        std::vector<Row> rows;
        for (const ResultRow& row : ReadResultSection(section, Path().c_str())) {
            rows.push_back({cadtext::ToUtf8(row.handle), cadtext::ToUtf8(row.typeName), cadtext::ToUtf8(row.status)});
        }
        return rows;
    }
    // What the result list shows: modified, then deleted, then added entities.
    std::vector<Row> ReadAll() const
    {
        std::vector<Row> rows;
        // This list alone sets the order across categories, wherever the sections stand in the
        // file.
        for (const TCHAR* section : {RESULT_SECTION_DIFF, RESULT_SECTION_DELETE, RESULT_SECTION_ADD}) {
            auto part = Read(section);
            rows.insert(rows.end(), part.begin(), part.end());
        }
        return rows;
    }

    // "DRAWING COUNT TYPE; " a loss.
    std::string ReadLosses() const
    {
        std::string text;
        for (const ResultLoss& loss : ReadResultLosses(Path().c_str())) {
            // The separator follows the last loss too, so expected texts end in "; " and a file
            // without losses gives an empty string.
            text += cadtext::ToUtf8(loss.drawing) + " " + std::to_string(loss.count) + " " + cadtext::ToUtf8(loss.typeName) + "; ";
        }
        return text;
    }

    ScratchFolder folder_;
};

TEST_F(ResultFile, ComparisonLeavesTheExampleLinesInOrder)
{
    // One modified line met before one deleted circle, then two added texts.
    const TString folder = TString(_T("/results/compare_plan_dwg")) + PATH_SEPARATOR_TEXT;
    WriteResultFilePaths((folder + _T("compare1.dwg")).c_str(), (folder + _T("compare2.dwg")).c_str(), Path().c_str());
    WriteResultEntry(RESULT_SECTION_DIFF, 0, _T("2F"), _T("LINE"), Path().c_str());
    WriteResultEntry(RESULT_SECTION_DELETE, 0, _T("31"), _T("CIRCLE"), Path().c_str());
    WriteResultEntry(RESULT_SECTION_ADD, 0, _T("5A"), _T("TEXT"), Path().c_str());
    WriteResultEntry(RESULT_SECTION_ADD, 1, _T("5B"), _T("TEXT"), Path().c_str());
    // The counts go in as modified, deleted, added. Each has to match the entries written, since
    // the reader takes only entries numbered below it.
    WriteResultCounts(1, 1, 2, Path().c_str());

    // Compared as bytes, because the layout itself is under test: sections stand in the order they
    // were first written, and no blank line parts them.
    EXPECT_EQ(TryReadBytes(Utf8Path()),
              "[FILE]\n"
              "OLD=/results/compare_plan_dwg/compare1.dwg\n"
              "NEW=/results/compare_plan_dwg/compare2.dwg\n"
              "[DIFF]\n"
              "0=2F_LINE\n"
              "[DELETE]\n"
              "0=31_CIRCLE\n"
              "[ADD]\n"
              "0=5A_TEXT\n"
              "1=5B_TEXT\n"
              "[COUNT]\n"
              "DIFF=1\n"
              "DELETE=1\n"
              "ADD=2\n");
    EXPECT_EQ(ReadAll(), (std::vector<Row>{{"2F", "LINE", "DIFF"},
                                           {"31", "CIRCLE", "DELETE"},
                                           {"5A", "TEXT", "ADD"},
                                           {"5B", "TEXT", "ADD"}}));
}

TEST_F(ResultFile, NoDifferenceWritesNoEntrySections)
{
    WriteResultFilePaths(_T("/r/compare1.dwg"), _T("/r/compare2.dwg"), Path().c_str());
    // Zero counts are still written out, while a category that never had an entry gets no section
    // header.
    WriteResultCounts(0, 0, 0, Path().c_str());
    EXPECT_EQ(TryReadBytes(Utf8Path()),
              "[FILE]\nOLD=/r/compare1.dwg\nNEW=/r/compare2.dwg\n[COUNT]\nDIFF=0\nDELETE=0\nADD=0\n");
    EXPECT_TRUE(ReadAll().empty());
}

TEST_F(ResultFile, NumberingIsPerCategoryAndWalksInterleave)
{
    // The walk over Drawing 1 meets modified and deleted entities in turn.
    WriteResultEntry(RESULT_SECTION_DIFF, 0, _T("A1"), _T("LINE"), Path().c_str());
    WriteResultEntry(RESULT_SECTION_DIFF, 1, _T("A2"), _T("ARC"), Path().c_str());
    WriteResultEntry(RESULT_SECTION_DELETE, 0, _T("B1"), _T("CIRCLE"), Path().c_str());
    // [DELETE] already follows [DIFF] in the file here, so this line has to go in at the end of
    // its own section, not at the end of the file. The caller supplies the number, and each
    // category counts on from its own last one.
    WriteResultEntry(RESULT_SECTION_DIFF, 2, _T("A3"), _T("LWPOLYLINE"), Path().c_str());
    WriteResultEntry(RESULT_SECTION_DELETE, 1, _T("B2"), _T("3DFACE"), Path().c_str());
    WriteResultEntry(RESULT_SECTION_ADD, 0, _T("C1"), _T("MTEXT"), Path().c_str());
    WriteResultCounts(3, 2, 1, Path().c_str());

    EXPECT_EQ(TryReadBytes(Utf8Path()),
              "[DIFF]\n0=A1_LINE\n1=A2_ARC\n2=A3_LWPOLYLINE\n"
              "[DELETE]\n0=B1_CIRCLE\n1=B2_3DFACE\n"
              "[ADD]\n0=C1_MTEXT\n"
              "[COUNT]\nDIFF=3\nDELETE=2\nADD=1\n");
    EXPECT_EQ(Read(RESULT_SECTION_DELETE), (std::vector<Row>{{"B1", "CIRCLE", "DELETE"}, {"B2", "3DFACE", "DELETE"}}));
    EXPECT_EQ(ReadAll().size(), 6u);
}

TEST_F(ResultFile, ComparingAgainReadsOnlyTheNewDifferences)
{
    for (int i = 0; i < 3; ++i) WriteResultEntry(RESULT_SECTION_DIFF, i, _T("10"), _T("OLD"), Path().c_str());
    WriteResultCounts(3, 0, 0, Path().c_str());

    // Key 0 is left from the first round, so its value is replaced in place; keys 1 and 2 keep
    // their old values.
    WriteResultEntry(RESULT_SECTION_DIFF, 0, _T("20"), _T("LINE"), Path().c_str());
    // The lowered count is what hides the leftovers: with DIFF=1 only key 0 is read, while a count
    // still at 3 would bring back both 10_OLD rows.
    WriteResultCounts(1, 0, 0, Path().c_str());

    EXPECT_EQ(TryReadBytes(Utf8Path()), "[DIFF]\n0=20_LINE\n1=10_OLD\n2=10_OLD\n[COUNT]\nDIFF=1\nDELETE=0\nADD=0\n")
        << "older entries stay in the file";
    EXPECT_EQ(ReadAll(), (std::vector<Row>{{"20", "LINE", "DIFF"}}));
}

TEST_F(ResultFile, MissingFileReadsEmpty)
{
    EXPECT_TRUE(ReadAll().empty());
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(PathFileExists(Path().c_str()));
}

TEST_F(ResultFile, WriteIntoMissingFolderGoesUnnoticed)
{
    // Nothing creates the folder "gone", so the file cannot be written. The write calls still
    // return normally, and the reader then finds no rows.
    const TString path = folder_.FileText("gone/cmp.txt");
    WriteResultEntry(RESULT_SECTION_DIFF, 0, _T("1"), _T("LINE"), path.c_str());
    WriteResultCounts(1, 0, 0, path.c_str());
    EXPECT_TRUE(ReadResultSection(RESULT_SECTION_DIFF, path.c_str()).empty());
}

TEST_F(ResultFile, NonAsciiResultPathsReadBack)
{
    // The two escapes are the UTF-8 bytes of one letter, a with an umlaut. The n ends the second
    // escape; a letter from a to f in its place would be taken as a further hex digit.
    const TString folder = folder_.FileText("compare_pl\xC3\xA4n_dwg");
    WriteResultFilePaths((folder + _T("/compare1.dwg")).c_str(), (folder + _T("/compare2.dwg")).c_str(), Path().c_str());
    TCHAR buffer[1024];
    // The empty default makes a missing key fail the comparison below. The size is given in
    // characters, not bytes.
    GetPrivateProfileString(RESULT_SECTION_FILE, RESULT_KEY_OLD, _T(""), buffer, 1024, Path().c_str());
    EXPECT_EQ(TString(buffer), folder + _T("/compare1.dwg"));
}

// Hand-made files: what the reader makes of counts and entries that no comparison writes.
struct ReadCase {
    // Becomes the end of the test's name, so it has to be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    const char* file;
    // Expected from the [DIFF] section alone; an empty list means that no row may come back.
    std::vector<Row> diffRows;
};

void PrintTo(const ReadCase& c, std::ostream* out)
{
    *out << c.name;
}

// A count of n admits the keys 0 to n-1, and missing ones are skipped. With DIFF=2, "01" and "+1"
// do not name key 1, but " 1 " does once trimmed, and as the first match it beats the later
// 1=Z_ARC. Counts behave as 32-bit signed numbers: 99999999999 leaves 1215752191, still above key
// 0, while 4294967295 becomes -1 and admits nothing. LargestCount also rules out a reader that
// looks up each number below the count in turn, which would take over two thousand million
// lookups.
const ReadCase kReadCases[] = {
    {"CountLargerThanEntries", "[DIFF]\n0=1_LINE\n1=2_ARC\n[COUNT]\nDIFF=5\n",
     {{"1", "LINE", "DIFF"}, {"2", "ARC", "DIFF"}}},
    {"CountSmallerThanEntries", "[DIFF]\n0=1_LINE\n1=2_ARC\n2=3_ARC\n[COUNT]\nDIFF=2\n",
     {{"1", "LINE", "DIFF"}, {"2", "ARC", "DIFF"}}},
    {"MissingCountReadsNothing", "[DIFF]\n0=1_LINE\n[COUNT]\nADD=1\n", {}},
    {"MissingCountSectionReadsNothing", "[DIFF]\n0=1_LINE\n", {}},
    {"SeveralUnderscoresSplitAtTheFirst", "[DIFF]\n0=2F_MY_TYPE_NAME\n[COUNT]\nDIFF=1\n",
     {{"2F", "MY_TYPE_NAME", "DIFF"}}},
    {"MissingEntryAndNoUnderscoreAreSkipped", "[DIFF]\n0=1_LINE\n2=NOUNDERSCORE\n3=4_ARC\n[COUNT]\nDIFF=4\n",
     {{"1", "LINE", "DIFF"}, {"4", "ARC", "DIFF"}}},
    {"UnderscoreFirstGivesAnEmptyHandle", "[DIFF]\n0=_LINE\n[COUNT]\nDIFF=1\n", {{"", "LINE", "DIFF"}}},
    {"GapBelowTheCountIsRead", "[DIFF]\n5=9_LINE\n[COUNT]\nDIFF=6\n", {{"9", "LINE", "DIFF"}}},
    {"EntryOrderNotFileOrder", "[DIFF]\n1=B_ARC\n0=A_LINE\n[COUNT]\nDIFF=2\n",
     {{"A", "LINE", "DIFF"}, {"B", "ARC", "DIFF"}}},
    {"OnlyKeysThatDecimalNumbersName", "[DIFF]\n01=X_A\n+1=X_B\n 1 =Y_LINE\n1=Z_ARC\n[COUNT]\nDIFF=2\n",
     {{"Y", "LINE", "DIFF"}}},
    {"FirstOfARepeatedKey", "[DIFF]\n0=A_LINE\n0=B_ARC\n[COUNT]\nDIFF=1\n", {{"A", "LINE", "DIFF"}}},
    {"CountInQuotes", "[DIFF]\n0=A_LINE\n[COUNT]\nDIFF=\"1\"\n", {{"A", "LINE", "DIFF"}}},
    {"NegativeCount", "[DIFF]\n0=A_LINE\n[COUNT]\nDIFF=-1\n", {}},
    {"NonNumericCount", "[DIFF]\n0=A_LINE\n[COUNT]\nDIFF=many\n", {}},
    {"LargestCount", "[DIFF]\n0=A_LINE\n1=B_ARC\n2147483646=C_TEXT\n[COUNT]\nDIFF=2147483647\n",
     {{"A", "LINE", "DIFF"}, {"B", "ARC", "DIFF"}, {"C", "TEXT", "DIFF"}}},
    {"CountBeyond32Bits", "[DIFF]\n0=A_LINE\n[COUNT]\nDIFF=99999999999\n", {{"A", "LINE", "DIFF"}}},
    {"CountThatWrapsNegative", "[DIFF]\n0=A_LINE\n[COUNT]\nDIFF=4294967295\n", {}},
    {"HugeKeyNumbersBeyondTheCount", "[DIFF]\n0=A_LINE\n2147483647=B_ARC\n99999999999=C_ARC\n[COUNT]\nDIFF=3\n",
     {{"A", "LINE", "DIFF"}}},
};

class ResultFileRead : public ResultFile, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ResultFileRead, ReadsOnlyTheEntriesBelowTheCount)
{
    // Written directly, since the result writers would not produce these malformed files.
    WriteBytes(Utf8Path(), GetParam().file);
    EXPECT_EQ(Read(RESULT_SECTION_DIFF), GetParam().diffRows);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResultFileRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResultFile, ManyEntriesReadBackInOrder)
{
    // More key names than the first listing buffer holds.
    std::string file = "[ADD]\n";
    std::vector<Row> expected;
    for (int i = 0; i < 3000; ++i) {
        char handle[16];
        // Handles run in hex from 100 for i = 0 to CB7 for i = 2999, so each row is distinct and a
        // lost or swapped one shows.
        std::snprintf(handle, sizeof handle, "%X", 0x100 + i);
        file += std::to_string(i) + "=" + handle + "_POINT\n";
        expected.push_back({handle, "POINT", "ADD"});
    }
    file += "[COUNT]\nADD=3000\n";
    WriteBytes(Utf8Path(), file);
    // Order has to follow the numeric value of the keys: sorted as text, 10 would come before 2.
    EXPECT_EQ(Read(RESULT_SECTION_ADD), expected);
}

// What the host could not read of the compared drawings: written after COUNT, read back whole,
// a type name with underscores of its own included.
TEST_F(ResultFile, LossesFollowTheCountsAndReadBack)
{
    WriteResultFilePaths(_T("/r/compare1.dwg"), _T("/r/compare2.dwg"), Path().c_str());
    WriteResultCounts(0, 0, 0, Path().c_str());
    // Losses share one numbering across both drawings: OLD takes 0 and 1, and NEW goes on with 2
    // instead of starting again.
    EXPECT_TRUE(WriteResultLoss(0, {RESULT_KEY_OLD, 2, _T("ACAD_TABLE")}, Path().c_str()));
    EXPECT_TRUE(WriteResultLoss(1, {RESULT_KEY_OLD, 15, _T("MULTILEADER")}, Path().c_str()));
    EXPECT_TRUE(WriteResultLoss(2, {RESULT_KEY_NEW, 1, _T("WIPEOUT")}, Path().c_str()));
    EXPECT_EQ(TryReadBytes(Utf8Path()),
              "[FILE]\nOLD=/r/compare1.dwg\nNEW=/r/compare2.dwg\n[COUNT]\nDIFF=0\nDELETE=0\nADD=0\n"
              "[LOSS]\n0=OLD_2_ACAD_TABLE\n1=OLD_15_MULTILEADER\n2=NEW_1_WIPEOUT\n");
    // Only the first two underscores separate fields, so OLD_2_ACAD_TABLE gives OLD, 2 and
    // ACAD_TABLE.
    EXPECT_EQ(ReadLosses(), "OLD 2 ACAD_TABLE; OLD 15 MULTILEADER; NEW 1 WIPEOUT; ");
    EXPECT_TRUE(ReadAll().empty()) << "the rows know nothing of them";
}

struct LossCase {
    const char* name;
    std::string file;
    std::string losses;  // as ReadLosses gives them
};

// Losses have no count: reading goes up from key 0 and ends at the first missing key, so
// 2=NEW_1_ARC is not reached when key 1 is absent. An entry that is present but malformed does not
// end it. Keys 0 to 5 fail in turn for a missing type, a drawing other than OLD or NEW, a count
// that is no number, an empty count, an empty type and a count of ten digits; key 6 is still read.
const LossCase kLossCases[] = {
    {"None", "[COUNT]\nDIFF=0\n", ""},
    {"EndAtTheFirstMissingKey", "[LOSS]\n0=OLD_1_LINE\n2=NEW_1_ARC\n", "OLD 1 LINE; "},
    {"MalformedEntriesArePassedOver",
     "[LOSS]\n0=OLD_1\n1=MID_1_LINE\n2=OLD_x_LINE\n3=NEW__LINE\n4=NEW_3_\n5=NEW_1234567890_LINE\n6=NEW_7_ARC\n",
     "NEW 7 ARC; "},
    {"KeysInAnyOrder", "[LOSS]\n1=NEW_2_ARC\n0=OLD_1_LINE\n", "OLD 1 LINE; NEW 2 ARC; "},
};

void PrintTo(const LossCase& c, std::ostream* out)
{
    *out << c.name;
}

class ResultFileLosses : public ResultFile, public ::testing::WithParamInterface<LossCase> {};

TEST_P(ResultFileLosses, ReadAsWritten)
{
    // The file is written by hand, so only the reading side is under test here.
    WriteBytes(Utf8Path(), GetParam().file);
    EXPECT_EQ(ReadLosses(), GetParam().losses);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResultFileLosses, ::testing::ValuesIn(kLossCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
