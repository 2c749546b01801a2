#include "dxf/ObjectGrouping.h"

#include "dxf/Chunks.h"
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

ReadResult GroupObjects(Drawing& drawing, const SplitOutcome& split, size_t runs)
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

    // The objects' first tags found in runs side by side; each run's starts then land at their
    // place, so that the objects stand in file order whatever the cut.
    const size_t rest = tagCount - leading;
    const size_t chunks = std::max<size_t>(1, std::min<size_t>(ChunkCount(rest, 200000, runs), std::max<size_t>(rest, 1)));
    auto cut = [&](size_t i) { return static_cast<uint32_t>(leading + rest * i / chunks); };
    std::vector<std::vector<uint32_t>> starts(chunks);
    RunChunks(chunks, [&](size_t c) {
        for (uint32_t t = cut(c); t < cut(c + 1); ++t)
            if (tags[t].code == 0) starts[c].push_back(t);
    });
    std::vector<size_t> placed(chunks + 1, leading ? 1 : 0);
    for (size_t c = 0; c < chunks; ++c) placed[c + 1] = placed[c] + starts[c].size();
    drawing.objects.resize(placed[chunks]);
    if (leading) drawing.objects[0] = Object{0, leading, -1, SectionKind::None, false};

    // What each object's type does to the section: only SECTION, ENDSEC and EOF change it.
    enum Mark : uint8_t { kPlain, kSection, kEndSec, kEof };
    std::vector<uint8_t> marks(drawing.objects.size(), kPlain);
    std::vector<SectionKind> named(drawing.objects.size(), SectionKind::None);
    RunChunks(chunks, [&](size_t c) {
        // The next object's start: the first of the runs after this one that has any.
        uint32_t after = tagCount;
        for (size_t d = c + 1; d < chunks; ++d)
            if (!starts[d].empty()) {
                after = starts[d].front();
                break;
            }
        for (size_t k = 0; k < starts[c].size(); ++k) {
            const uint32_t start = starts[c][k];
            const uint32_t stop = k + 1 < starts[c].size() ? starts[c][k + 1] : after;
            const size_t at = placed[c] + k;
            drawing.objects[at] = Object{start, stop - start, -1, SectionKind::None, false};
            const std::string_view type = TypeName(drawing, tags[start]);
            if (type == "SECTION") {
                marks[at] = kSection;
                const bool isNamed = stop > start + 1 && tags[start + 1].code == 2;
                named[at] = isNamed ? SectionKindOfName(TypeName(drawing, tags[start + 1])) : SectionKind::Other;
            } else if (type == "ENDSEC") {
                marks[at] = kEndSec;
            } else if (type == "EOF") {
                marks[at] = kEof;
            }
        }
    });

    SectionKind current = SectionKind::None;
    for (size_t i = leading ? 1 : 0; i < drawing.objects.size(); ++i) {
        SectionKind section = current;
        switch (marks[i]) {
        case kSection:
            // A SECTION opens a new section even where the previous one was not closed.
            section = current = named[i];
            break;
        case kEndSec: current = SectionKind::None; break;
        case kEof: section = SectionKind::None; break;
        default: break;
        }
        drawing.objects[i].section = section;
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
