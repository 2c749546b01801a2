// Damaged and foreign input: every case gives a status that says why and where, never a crash, and
// a refused drawing is left empty. What real readers accept (a missing EOF after a closed section)
// loads with a note.
#include "DxfTestSupport.h"

#include "dxf/TagSplitter.h"

#include "FifoGuard.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

using dxf::ReadStatus;
using namespace std::string_literals;

// Feeds damaged, foreign and cut-off input to the DXF reader and checks the status, the place and
// the message it gives back. The table cases are built by adding one fault to a sound beginning,
// so the expected line or byte offset can be counted, and one parameterized test runs them all.
// The other tests cut two sound drawings at every length, and hand the file reader paths it has to
// refuse. A refused read must also leave the drawing empty.
const std::string kEntities = "  0\nSECTION\n  2\nENTITIES\n";
const std::string kLine = "  0\nLINE\n  8\n0\n 10\n1.5\n";
const std::string kEnd = "  0\nENDSEC\n  0\nEOF\n";

struct DamagedCase {
    const char* what;
    std::string bytes;
    ReadStatus status;
    uint64_t where;        // line (ASCII) or byte offset (binary)
    const char* message;   // a word the message holds
};

// GoogleTest prints a failing parameter with this, so the case's name is shown in place of its
// bytes.
std::ostream& operator<<(std::ostream& out, const DamagedCase& c) { return out << c.what; }

class DxfDamagedInput : public testing::TestWithParam<DamagedCase> {};

TEST_P(DxfDamagedInput, SaysWhyAndWhere)
{
    const DamagedCase& c = GetParam();
    dxf::Drawing drawing;
    // Stale text, so that a refused read which forgets to clear the drawing is noticed.
    drawing.pool = "left from before";
    const dxf::ReadResult result = dxf::ReadDrawingBytes(c.bytes, drawing);
    EXPECT_EQ(result.status, c.status) << result.message;
    EXPECT_EQ(result.where, c.where) << result.message;
    EXPECT_NE(result.message.find(c.message), std::string::npos) << result.message;
    // The cases that load with a note are Ok and keep their content. For them only the status, the
    // place and the word in the note are checked.
    if (result.status != ReadStatus::Ok) {
        EXPECT_TRUE(drawing.tags.empty());
        EXPECT_TRUE(drawing.objects.empty());
        EXPECT_TRUE(drawing.fileBytes.empty());
        EXPECT_TRUE(drawing.pool.empty());
    }
}

// A binary drawing that stops inside its section. Its size is the offset at which an appended
// fault begins.
std::string BinaryLine() { return dxftest::BinaryDxf(false).Entities().Text(0, "LINE").Text(8, "0").bytes(); }

INSTANTIATE_TEST_SUITE_P(
    Ascii, DxfDamagedInput,
    testing::Values(
        DamagedCase{"truncated inside a section", kEntities + kLine, ReadStatus::Damaged, 10, "ENTITIES"},
        DamagedCase{"truncated inside a value line", kEntities + "  0\nLI", ReadStatus::Damaged, 6, "without ENDSEC"},
        DamagedCase{"odd number of lines", kEntities + kLine + "  0\n", ReadStatus::Damaged, 11, "without a value"},
        DamagedCase{"last code line without its line end", kEntities + kLine + "  0", ReadStatus::Damaged, 11, "without a value"},
        DamagedCase{"missing EOF after a closed section", kEntities + kLine + "  0\nENDSEC\n", ReadStatus::Ok, 12, "EOF"},
        DamagedCase{"missing EOF, blank lines and ^Z after", kEntities + "  0\nENDSEC\n\n\r\n\x1a", ReadStatus::Ok, 6, "EOF"},
        DamagedCase{"code that is no number", kEntities + "  0\nLINE\n  X\n0\n" + kEnd, ReadStatus::Damaged, 7, "not a number"},
        DamagedCase{"code with letters after it", kEntities + "  0\nLINE\n 10x\n0\n" + kEnd, ReadStatus::Damaged, 7, "not a number"},
        DamagedCase{"empty code line", kEntities + "\nLINE\n" + kEnd, ReadStatus::Damaged, 5, "not a number"},
        DamagedCase{"code beyond 16 bits", kEntities + "  0\nLINE\n40000\n0\n" + kEnd, ReadStatus::Damaged, 7, "out of range"},
        DamagedCase{"NUL byte in a value", kEntities + "  0\nLI\0NE\n"s + kEnd, ReadStatus::Damaged, 6, "NUL"},
        DamagedCase{"NUL byte in a code line", kEntities + "  0\0\nLINE\n"s + kEnd, ReadStatus::Damaged, 5, "NUL"},
        DamagedCase{"value line too long", kEntities + "  0\nTEXT\n  1\n" + std::string(dxf::kMaxValueLineBytes + 1, 'x') + "\n" + kEnd,
                    ReadStatus::Damaged, 8, "longer"},
        DamagedCase{"garbage", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0"s, ReadStatus::NotDxf, 1, "not a number"},
        DamagedCase{"a text that is no DXF", "hello world\nsecond line\n", ReadStatus::NotDxf, 1, "not a number"},
        DamagedCase{"numbers but no SECTION", "1\n2\n3\n4\n", ReadStatus::NotDxf, 1, "group 0"},
        DamagedCase{"objects but no SECTION", "  0\nLINE\n  8\n0\n  0\nEOF\n", ReadStatus::NotDxf, 1, "SECTION"},
        DamagedCase{"empty file", "", ReadStatus::NotDxf, 0, "empty"},
        DamagedCase{"a DWG file", "AC1032\0\0\0\0\x01\x02"s, ReadStatus::IsDwg, 0, "DWG"}));

// Codes take two bytes here, low byte first: \x36\x01 is 0x136, or 310, and the next byte promises
// 10 bytes where 3 follow. The literal is split before "abc" because the letters would be read as
// part of the hex escape. The drawing cut inside its section is reported at its last tag, 4 bytes
// before the end: two for the code, one for "0" and one for its NUL. The sentinel is 22 bytes
// long, so what follows it starts at 22.
INSTANTIATE_TEST_SUITE_P(
    Binary, DxfDamagedInput,
    testing::Values(
        DamagedCase{"real cut short", BinaryLine() + "\x0a\0\0\0\0\0"s, ReadStatus::Damaged, BinaryLine().size(), "number cut short"},
        DamagedCase{"string without its NUL", BinaryLine() + "\x01\0abc"s, ReadStatus::Damaged, BinaryLine().size(), "NUL"},
        DamagedCase{"chunk cut short", BinaryLine() + "\x36\x01\x0a" "abc"s, ReadStatus::Damaged, BinaryLine().size(), "chunk"},
        DamagedCase{"code cut short", BinaryLine() + "\x0a"s, ReadStatus::Damaged, BinaryLine().size(), "code cut short"},
        DamagedCase{"255 escape cut short", dxftest::BinaryDxf(true).Entities().Text(0, "LINE").bytes() + "\xFF\x03"s,
                    ReadStatus::Damaged, dxftest::BinaryDxf(true).Entities().Text(0, "LINE").bytes().size(), "escape"},
        DamagedCase{"truncated inside a section", BinaryLine(), ReadStatus::Damaged, BinaryLine().size() - 4, "ENTITIES"},
        DamagedCase{"sentinel only", "AutoCAD Binary DXF\r\n\x1a\0"s, ReadStatus::NotDxf, 22, "no tags"},
        DamagedCase{"garbage after the sentinel", "AutoCAD Binary DXF\r\n\x1a\0\x0a\x01\x02"s, ReadStatus::NotDxf, 22, "cut short"}));

// Every prefix of a small drawing, ASCII and binary: a status, never a crash, and Ok only for what is
// sound (the whole file, or one that lacks only its EOF marker).
TEST(DxfDamagedInput, EveryTruncationIsHandled)
{
    // The text value holds a byte above ASCII, a caret pair and a \U+ escape. They must come back
    // unchanged when the drawing is written, not in a decoded form.
    const std::string ascii = kEntities + kLine + "  0\nTEXT\n  1\nh\xE9^J\\U+00B0\n" + kEnd;
    const std::string binary = dxftest::BinaryDxf(true).Entities().Text(0, "LINE").Real(10, 1.5).Int(62, 7, 2)
                                   .Int(1071, 5, 4).Chunk(310, "\x01\x02").End().bytes();
    for (const std::string& whole : {ascii, binary}) {
        // Starts with the empty input and stops one byte short of the whole, which is read after
        // the loop.
        for (size_t size = 0; size < whole.size(); ++size) {
            dxf::Drawing drawing;
            const dxf::ReadResult result = dxf::ReadDrawingBytes(whole.substr(0, size), drawing);
            if (result.status == ReadStatus::Ok) {
                EXPECT_NE(whole.substr(0, size).find("ENDSEC"), std::string::npos) << size;
                // What was accepted is written back byte for byte, so the writer must not add the
                // EOF marker that a prefix lacks.
                EXPECT_EQ(dxf::WriteDrawingBytes(drawing), whole.substr(0, size)) << size;
            } else {
                EXPECT_TRUE(drawing.tags.empty()) << size;
            }
        }
        // The full read and the count without a read must agree on the number of tags.
        EXPECT_EQ(dxftest::Read(whole).tags.size(), dxf::CountTagsOnly(whole));
    }
}


TEST(DxfDamagedInput, FilesThatCannotBeReadOrAreTooLarge)
{
    fixtures::ScratchFolder folder;
    ASSERT_TRUE(folder.IsReady());
    dxf::Drawing drawing;
    EXPECT_EQ(dxf::ReadDrawingFile(folder.File("missing.dxf"), drawing).status, ReadStatus::FileAccessError);
    // The folder itself exists but is no file to read, and gives the same status as a missing one.
    EXPECT_EQ(dxf::ReadDrawingFile(folder.Path(), drawing).status, ReadStatus::FileAccessError);

    // A sparse file of 5 GB: refused by its size, before anything is allocated or read.
    const std::string huge = folder.File("huge.dxf");
    const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // ftruncate sets the length without writing data. 5,000,000,000 is above 4,294,967,296, so a
    // size kept in 32 bits would wrap to about 705 million and look much smaller.
    ASSERT_EQ(::ftruncate(fd, 5'000'000'000LL), 0);
    ::close(fd);
    const dxf::ReadResult result = dxf::ReadDrawingFile(huge, drawing);
    EXPECT_EQ(result.status, ReadStatus::TooLarge);
    EXPECT_TRUE(drawing.fileBytes.empty());
}

// What is no regular file is refused without waiting on it: a FIFO nobody writes to, a device.
TEST(DxfDamagedInput, AFifoOrADeviceIsRefusedWithoutWaitingForIt)
{
    fixtures::ScratchFolder folder;
    ASSERT_TRUE(folder.IsReady());
    const std::string fifo = folder.File("pipe.dxf");
    ASSERT_TRUE(fixtures::MakeFifo(fifo));
    // Each would go wrong differently if it were simply opened and read: opening the FIFO waits
    // for a writer, /dev/null looks like an empty file and /dev/zero never ends.
    for (const std::string& path : {fifo, std::string("/dev/null"), std::string("/dev/zero")}) {
        dxf::Drawing drawing;
        dxf::ReadResult result;
        EXPECT_TRUE(fixtures::ReturnsWhileFifoWaits(fifo, [&] { result = dxf::ReadDrawingFile(path, drawing); }))
            << path << " was waited on";
        EXPECT_EQ(result.status, ReadStatus::FileAccessError) << path;
        // A missing file gives the same status, so only the message shows that the kind of file
        // was the reason.
        EXPECT_NE(result.message.find("not a regular file"), std::string::npos) << result.message;
        EXPECT_TRUE(drawing.fileBytes.empty());
    }
}

}  // namespace
