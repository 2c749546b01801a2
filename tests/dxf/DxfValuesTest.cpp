// Values: reading them as real writers write them, and writing new ones in the drawing's form so
// that they read back the same, in ASCII and binary DXF.
#include "DxfTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <variant>

namespace {

// Checks values of the DXF layer in both directions. The parameterized test makes a tag in an
// empty drawing, reads it at once, then writes the drawing to bytes, reads those back and compares
// again. The reading tests feed hand-written ASCII or binary fixtures to the typed readers, and
// the writing test looks at the exact bytes of new ASCII values. Fixtures that carry an entity put
// it straight after SECTION, so it is object 1; its tag 0 is the entity's name and its values
// start at tag 1.
const std::string kAsciiDrawing = "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n";

// Either form gives three objects: SECTION, ENDSEC and EOF. oneByteCodes matters for the binary
// form alone.
dxf::Drawing EmptyDrawing(dxf::FileForm form, bool oneByteCodes = false)
{
    if (form == dxf::FileForm::Ascii) return dxftest::Read(kAsciiDrawing);
    return dxftest::Read(dxftest::BinaryDxf(oneByteCodes).Entities().End().bytes());
}

using Value = std::variant<double, int64_t, uint64_t, std::string>;

// The alternative held by value picks both the maker and the reader, so a handle has to be
// uint64_t and an integer int64_t even where the number is the same.
struct ValueCase {
    int code;
    Value value;
    bool binaryChunk = false;  // a std::string value meant as bytes, not text
    size_t binaryWidth = 0;    // bytes of the value in binary DXF (0: not a fixed width)
};

// GoogleTest prints a failing parameter through this operator; without it the struct would be
// shown as raw bytes.
std::ostream& operator<<(std::ostream& out, const ValueCase& c) { return out << "group " << c.code; }

// The tag has to be read through the same drawing it was made in, since its bytes are looked up
// there.
dxf::Tag Make(dxf::Drawing& drawing, const ValueCase& c)
{
    if (auto* real = std::get_if<double>(&c.value)) return dxf::MakeRealTag(drawing, c.code, *real);
    if (auto* integer = std::get_if<int64_t>(&c.value)) return dxf::MakeIntTag(drawing, c.code, *integer);
    if (auto* handle = std::get_if<uint64_t>(&c.value)) return dxf::MakeHandleTag(drawing, c.code, *handle);
    const std::string& text = std::get<std::string>(c.value);
    return c.binaryChunk ? dxf::MakeBinaryTag(drawing, c.code, text) : dxf::MakeTextTag(drawing, c.code, text);
}

// Reals are compared exactly, with no tolerance, because a written value must come back unchanged.
void ExpectValue(const dxf::Drawing& drawing, const dxf::Tag& tag, const ValueCase& c, const char* where)
{
    // Starts false so that a reader that never reports success fails the last check. The text and
    // chunk readers have no such flag, so their branches set it themselves.
    bool ok = false;
    if (auto* real = std::get_if<double>(&c.value)) {
        EXPECT_EQ(dxf::RealValue(drawing, tag, &ok), *real) << where;
    } else if (auto* integer = std::get_if<int64_t>(&c.value)) {
        EXPECT_EQ(dxf::IntValue(drawing, tag, &ok), *integer) << where;
    } else if (auto* handle = std::get_if<uint64_t>(&c.value)) {
        EXPECT_EQ(dxf::HandleValue(drawing, tag, &ok), *handle) << where;
    } else if (c.binaryChunk) {
        EXPECT_EQ(dxf::BinaryValue(drawing, tag), std::get<std::string>(c.value)) << where;
        ok = true;
    } else {
        EXPECT_EQ(dxf::TextValue(drawing, tag), std::get<std::string>(c.value)) << where;
        ok = true;
    }
    EXPECT_TRUE(ok) << where;
}

class DxfValueRoundTrip : public testing::TestWithParam<std::tuple<ValueCase, dxf::FileForm>> {};

TEST_P(DxfValueRoundTrip, MadeValuesReadBackAlsoThroughAFile)
{
    const auto& [c, form] = GetParam();
    for (bool oneByteCodes : {false, true}) {
        // Code width exists only in binary DXF, so ASCII runs once and binary runs with two-byte
        // and then one-byte codes.
        if (form == dxf::FileForm::Ascii && oneByteCodes) continue;
        dxf::Drawing drawing = EmptyDrawing(form, oneByteCodes);
        const dxf::Tag tag = Make(drawing, c);
        // Ties the table to the layer: a case marked as a chunk must use a group code of binary
        // kind, and no other case may.
        EXPECT_EQ(dxf::KindOfGroupCode(tag.code) == dxf::ValueKind::Binary, c.binaryChunk);
        // An ASCII value's length depends on its digits, so only binary values with a fixed width
        // are measured.
        if (form == dxf::FileForm::Binary && c.binaryWidth) {
            EXPECT_EQ(tag.length, c.binaryWidth);
        }
        ExpectValue(drawing, tag, c, "made");

        // In a new entity between SECTION and ENDSEC, written and read again.
        std::vector<dxf::Tag> entity{dxf::MakeTextTag(drawing, 0, "XRECORD"), tag};
        const uint32_t added = drawing.AddObject(std::move(entity), dxf::SectionKind::Entities);
        // The written sequence follows order, so the new index goes in at position 1, between
        // SECTION and ENDSEC. Appended at the end, the entity would come after EOF.
        drawing.order.insert(drawing.order.begin() + 1, added);
        const dxf::Drawing reread = dxftest::Read(dxf::WriteDrawingBytes(drawing));
        // SECTION, the new XRECORD, ENDSEC and EOF. This and the next check stop the test before
        // the indexing below could run past the end.
        ASSERT_EQ(reread.objects.size(), 4u);
        ASSERT_EQ(reread.TagsOf(1).size(), 2u);
        EXPECT_EQ(reread.TagsOf(1)[1].code, c.code);
        ExpectValue(reread, reread.TagsOf(1)[1], c, oneByteCodes ? "reread, one-byte codes" : "reread");
    }
}

// Each case runs in both forms. The values press on limits: 32767 and -32768 fill 16 bits,
// -9000000000 needs more than 32, and the largest handle uses all 64. The text holds a line break,
// which would split an ASCII value if written raw, and the 310 chunk gives its length because its
// first byte is zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, DxfValueRoundTrip,
    testing::Combine(
        testing::Values(ValueCase{10, 1852.185633549592, false, 8}, ValueCase{40, -0.1, false, 8}, ValueCase{50, 1e-300, false, 8},
                        ValueCase{1010, 6.02214076e23, false, 8}, ValueCase{62, int64_t{-7}, false, 2},
                        ValueCase{70, int64_t{32767}, false, 2}, ValueCase{1070, int64_t{-32768}, false, 2},
                        ValueCase{90, int64_t{-2147483647}, false, 4}, ValueCase{420, int64_t{16777215}, false, 4},
                        ValueCase{450, int64_t{123456789}, false, 4},  // 450-459 are 32-bit, not 16
                        ValueCase{1071, int64_t{-5}, false, 4}, ValueCase{160, int64_t{-9000000000}, false, 8},
                        ValueCase{290, int64_t{1}, false, 1}, ValueCase{5, uint64_t{0x2F}}, ValueCase{330, uint64_t{0xFFFFFFFFFFFFFFFF}},
                        ValueCase{1005, uint64_t{0}}, ValueCase{1, std::string("MTEXT line\nwith ^ caret and \xC3\xA9")},
                        ValueCase{999, std::string("a comment")}, ValueCase{1000, std::string("")},
                        ValueCase{310, std::string("\x00\x01\xFE\xFF", 4), true}, ValueCase{1004, std::string("xdata bytes"), true}),
        testing::Values(dxf::FileForm::Ascii, dxf::FileForm::Binary)),
    [](const testing::TestParamInfo<std::tuple<ValueCase, dxf::FileForm>>& info) {
        // Test names may hold only letters, digits and underscores, so a minus sign becomes a
        // word. The index keeps names unique when a group code repeats; the second is
        // 1_group10_binary.
        const int code = std::get<0>(info.param).code;
        return std::to_string(info.index) + "_group" + (code < 0 ? "Minus" + std::to_string(-code) : std::to_string(code)) +
               (std::get<1>(info.param) == dxf::FileForm::Ascii ? "_ascii" : "_binary");
    });

// Values as real files write them: blanks around numbers, a plus sign, upper or lower hex.
TEST(DxfValueReading, AsciiValuesAsWritersWriteThem)
{
    struct Case {
        int code;
        const char* text;
        double real;
        bool realOk;
        int64_t integer;
        bool intOk;
    };
    // A failed conversion is expected to give 0 with its flag false. The text decides, not the
    // group code: "+2" under the real code 40 also reads as an integer, while "2.5" does not.
    // Trailing characters, as in "7 x", reject the whole value.
    const Case cases[] = {
        {70, "     1", 1, true, 1, true},
        {40, " 2.5 ", 2.5, true, 0, false},
        {40, "+2", 2, true, 2, true},
        {40, "1.0E+20", 1e20, true, 0, false},
        {40, "-0.0", 0, true, 0, false},
        {62, "abc", 0, false, 0, false},
        {62, "", 0, false, 0, false},
        {62, "7 x", 0, false, 0, false},
        {90, "-2147483648", -2147483648.0, true, -2147483648LL, true},
    };
    for (const Case& c : cases) {
        const std::string bytes = "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n" + std::to_string(c.code) + "\n" + c.text + "\n  0\nENDSEC\n  0\nEOF\n";
        const dxf::Drawing drawing = dxftest::Read(bytes);
        const dxf::Tag& tag = drawing.TagsOf(1)[1];
        bool realOk = false, intOk = false;
        EXPECT_EQ(dxf::RealValue(drawing, tag, &realOk), c.real) << c.text;
        EXPECT_EQ(realOk, c.realOk) << c.text;
        EXPECT_EQ(dxf::IntValue(drawing, tag, &intOk), c.integer) << c.text;
        EXPECT_EQ(intOk, c.intOk) << c.text;
    }
}

TEST(DxfValueReading, HandlesAndChunks)
{
    // The blank line after 330 is that group's value, not a gap between pairs.
    const std::string bytes = "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  5\n1a2B\n330\n\n340\nXYZ\n310\n0aFF10\n  0\nENDSEC\n  0\nEOF\n";
    const dxf::Drawing drawing = dxftest::Read(bytes);
    const auto tags = drawing.TagsOf(1);
    bool ok = false;
    EXPECT_EQ(dxf::HandleValue(drawing, tags[1], &ok), 0x1A2Bu);
    EXPECT_TRUE(ok);
    EXPECT_EQ(dxf::HandleValue(drawing, tags[2], &ok), 0u);  // an empty handle is no handle
    EXPECT_TRUE(ok);
    // Zero is also what an empty handle gives, so only the flag tells the two apart. It is still
    // true from the check before, so the reader has to clear it.
    EXPECT_EQ(dxf::HandleValue(drawing, tags[3], &ok), 0u);
    EXPECT_FALSE(ok);
    // Two hex digits make one byte, in either case: 0a, FF, 10.
    EXPECT_EQ(dxf::BinaryValue(drawing, tags[4]), "\x0a\xff\x10");
}

TEST(DxfValueReading, BinaryNumbersBySignAndWidth)
{
    // Int stores the low bytes of the value, so -2 in two bytes is FE FF and must be sign-extended
    // on reading, not taken as 65534.
    const std::string bytes = dxftest::BinaryDxf(false).Entities().Text(0, "LINE").Int(370, -2, 2).Int(290, 1, 1)
                                  .Int(1071, -1, 4).Int(160, -2, 8).Real(40, -1.25).End().bytes();
    const dxf::Drawing drawing = dxftest::Read(bytes);
    const auto tags = drawing.TagsOf(1);
    // The name and five values. A wrong width for one group would shift the start of every tag
    // after it.
    ASSERT_EQ(tags.size(), 6u);
    EXPECT_EQ(dxf::IntValue(drawing, tags[1]), -2);
    EXPECT_EQ(dxf::IntValue(drawing, tags[2]), 1);
    EXPECT_EQ(dxf::IntValue(drawing, tags[3]), -1);
    EXPECT_EQ(dxf::IntValue(drawing, tags[4]), -2);
    EXPECT_EQ(dxf::RealValue(drawing, tags[5]), -1.25);
    EXPECT_EQ(dxf::RealValue(drawing, tags[1]), -2.0);  // an integer read as a real
}

// New ASCII values look like the file's own: AutoCAD right-aligns integers, others do not.
TEST(DxfValueWriting, AsciiFormsFollowTheFile)
{
    dxf::Drawing plain = dxftest::Read(kAsciiDrawing);
    // The padded 6 under group 70 is the sample from which the drawing learns that its integers
    // are aligned.
    dxf::Drawing aligned = dxftest::Read("  0\nSECTION\n  2\nHEADER\n  9\n$ACADMAINTVER\n 70\n     6\n  0\nENDSEC\n  0\nEOF\n");
    EXPECT_FALSE(plain.paddedInts);
    EXPECT_TRUE(aligned.paddedInts);
    EXPECT_EQ(plain.Bytes(dxf::MakeIntTag(plain, 62, 7)), "7");
    // Six columns for the 16-bit group 62; the 32-bit group 420 below takes nine, so 255 gets six
    // blanks.
    EXPECT_EQ(aligned.Bytes(dxf::MakeIntTag(aligned, 62, 7)), "     7");
    EXPECT_EQ(aligned.Bytes(dxf::MakeIntTag(aligned, 420, 255)), "      255");
    // A whole number keeps a decimal point, so it still looks like a real.
    EXPECT_EQ(plain.Bytes(dxf::MakeRealTag(plain, 40, 100)), "100.0");
    EXPECT_EQ(plain.Bytes(dxf::MakeRealTag(plain, 40, 0.1)), "0.1");
    EXPECT_EQ(plain.Bytes(dxf::MakeRealTag(plain, 40, 1e20)), "1.0E+20");
    EXPECT_EQ(plain.Bytes(dxf::MakeHandleTag(plain, 5, 0xabc)), "ABC");
    EXPECT_EQ(plain.Bytes(dxf::MakeBinaryTag(plain, 310, "\x01\xab")), "01AB");
}

}  // namespace

// Plain decimals are read on a short path; every value must be the one the full conversion gives,
// to the bit, in ASCII DXF.
TEST(DxfRealValues, ReadAsTheFullConversionReadsThem)
{
    // Includes forms that strain a short path: a missing digit on either side of the point,
    // exponents, more digits than 64 bits can hold, and 9007199254740993, which is 2^53 + 1 and
    // has to round to a neighbouring double.
    const char* const texts[] = {"0.0",   "-0.0",  "1.0",   "2.5",   "-119.7749383365533", "137.8286153379725",
                                 "0.1",   "1e-10", "5.",    ".5",    "-.5",               "9007199254740993",
                                 "9007199254740992", "0.30000000000000004", "123456789012345678901", "1.224646799147353E-16",
                                 "0.0000000000000000000001", "0.00000000000000000000001", "  42.125", "+3.5"};
    for (const char* text : texts) {
        std::string pairs = std::string("  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n") + text +
                            "\n  0\nENDSEC\n  0\nEOF\n";
        const dxf::Drawing drawing = dxftest::Read(pairs);
        ASSERT_GE(drawing.objects.size(), 2u);
        const dxf::Tag& tag = drawing.TagsOf(1)[1];
        ASSERT_EQ(tag.code, 10);
        bool ok = false;
        const double value = dxf::RealValue(drawing, tag, &ok);
        std::string trimmed(text);
        trimmed.erase(0, trimmed.find_first_not_of(' '));
        const double expected = std::strtod(trimmed.c_str(), nullptr);
        EXPECT_TRUE(ok) << text;
        // Comparing bytes tells -0.0 from 0.0, which == treats as equal.
        EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text << ": " << value << " against " << expected;
    }
}
