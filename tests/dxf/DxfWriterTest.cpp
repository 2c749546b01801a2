// Writing: objects in their order, omitted ones left out, edited and added ones in the drawing's
// own form; files replaced atomically.
#include "DxfTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace std::string_literals;

namespace {

const std::string kDrawing =
    "  0\nSECTION\n  2\nENTITIES\n"
    "  0\nLINE\n  5\n1A\n 62\n1\n"
    "  0\nCIRCLE\n  5\n1B\n 40\n2.0\n"
    "  0\nENDSEC\n  0\nEOF\n";

TEST(DxfWriter, WritesOrderOmissionsEditsAndNewObjects)
{
    dxf::Drawing drawing = dxftest::Read(kDrawing);
    ASSERT_EQ(drawing.objects.size(), 5u);
    drawing.objects[2].omitted = true;  // the CIRCLE, erased
    drawing.EditTags(1)[2] = dxf::MakeIntTag(drawing, 62, 5);
    const uint32_t text = drawing.AddObject({dxf::MakeTextTag(drawing, 0, "TEXT"), dxf::MakeHandleTag(drawing, 5, 0x2A),
                                             dxf::MakeTextTag(drawing, 1, "new")},
                                            dxf::SectionKind::Entities);
    drawing.order.insert(drawing.order.begin() + 1, text);

    const std::string written = dxf::WriteDrawingBytes(drawing);
    EXPECT_EQ(written,
              "  0\nSECTION\n  2\nENTITIES\n"
              "  0\nTEXT\n  5\n2A\n  1\nnew\n"
              "  0\nLINE\n  5\n1A\n 62\n5\n"
              "  0\nENDSEC\n  0\nEOF\n");
    // The file's own tags were not touched.
    EXPECT_EQ(dxf::IntValue(drawing, drawing.tags[4]), 1);
}

TEST(DxfWriter, EditedTagVectorsStayValidWhileOthersAreEdited)
{
    dxf::Drawing drawing = dxftest::Read(kDrawing);
    std::vector<dxf::Tag>& line = drawing.EditTags(1);
    for (int i = 0; i < 100; ++i) drawing.AddObject({dxf::MakeTextTag(drawing, 0, "POINT")}, dxf::SectionKind::Entities);
    drawing.EditTags(2);
    line.push_back(dxf::MakeTextTag(drawing, 8, "WALLS"));
    EXPECT_EQ(drawing.TagsOf(1).size(), 4u);
    EXPECT_NE(dxf::WriteDrawingBytes(drawing).find("  8\nWALLS\n  0\nCIRCLE\n"), std::string::npos);
}

TEST(DxfWriter, OddLinesKeepTheirLayoutUnlessTheirCodeChanged)
{
    dxf::Drawing drawing = dxftest::Read("0\nSECTION\n2\nENTITIES\n0\nLINE\n  62 \n1\n 8\t\nWALLS\n0\nENDSEC\n0\nEOF\n");
    std::vector<dxf::Tag>& line = drawing.EditTags(1);
    line[2].code = 6;  // same value bytes under another code: the old code line would lie
    EXPECT_EQ(dxf::WriteDrawingBytes(drawing), "0\nSECTION\n2\nENTITIES\n0\nLINE\n  62 \n1\n6\nWALLS\n0\nENDSEC\n0\nEOF\n");
}

TEST(DxfWriter, BinaryCodesKeepTheirWidth)
{
    // One-byte codes, with 70 written through the 255 escape as some writers do.
    std::string bytes = dxftest::BinaryDxf(true).Entities().Text(0, "LINE").bytes();
    bytes += "\xFF\x46\x00\x05\x00"s;  // 70, escaped, value 5
    bytes += dxftest::BinaryDxf(true).Int(1071, 9, 4).End().bytes().substr(22);
    dxf::Drawing drawing = dxftest::Read(bytes);
    ASSERT_TRUE(drawing.oneByteCodes);
    EXPECT_EQ(dxf::IntValue(drawing, drawing.TagsOf(1)[1]), 5);
    EXPECT_EQ(dxf::WriteDrawingBytes(drawing), bytes);

    drawing.EditTags(1).push_back(dxf::MakeIntTag(drawing, 62, 3));
    const std::string written = dxf::WriteDrawingBytes(drawing);
    EXPECT_NE(written.find("\x3e\x03\x00"s), std::string::npos);  // a new tag below 255 in one byte
    EXPECT_EQ(dxftest::WrittenTags(dxftest::Read(written)), dxftest::WrittenTags(drawing));
}


TEST(DxfWriter, ReplacesFilesAtomically)
{
    fixtures::ScratchFolder folder;
    ASSERT_TRUE(folder.IsReady());
    const std::filesystem::path target = folder.File("compare1.dwg");  // DXF text, whatever the name
    dxf::Drawing drawing = dxftest::Read(kDrawing);

    ASSERT_TRUE(dxf::WriteDrawingFile(drawing, target.string()));
    EXPECT_EQ(dxftest::ReadFileBytes(target), kDrawing);
    ::chmod(target.c_str(), 0640);
    drawing.objects[2].omitted = true;
    ASSERT_TRUE(dxf::WriteDrawingFile(drawing, target.string()));
    EXPECT_EQ(dxftest::ReadFileBytes(target), dxf::WriteDrawingBytes(drawing));
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);  // the replaced file's mode is kept
    EXPECT_EQ(folder.EntryCount(), 1u);     // no temporary file left

    // A target that cannot be replaced: false, the old entry untouched, nothing left behind.
    const std::filesystem::path occupied = folder.File("occupied.dxf");
    std::filesystem::create_directory(occupied);
    std::ofstream(occupied / "inside.txt") << "kept";
    EXPECT_FALSE(dxf::WriteDrawingFile(drawing, occupied.string()));
    EXPECT_EQ(dxftest::ReadFileBytes(occupied / "inside.txt"), "kept");
    EXPECT_EQ(folder.EntryCount(), 2u);
    EXPECT_FALSE(dxf::WriteDrawingFile(drawing, folder.File("no-such-folder/a.dxf")));
}

}  // namespace
