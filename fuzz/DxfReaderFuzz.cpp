// libFuzzer target over the DXF reader: any bytes give a status and never a fault; a drawing that
// loads decodes every value, writes back the bytes it was read from, and reads again to the same tags.
#include "dxf/DxfModel.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Values of at most this many tags are decoded, so that large inputs stay fast.
constexpr size_t kDecodedTags = 4096;

void Check(bool condition)
{
    if (!condition) std::abort();
}

void DecodeValues(dxf::Drawing& drawing)
{
    const size_t count = drawing.tags.size() < kDecodedTags ? drawing.tags.size() : kDecodedTags;
    for (size_t i = 0; i < count; ++i) {
        const dxf::Tag tag = drawing.tags[i];
        switch (dxf::KindOfGroupCode(tag.code)) {
        case dxf::ValueKind::Real: (void)dxf::RealValue(drawing, tag); break;
        case dxf::ValueKind::Handle: (void)dxf::HandleValue(drawing, tag); break;
        case dxf::ValueKind::Binary: (void)dxf::BinaryValue(drawing, tag); break;
        case dxf::ValueKind::Text: {
            // Encoding the decoded text again must decode to the same text, except where the decoded
            // text itself spells an escape (a "\U+005C" followed by "U+0041").
            const std::string text = dxf::TextValue(drawing, tag);
            const dxf::Tag again = dxf::MakeTextTag(drawing, tag.code, text);
            if (text.find('\\') == std::string::npos) Check(dxf::TextValue(drawing, again) == text);
            break;
        }
        default: (void)dxf::IntValue(drawing, tag); break;
        }
    }
}

bool SameTags(const dxf::Drawing& a, const dxf::Drawing& b)
{
    if (a.tags.size() != b.tags.size()) return false;
    for (size_t i = 0; i < a.tags.size(); ++i)
        if (a.tags[i].code != b.tags[i].code || a.Bytes(a.tags[i]) != b.Bytes(b.tags[i])) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    dxf::Drawing drawing;
    const dxf::ReadResult result = dxf::ReadDrawingBytes(input, drawing);
    if (result.status != dxf::ReadStatus::Ok) {
        Check(drawing.tags.empty() && drawing.objects.empty() && drawing.fileBytes.empty());
        return 0;
    }
    Check(dxf::CountTagsOnly(input) == drawing.tags.size());

    const std::string written = dxf::WriteDrawingBytes(drawing);
    Check(written == input);
    dxf::Drawing reread;
    Check(dxf::ReadDrawingBytes(written, reread).status == dxf::ReadStatus::Ok);
    Check(SameTags(drawing, reread));

    // The usual layout of the drawing's form: the same tags again.
    dxf::Drawing usual = drawing;
    for (dxf::Tag& tag : usual.tags) tag.layout = 0;
    dxf::Drawing rereadUsual;
    Check(dxf::ReadDrawingBytes(dxf::WriteDrawingBytes(usual), rereadUsual).status == dxf::ReadStatus::Ok);
    Check(SameTags(drawing, rereadUsual));

    DecodeValues(drawing);
    return 0;
}
