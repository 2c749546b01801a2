// ASCII and binary copies of one drawing hold the same texts once decoded: code page, \U+ escapes
// and the ASCII-only caret escapes all come out as the same UTF-8.
#include "DxfTestSupport.h"

#include <map>

namespace {

std::map<std::string, uint32_t> ObjectsByHandle(const dxf::Drawing& drawing)
{
    std::map<std::string, uint32_t> objects;
    for (uint32_t i = 0; i < drawing.objects.size(); ++i)
        for (const dxf::Tag& tag : drawing.TagsOf(i))
            if (tag.code == 5 || tag.code == 105) {
                objects.emplace(dxf::TextValue(drawing, tag), i);
                break;
            }
    return objects;
}

bool NeedsDecoding(std::string_view bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80 || c == '\\' || c == '^'; });
}

std::string WithoutTrailingBlanks(std::string text)
{
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

struct Twins {
    const char* ascii;
    const char* binary;
    // libredwg's ASCII copy drops the trailing blanks of a few texts that its binary copy keeps.
    bool ignoreTrailingBlanks;
};

class DxfTwinDrawings : public testing::TestWithParam<Twins> {};

TEST_P(DxfTwinDrawings, HoldTheSameTextsForTheSameHandles)
{
    DXFTEST_REQUIRE_SHARED_DRAWINGS();
    dxf::Drawing ascii, binary;
    ASSERT_EQ(dxf::ReadDrawingFile((dxftest::SharedDrawings() / GetParam().ascii).string(), ascii).status, dxf::ReadStatus::Ok);
    ASSERT_EQ(dxf::ReadDrawingFile((dxftest::SharedDrawings() / GetParam().binary).string(), binary).status, dxf::ReadStatus::Ok);
    ASSERT_EQ(ascii.form, dxf::FileForm::Ascii);
    ASSERT_EQ(binary.form, dxf::FileForm::Binary);

    const auto binaryObjects = ObjectsByHandle(binary);
    size_t compared = 0;
    size_t decoded = 0;  // texts whose bytes needed the code page or escapes
    for (const auto& [handle, asciiIndex] : ObjectsByHandle(ascii)) {
        const auto found = binaryObjects.find(handle);
        if (found == binaryObjects.end()) continue;
        const dxf::Object& object = ascii.objects[asciiIndex];
        // Entities are the drawing's content; objects like the file's own dependency record name
        // the file and so differ between the copies.
        if (object.section != dxf::SectionKind::Entities && object.section != dxf::SectionKind::Blocks) continue;
        const auto asciiTags = ascii.TagsOf(asciiIndex);
        const auto binaryTags = binary.TagsOf(found->second);
        if (asciiTags.size() != binaryTags.size()) continue;  // a release-specific group more or less: no twins
        for (size_t i = 0; i < asciiTags.size(); ++i) {
            ASSERT_EQ(asciiTags[i].code, binaryTags[i].code) << "handle " << handle;
            if (dxf::KindOfGroupCode(asciiTags[i].code) != dxf::ValueKind::Text) continue;
            std::string asciiText = dxf::TextValue(ascii, asciiTags[i]);
            std::string binaryText = dxf::TextValue(binary, binaryTags[i]);
            if (GetParam().ignoreTrailingBlanks) {
                asciiText = WithoutTrailingBlanks(asciiText);
                binaryText = WithoutTrailingBlanks(binaryText);
            }
            EXPECT_EQ(asciiText, binaryText) << "handle " << handle << " group " << asciiTags[i].code << " ascii bytes ["
                                             << ascii.Bytes(asciiTags[i]) << "]";
            ++compared;
            if (NeedsDecoding(ascii.Bytes(asciiTags[i]))) ++decoded;
        }
    }
    EXPECT_GT(compared, 100u);
    EXPECT_GT(decoded, 0u) << "the twins hold no text that needs decoding";
}

INSTANTIATE_TEST_SUITE_P(Shared, DxfTwinDrawings,
                         testing::Values(Twins{"ACadSharp/sample_AC1032_ascii.dxf", "ACadSharp/sample_AC1032_binary.dxf", false},
                                         Twins{"libredwg/example_2000.dxf", "libredwg/example_2000.dxfb", true},
                                         Twins{"netDxf/sample.dxf", "netDxf/sample_binary.dxf", false}),
                         [](const testing::TestParamInfo<Twins>& info) {
                             std::string name = info.param.ascii;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
