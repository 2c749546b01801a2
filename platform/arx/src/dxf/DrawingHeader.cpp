/*
 * Fills in a drawing's release number, code page, UTF-8 flag and integer style, once its tags are
 * split and its objects grouped. ReadHeaderFacts looks variables up by name through
 * HeaderVariable, which searches the header objects and hands back the tags between one variable
 * name and the next. The integer style comes from the tags in file order instead, whatever their
 * section.
 */
#include "dxf/DrawingHeader.h"

#include "dxf/TagSplitter.h"

#include <charconv>

namespace dxf {
namespace {

// AutoCAD writes the text of the header variables as ASCII; a UTF-8 drawing starts at AC1021.
constexpr int kFirstUtf8Version = 1021;

bool IsIntegerKind(ValueKind kind)
{
    return kind == ValueKind::Int16 || kind == ValueKind::Int32 || kind == ValueKind::Int64 || kind == ValueKind::Bool;
}

// AutoCAD right-aligns integers ("    70\n     1"); other writers do not. The first integer of
// the file tells which kind of writer this was.
bool FileRightAlignsIntegers(const Drawing& drawing)
{
    if (drawing.form != FileForm::Ascii) return false;
    for (const Tag& tag : drawing.tags) {
        if (!IsIntegerKind(KindOfGroupCode(tag.code))) continue;
        const std::string_view bytes = drawing.Bytes(tag);
        return !bytes.empty() && bytes[0] == ' ';
    }
    return false;
}

}  // namespace

int ParseAcadVersion(std::string_view text)
{
    text = TrimBlanks(text);
    if (text.size() != 6 || text.substr(0, 2) != "AC") return 0;
    int number = 0;
    const auto [end, error] = std::from_chars(text.data() + 2, text.data() + text.size(), number);
    // The number must use up the whole text: "AC10x5" stops at the x and gives 0, not 10.
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return number;
}

// The first match wins. An empty span means that the variable is absent or has no value tags; the
// callers here treat both alike.
std::span<const Tag> HeaderVariable(const Drawing& drawing, std::string_view name)
{
    for (const Object& object : drawing.objects) {
        if (object.section != SectionKind::Header) continue;
        const std::span<const Tag> tags = drawing.TagsOf(object);
        for (size_t i = 0; i < tags.size(); ++i) {
            if (tags[i].code != 9 || TrimBlanks(drawing.Bytes(tags[i])) != name) continue;
            size_t stop = i + 1;
            while (stop < tags.size() && tags[stop].code != 9) ++stop;
            return tags.subspan(i + 1, stop - i - 1);
        }
    }
    return {};
}

void ReadHeaderFacts(Drawing& drawing)
{
    const std::span<const Tag> version = HeaderVariable(drawing, "$ACADVER");
    drawing.version = version.empty() ? 0 : ParseAcadVersion(drawing.Bytes(version.front()));
    const std::span<const Tag> codePage = HeaderVariable(drawing, "$DWGCODEPAGE");
    if (!codePage.empty() && !TrimBlanks(drawing.Bytes(codePage.front())).empty())
        drawing.encoding.codePage = std::string(TrimBlanks(drawing.Bytes(codePage.front())));
    // Needs the version set above: 1015 gives false, 1021 gives true, and a missing or unreadable
    // version counts as 0, so false.
    drawing.encoding.utf8 = drawing.version >= kFirstUtf8Version;
    drawing.paddedInts = FileRightAlignsIntegers(drawing);
}

}  // namespace dxf
