#include "dxf/ObjectGrouping.h"

#include "dxf/TagSplitter.h"

#include <algorithm>

namespace dxf {
namespace {

std::string_view TypeName(const Drawing& drawing, const Tag& tag) { return TrimBlanks(drawing.Bytes(tag)); }

const char* SectionName(SectionKind kind)
{
    switch (kind) {
    case SectionKind::Header: return "HEADER";
    case SectionKind::Classes: return "CLASSES";
    case SectionKind::Tables: return "TABLES";
    case SectionKind::Blocks: return "BLOCKS";
    case SectionKind::Entities: return "ENTITIES";
    case SectionKind::Objects: return "OBJECTS";
    case SectionKind::Thumbnail: return "THUMBNAILIMAGE";
    case SectionKind::Other: return "unnamed";
    case SectionKind::None: break;
    }
    return "";
}

}  // namespace

SectionKind SectionKindOfName(std::string_view name)
{
    static constexpr std::pair<std::string_view, SectionKind> kSections[] = {
        {"HEADER", SectionKind::Header},     {"CLASSES", SectionKind::Classes},
        {"TABLES", SectionKind::Tables},     {"BLOCKS", SectionKind::Blocks},
        {"ENTITIES", SectionKind::Entities}, {"OBJECTS", SectionKind::Objects},
        {"THUMBNAILIMAGE", SectionKind::Thumbnail},
    };
    for (const auto& [sectionName, kind] : kSections)
        if (name == sectionName) return kind;
    return SectionKind::Other;  // ACDSDATA and sections of other applications, kept whole
}

ReadResult GroupObjects(Drawing& drawing, const SplitOutcome& split)
{
    const std::vector<Tag>& tags = drawing.tags;
    const auto tagCount = static_cast<uint32_t>(tags.size());
    const auto firstObject = std::find_if(tags.begin(), tags.end(), [](const Tag& tag) { return tag.code == 0; });
    if (firstObject == tags.end()) return {ReadStatus::NotDxf, 1, "no group 0 in the file"};
    const auto leading = static_cast<uint32_t>(firstObject - tags.begin());
    if (!std::all_of(tags.begin(), firstObject, [](const Tag& tag) { return tag.code == 999; }))
        return {ReadStatus::NotDxf, 1, "the file does not start with a group 0 or comments"};
    if (TypeName(drawing, *firstObject) != "SECTION")
        return {ReadStatus::NotDxf, 1, "the file does not start with a SECTION"};

    const auto objectCount = static_cast<size_t>(std::count_if(firstObject, tags.end(), [](const Tag& tag) { return tag.code == 0; }));
    drawing.objects.reserve(objectCount + (leading ? 1 : 0));
    if (leading) drawing.objects.push_back(Object{0, leading, -1, SectionKind::None, false});

    SectionKind current = SectionKind::None;
    for (uint32_t start = leading; start < tagCount;) {
        uint32_t stop = start + 1;
        while (stop < tagCount && tags[stop].code != 0) ++stop;
        const std::string_view type = TypeName(drawing, tags[start]);
        SectionKind section = current;
        if (type == "SECTION") {
            // A SECTION opens a new section even where the previous one was not closed.
            const bool named = stop > start + 1 && tags[start + 1].code == 2;
            section = named ? SectionKindOfName(TypeName(drawing, tags[start + 1])) : SectionKind::Other;
            current = section;
        } else if (type == "ENDSEC") {
            current = SectionKind::None;
        } else if (type == "EOF") {
            section = SectionKind::None;
        }
        drawing.objects.push_back(Object{start, stop - start, -1, section, false});
        start = stop;
    }
    drawing.order.resize(drawing.objects.size());
    for (uint32_t i = 0; i < drawing.order.size(); ++i) drawing.order[i] = i;

    if (split.sawEof) return {};
    // Real readers accept a file whose last section is closed but whose EOF marker is missing; one
    // that stops inside a section was cut short.
    if (current != SectionKind::None)
        return {ReadStatus::Damaged, split.lastWhere,
                std::string("the file ends inside the ") + SectionName(current) + " section without ENDSEC and EOF"};
    return {ReadStatus::Ok, split.lastWhere, "no EOF marker at the end of the file (tolerated)"};
}

}  // namespace dxf
