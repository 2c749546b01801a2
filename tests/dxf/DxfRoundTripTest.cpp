// Every real drawing of the shared folder: DXF (ASCII and binary) loads, and writing it unchanged
// gives the same tags, and the same bytes; DWG loads as the DXF its converter made, of its release,
// with what the converter could not carry said, or is refused with the reason.
#include "DwgConverterFixtures.h"
#include "DxfTestSupport.h"

#include <algorithm>
#include <iostream>

namespace {

using dxftest::Read;
using dxftest::WrittenTags;

size_t FirstDifference(const std::string& a, const std::string& b)
{
    return static_cast<size_t>(std::mismatch(a.begin(), a.begin() + std::min(a.size(), b.size()), b.begin()).first - a.begin());
}

class DxfSharedDrawing : public testing::TestWithParam<std::string> {};

TEST_P(DxfSharedDrawing, WritesBackWhatItRead)
{
    DXFTEST_REQUIRE_SHARED_DRAWINGS();
    const std::filesystem::path path = dxftest::SharedDrawings() / GetParam();
    const std::string bytes = dxftest::ReadFileBytes(path);
    ASSERT_FALSE(bytes.empty()) << path;

    fixtures::ConverterScope converter;  // LibreDWG, whatever the environment names
    dxf::Drawing drawing;
    const dxf::ReadResult result = dxf::ReadDrawingFile(path.string(), drawing);
    if (bytes.rfind("AC10", 0) == 0) {
        if (const std::string why = fixtures::DwgConverterMissing(); !why.empty()) {
            EXPECT_EQ(result.status, dxf::ReadStatus::IsDwg);
            EXPECT_NE(result.message.find("scripts/setup.sh"), std::string::npos) << result.message;
            EXPECT_TRUE(drawing.tags.empty());
            GTEST_SKIP() << why;
        }
        // Read whole, read with what it lacks said, or refused with the reason: never silently short.
        const fixtures::SharedDwgOutcome known = fixtures::KnownOutcomeOf(GetParam());
        if (!known.refusal.empty()) {
            EXPECT_NE(result.status, dxf::ReadStatus::Ok);
            EXPECT_NE(result.message.find(known.refusal), std::string::npos) << result.message;
            EXPECT_TRUE(drawing.tags.empty());
            return;
        }
        ASSERT_EQ(result.status, dxf::ReadStatus::Ok) << result.message;
        EXPECT_TRUE(result.message.empty()) << result.message;
        std::string losses;
        for (const dxf::DwgEntityCount& loss : drawing.dwgLosses)
            losses += (losses.empty() ? "" : ", ") + loss.type + " " + std::to_string(loss.read) + " " + std::to_string(loss.carried);
        EXPECT_EQ(losses, known.losses);
        EXPECT_EQ(drawing.dwgRelease, bytes.substr(0, 6));
        EXPECT_EQ("AC" + std::to_string(drawing.version), bytes.substr(0, 6)) << "the DXF is of the DWG's release";
        EXPECT_EQ(WrittenTags(Read(dxf::WriteDrawingBytes(drawing))), WrittenTags(drawing));
        return;
    }
    ASSERT_EQ(result.status, dxf::ReadStatus::Ok) << result.message << " at " << result.where;
    EXPECT_TRUE(result.message.empty()) << result.message;
    EXPECT_EQ(dxf::CountTagsOnly(bytes), drawing.tags.size());

    // Lossless: the same file, byte for byte, whatever its layout.
    const std::string written = dxf::WriteDrawingBytes(drawing);
    EXPECT_TRUE(written == bytes) << "first difference at byte " << FirstDifference(written, bytes) << " of " << bytes.size();
    EXPECT_EQ(WrittenTags(Read(written)), WrittenTags(drawing));

    // In the drawing's usual layout (every line as the writer writes it by default): the same tags
    // always, and the same bytes exactly where the file had no line of another layout.
    dxf::Drawing usual = drawing;
    const auto keptLines = std::count_if(usual.tags.begin(), usual.tags.end(), [](const dxf::Tag& tag) { return tag.layout != 0; });
    for (dxf::Tag& tag : usual.tags) tag.layout = 0;
    const std::string rewritten = dxf::WriteDrawingBytes(usual);
    EXPECT_EQ(WrittenTags(Read(rewritten)), WrittenTags(drawing));
    EXPECT_EQ(rewritten == bytes, keptLines == 0) << keptLines << " tags in another layout";
    std::cout << "[ layout   ] " << GetParam() << ": "
              << (keptLines == 0 ? std::string("usual layout") : std::to_string(keptLines) + " tags written as the file had them")
              << "\n";
}

std::vector<std::string> FilesOrPlaceholder()
{
    std::vector<std::string> files = dxftest::SharedDrawingFiles();
    if (files.empty()) files.push_back("");  // one case that skips
    return files;
}

std::string CaseName(const testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param.empty() ? "absent" : info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Shared, DxfSharedDrawing, testing::ValuesIn(FilesOrPlaceholder()), CaseName);

}  // namespace
