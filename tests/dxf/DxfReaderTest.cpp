// Reading: tags grouped into objects with their sections, the header facts, the layout of the
// file's lines detected and every odd line given back as it was.
#include "DxfTestSupport.h"

#include "dxf/TagSplitter.h"

using namespace std::string_literals;

namespace {

using dxf::SectionKind;

// Builds a drawing with a leading comment, three sections and EOF, then compares each object's
// first group code and section with a table. An object runs from one group 0 to the next, so the
// HEADER variables all belong to the SECTION object that opens them.
TEST(DxfReader, GroupsObjectsWithTheirSections)
{
    const std::string bytes =
        "999\nwritten by hand\n"
        "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$EXTMIN\n 10\n1.0\n 20\n2.0\n  9\n$DWGCODEPAGE\n  3\nANSI_1250\n  0\nENDSEC\n"
        "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n999\ninside\n  0\nENDSEC\n"
        "  0\nSECTION\n  2\nACDSDATA\n  0\nACDSSCHEMA\n  0\nENDSEC\n"
        "  0\nEOF\n";
    const dxf::Drawing drawing = dxftest::Read(bytes);
    // One row per object in file order: 999 comment, then SECTION and ENDSEC of HEADER, SECTION,
    // LINE and ENDSEC of ENTITIES, the three of ACDSDATA, and EOF. SECTION and ENDSEC both count
    // as inside their section; the comment and EOF belong to none. A section name outside the
    // known kinds, here ACDSDATA, gives Other.
    const std::vector<std::pair<int, SectionKind>> expected = {
        {999, SectionKind::None},  {0, SectionKind::Header}, {0, SectionKind::Header}, {0, SectionKind::Entities},
        {0, SectionKind::Entities}, {0, SectionKind::Entities}, {0, SectionKind::Other}, {0, SectionKind::Other},
        {0, SectionKind::Other},   {0, SectionKind::None},
    };
    // Stops the test on a mismatch, because the loop below indexes both lists by the same i.
    ASSERT_EQ(drawing.objects.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(drawing.TagsOf(static_cast<uint32_t>(i))[0].code, expected[i].first) << i;
        EXPECT_EQ(drawing.objects[i].section, expected[i].second) << i;
        // Straight after reading, the writing order is the file order.
        EXPECT_EQ(drawing.order[i], i);
    }
    EXPECT_EQ(drawing.TagsOf(4).size(), 3u);  // the LINE with its comment
    EXPECT_EQ(drawing.version, 1015);
    EXPECT_EQ(drawing.encoding.codePage, "ANSI_1250");
    EXPECT_FALSE(drawing.encoding.utf8);

    // The result holds the value tags without the group 9 that names the variable: here groups 10
    // and 20, so index 1 is the 2.0.
    const auto extents = dxf::HeaderVariable(drawing, "$EXTMIN");
    ASSERT_EQ(extents.size(), 2u);
    EXPECT_EQ(dxf::RealValue(drawing, extents[1]), 2.0);
    // A variable the header lacks gives an empty result.
    EXPECT_TRUE(dxf::HeaderVariable(drawing, "$HANDSEED").empty());
}

struct LayoutCase {
    const char* what;
    // A std::string, so that a case can hold NUL bytes; the one with bytes after EOF needs the s
    // literal, since a plain literal would be cut at its first NUL.
    std::string bytes;
    bool crlf;
    bool paddedCodes;
    size_t oddTags;  // tags whose lines differ from the drawing's layout
};

// Lets GoogleTest print a failing case by its description instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const LayoutCase& c) { return out << c.what; }

class DxfLayout : public testing::TestWithParam<LayoutCase> {};

// Checks the detected layout, then writes the drawing twice: with the layout marks kept, which
// must give the same bytes, and with them cleared, which need only give the same tags.
TEST_P(DxfLayout, IsDetectedAndGivenBackAsItWas)
{
    const LayoutCase& c = GetParam();
    const dxf::Drawing drawing = dxftest::Read(c.bytes);
    EXPECT_EQ(drawing.crlf, c.crlf);
    EXPECT_EQ(drawing.paddedCodes, c.paddedCodes);
    // A layout of 0 means the tag's lines follow the drawing's usual form. The case with codes "
    // 40", " 62 ", a tab before 8 and " 010" therefore counts 4.
    EXPECT_EQ(static_cast<size_t>(std::count_if(drawing.tags.begin(), drawing.tags.end(), [](const dxf::Tag& t) { return t.layout; })),
              c.oddTags);
    EXPECT_EQ(dxf::WriteDrawingBytes(drawing), c.bytes);
    // The values never hold the line ends.
    for (const dxf::Tag& tag : drawing.tags) {
        EXPECT_EQ(drawing.Bytes(tag).find('\n'), std::string_view::npos);
    }
    // Written in the drawing's usual layout instead: the same tags.
    dxf::Drawing usual = drawing;
    // Cleared on a copy, since the tags of the untouched drawing are what the rewritten one is
    // compared with.
    for (dxf::Tag& tag : usual.tags) tag.layout = 0;
    EXPECT_EQ(dxftest::WrittenTags(dxftest::Read(dxf::WriteDrawingBytes(usual))), dxftest::WrittenTags(drawing));

    // SECTION, LINE, ENDSEC and EOF make four objects, with LINE at index 1; a leading comment
    // makes five and moves it to 2.
    const uint32_t line = drawing.objects.size() == 4 ? 1 : 2;  // after the comment, if any
    EXPECT_EQ(drawing.TagsOf(line)[0].code, 0);
    EXPECT_EQ(drawing.Bytes(drawing.TagsOf(line)[0]), "LINE");
}

// Every case needs exactly one LINE as its only entity, because the test finds it from the number
// of objects.
INSTANTIATE_TEST_SUITE_P(
    Cases, DxfLayout,
    testing::Values(
        LayoutCase{"LF, padded", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n1.5\n100\nAcDbLine\n  0\nENDSEC\n  0\nEOF\n", false, true, 0},
        LayoutCase{"CRLF, padded", "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nLINE\r\n 10\r\n1.5\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n", true, true, 0},
        LayoutCase{"LF, plain digits", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1.5\n1001\nAPP\n0\nENDSEC\n0\nEOF\n", false, false, 0},
        LayoutCase{"a comment first, then padded", "999\ndxflib\n  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  0\nENDSEC\n  0\nEOF\n", false, true, 0},
        LayoutCase{"code of width 4, trailing and leading blanks, a tab",
                   "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  40\n2.5\n 62 \n7\n\t8\n0\n 010\n1\n  0\nENDSEC\n  0\nEOF\n", false, true, 4},
        LayoutCase{"a code line longer than the layout byte counts",
                   "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n" + std::string(300, ' ') + "8\nWALLS\n  0\nENDSEC\n  0\nEOF\n", false, true, 1},
        LayoutCase{"mixed padded and plain", "  0\nSECTION\n  2\nENTITIES\n0\nLINE\n8\n0\n  0\nENDSEC\n  0\nEOF\n", false, true, 2},
        LayoutCase{"one LF line in a CRLF file", "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\nLINE\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n", true, true, 1},
        LayoutCase{"UTF-8 BOM", "\xEF\xBB\xBF  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  0\nENDSEC\n  0\nEOF\n", false, true, 1},
        LayoutCase{"no line end after EOF", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  0\nENDSEC\n  0\nEOF", false, true, 1},
        LayoutCase{"bytes after EOF", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  0\nENDSEC\n  0\nEOF\n\x1a\0\0"s, false, true, 0},
        LayoutCase{"a CR at the end of a value in an LF file", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  1\nx\r\r\n  0\nENDSEC\n  0\nEOF\n",
                   false, true, 1},
        LayoutCase{"trailing blanks in values are values", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  1\nkoo  \n  0\nENDSEC\n  0\nEOF\n",
                   false, true, 0}));

// Compares the count with std::count over many slices of one text, the empty slice included.
TEST(DxfReader, CountsLineFeedsAtEveryLengthAndAlignment)
{
    std::string text;
    // A line feed falls on every fifth byte, and also at i = 1, 121 and 241, where 9 + 1 gives 10:
    // 63 in all. The other bytes run from 11, next to the line feed, up to 128, which has the high
    // bit set.
    for (int i = 0; i < 300; ++i) text += (i * 7919) % 5 == 0 ? '\n' : static_cast<char>('\x09' + i % 120);
    // Nine successive starts cover every alignment within eight bytes, and since 13 is odd the
    // sizes leave every remainder by eight too.
    for (size_t start = 0; start < 9; ++start)
        for (size_t size = 0; start + size <= text.size(); size += 13) {
            // The slice is taken from a view, because a substring of the std::string would be a
            // copy with an alignment of its own.
            const std::string_view part = std::string_view(text).substr(start, size);
            EXPECT_EQ(dxf::CountLineFeeds(part), static_cast<size_t>(std::count(part.begin(), part.end(), '\n')));
        }
}

// Counted in pieces, a line feed at a cut or a piece of none counts as in one pass.
TEST(DxfReader, CountsLineFeedsInPiecesAsInOnePass)
{
    std::string mixed;
    for (int i = 0; i < 300; ++i) mixed += (i * 7919) % 5 == 0 ? '\n' : static_cast<char>('\x09' + i % 120);
    // The empty text and the single line feed are shorter than most of the piece counts, so some
    // pieces hold nothing; in the 64 line feeds, any cut falls between two of them.
    const std::vector<std::string> texts = {"", "\n", "no line end", std::string(64, '\n'), "  0\r\nLINE\r\n  8\r\n0\r\n", mixed};
    for (const std::string& text : texts)
        for (size_t runs = 1; runs <= 9; ++runs)
            EXPECT_EQ(dxf::CountLineFeedsInParallel(text, runs), dxf::CountLineFeeds(text)) << runs << " pieces of " << text.size();
}

// The tail holds a line pair that resembles another LINE, yet only SECTION, ENDSEC and EOF become
// objects.
TEST(DxfReader, KeepsTheBytesAfterTheEofMarker)
{
    const std::string bytes = "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n\x1a junk 0\nLINE\n";
    const dxf::Drawing drawing = dxftest::Read(bytes);
    EXPECT_EQ(drawing.objects.size(), 3u);
    // The tail is an offset and a length into the file's own bytes, and starts after the line end
    // of EOF.
    EXPECT_EQ(std::string_view(drawing.fileBytes).substr(drawing.tailOffset, drawing.tailLength), "\x1a junk 0\nLINE\n");
    EXPECT_EQ(dxf::WriteDrawingBytes(drawing), bytes);
}

TEST(DxfReader, AcceptsValuesLongerThanTheReferenceAllows)
{
    // Some writers put a whole MTEXT on one line.
    const std::string text(200'000, 'm');
    const dxf::Drawing drawing = dxftest::Read("  0\nSECTION\n  2\nENTITIES\n  0\nMTEXT\n  1\n" + text + "\n  0\nENDSEC\n  0\nEOF\n");
    // Object 1 is the MTEXT after SECTION, and its tag 1 is the group 1 that follows the type.
    EXPECT_EQ(dxf::TextValue(drawing, drawing.TagsOf(1)[1]), text);
}

TEST(DxfReader, HeaderFactsOfRealDrawings)
{
    DXFTEST_REQUIRE_SHARED_DRAWINGS();
    struct Case {
        const char* file;
        dxf::FileForm form;
        bool oneByteCodes;
        int version;
        const char* codePage;
        bool utf8;
        bool crlf;
        bool paddedCodes;
    };
    using dxf::FileForm;
    // Code pages are expected in the file's own spelling and case. The AC1021 row is UTF-8
    // although it names ANSI_1252, and the file without a HEADER gets version 0 and ANSI_1252.
    // Binary DXF has no text lines, so its rows all expect crlf false and paddedCodes true.
    const Case cases[] = {
        {"ezdxf/bin_dxf_r12.dxf", FileForm::Binary, true, 1009, "ansi_1252", false, false, true},
        {"ACadSharp/sample_AC1009_binary.dxf", FileForm::Binary, true, 1009, "ANSI_1252", false, false, true},
        {"ezdxf/bin_dxf_r14.dxf", FileForm::Binary, false, 1014, "ANSI_1252", false, false, true},
        {"libredwg/example_2000.dxfb", FileForm::Binary, false, 1015, "ANSI_1252", false, false, true},
        {"libredwg/example_2000.dxf", FileForm::Ascii, false, 1015, "ANSI_1252", false, true, true},
        {"ezdxf/small_r13.dxf", FileForm::Ascii, false, 1012, "dos932", false, false, true},
        {"ACadSharp/sample_AC1021_ascii.dxf", FileForm::Ascii, false, 1021, "ANSI_1252", true, false, true},
        {"qcad/Symbole.dxf", FileForm::Ascii, false, 1015, "ANSI_1252", false, false, true},  // opens with a 999 comment
        {"ezdxf/Leica_Disto_S910.dxf", FileForm::Ascii, false, 1009, "ANSI_1252", false, false, false},
        {"ezdxf/empty_handles.dxf", FileForm::Ascii, false, 0, "ANSI_1252", false, false, false},  // no HEADER at all
    };
    for (const Case& c : cases) {
        dxf::Drawing drawing;
        // A file that fails to load ends the whole test here, while a wrong fact below is reported
        // with its file name and the loop goes on.
        ASSERT_EQ(dxf::ReadDrawingFile((dxftest::SharedDrawings() / c.file).string(), drawing).status, dxf::ReadStatus::Ok) << c.file;
        EXPECT_EQ(drawing.form, c.form) << c.file;
        EXPECT_EQ(drawing.oneByteCodes, c.oneByteCodes) << c.file;
        EXPECT_EQ(drawing.version, c.version) << c.file;
        EXPECT_EQ(drawing.encoding.codePage, c.codePage) << c.file;
        EXPECT_EQ(drawing.encoding.utf8, c.utf8) << c.file;
        EXPECT_EQ(drawing.crlf, c.crlf) << c.file;
        EXPECT_EQ(drawing.paddedCodes, c.paddedCodes) << c.file;
    }
}

}  // namespace
