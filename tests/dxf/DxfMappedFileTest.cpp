// A large drawing file is mapped rather than read: it must load as the same drawing as its bytes
// read into memory, and a file cut short or rewritten under the mapping must not end the program.
#include "DxfTestSupport.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

// Lines of a few hundred kilobytes a thousand: large enough to be mapped.
std::string LargeDrawing(size_t lines)
{
    std::string bytes = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
    for (size_t i = 0; i < lines; ++i) {
        const std::string n = std::to_string(i);
        bytes += "  0\nLINE\n  5\n" + std::to_string(0x100 + i) + "\n  8\nlayer-" + n + "\n 10\n" + n + ".5\n 20\n0.25\n 30\n0.0\n 11\n1." + n +
                 "\n 21\n2.0\n 31\n0.0\n";
    }
    return bytes + "  0\nENDSEC\n  0\nEOF\n";
}

// Every tag's value read, as the comparison and the writer read them.
size_t ReadEveryValue(const dxf::Drawing& drawing)
{
    size_t bytes = 0;
    for (uint32_t i = 0; i < drawing.objects.size(); ++i) {
        for (const dxf::Tag& tag : drawing.TagsOf(i)) bytes += dxf::TextValue(drawing, tag).size();
    }
    return bytes + dxf::WriteDrawingBytes(drawing).size();
}

TEST(DxfMappedFile, LoadsAsTheSameBytesReadIntoMemory)
{
    fixtures::ScratchFolder folder;
    ASSERT_TRUE(folder.IsReady());
    for (const size_t lines : {size_t(3), size_t(20000)}) {
        SCOPED_TRACE(lines);
        const std::string bytes = LargeDrawing(lines);
        const std::string path = folder.File("drawing.dxf");
        fixtures::WriteBytes(path, bytes);
        dxf::Drawing mapped, read;
        ASSERT_EQ(dxf::ReadDrawingFile(path, mapped).status, dxf::ReadStatus::Ok);
        ASSERT_EQ(dxf::ReadDrawingBytes(bytes, read).status, dxf::ReadStatus::Ok);
        EXPECT_EQ(mapped.fileBytes.Mapped(), bytes.size() >= (1u << 20));
        EXPECT_TRUE(mapped.fileBytes.view() == bytes);
        ASSERT_EQ(mapped.tags.size(), read.tags.size());
        ASSERT_EQ(mapped.objects.size(), read.objects.size());
        for (size_t i = 0; i < read.tags.size(); ++i) {
            ASSERT_EQ(mapped.tags[i].code, read.tags[i].code) << i;
            ASSERT_EQ(mapped.Bytes(mapped.tags[i]), read.Bytes(read.tags[i])) << i;
        }
        EXPECT_TRUE(dxf::WriteDrawingBytes(mapped) == bytes);
        // A copy shares the mapping and outlives the drawing it was taken from.
        dxf::Drawing copy = mapped;
        mapped = dxf::Drawing{};
        EXPECT_TRUE(dxf::WriteDrawingBytes(copy) == bytes);
    }
}

TEST(DxfMappedFile, AFileChangedUnderItsDrawingDoesNotEndTheProgram)
{
    const struct {
        const char* what;
        off_t cutTo;            // the file's size after the cut, -1 for none
        bool rewritten;         // other bytes written over it afterwards
        bool lost;              // the drawing tells it lost bytes, and is not saved
    } cases[] = {
        {"cut to nothing", 0, false, true},
        {"cut to half", -2, false, true},
        {"cut, then written again", 0, true, true},
        {"written over in place", -1, true, false},
    };
    fixtures::ScratchFolder folder;
    ASSERT_TRUE(folder.IsReady());
    const std::string bytes = LargeDrawing(20000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.File("changing.dxf");
        fixtures::WriteBytes(path, bytes);
        dxf::Drawing drawing;
        ASSERT_EQ(dxf::ReadDrawingFile(path, drawing).status, dxf::ReadStatus::Ok);
        ASSERT_TRUE(drawing.fileBytes.Mapped());
        if (c.cutTo != -1) {
            const off_t size = c.cutTo == -2 ? static_cast<off_t>(bytes.size() / 2) : c.cutTo;
            ASSERT_EQ(::truncate(path.c_str(), size), 0);
        }
        // Every value read after the cut: no crash, whatever they read as.
        EXPECT_GT(ReadEveryValue(drawing), 0u);
        if (c.rewritten) {
            const int fd = ::open(path.c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            const std::string other(bytes.size(), 'x');
            EXPECT_EQ(::pwrite(fd, other.data(), other.size(), 0), static_cast<ssize_t>(other.size()));
            ::close(fd);
            EXPECT_GT(ReadEveryValue(drawing), 0u);
        }
        EXPECT_EQ(drawing.fileBytes.Lost(), c.lost);
        EXPECT_EQ(dxf::WriteDrawingFile(drawing, folder.File("saved.dxf")), !c.lost);
    }
}

}  // namespace
