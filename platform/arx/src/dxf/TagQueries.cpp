/*
 * Answers questions about one object by walking its tags in file order, stopping at the first
 * group that settles the answer or ends the stretch where it may stand. The entity handle search
 * and the owner search count how deep they are in 102 groups and pass over what lies inside; the
 * first-value searches do not. Nothing is kept between calls.
 */
#include "dxf/TagQueries.h"

#include <string_view>

namespace dxf {

bool IsCommonEntityGroup(int code)
{
    switch (code) {
    case 5: case 6: case 8: case 38: case 39: case 48: case 60: case 62: case 67: case 92: case 160: case 284:
    case 310: case 330: case 347: case 348: case 360: case 370: case 380: case 390: case 410: case 420: case 430:
    case 440:
        return true;
    default:
        return false;
    }
}

size_t HandleTagAt(const Drawing& drawing, std::span<const Tag> tags, bool isEntity)
{
    const size_t none = static_cast<size_t>(-1);
    if (tags.empty()) return none;
    if (!isEntity) {
        const int handleCode = drawing.Bytes(tags.front()) == "DIMSTYLE" ? 105 : 5;
        // Tag 0 is the type, so only tags 1 to 3 are tried: a handle at index 4 gives none.
        for (size_t i = 1; i < tags.size() && i < 4; ++i) {
            if (tags[i].code == handleCode) return i;
        }
        return none;
    }
    int depth = 0;  // inside application groups ({ACAD_REACTORS ... })
    for (size_t i = 1; i < tags.size(); ++i) {
        const int code = tags[i].code;
        if (code == 102) {
            std::string_view text = drawing.Bytes(tags[i]);
            if (!text.empty() && text.front() == '{') ++depth;
            else if (depth > 0) --depth;
            continue;
        }
        if (depth > 0) continue;
        if (code == 5) return i;
        // 100 is no common group, so without this line the search would end here and miss a 5
        // after the marker.
        if (code == 100 && drawing.Bytes(tags[i]) == "AcDbEntity") continue;
        if (!IsCommonEntityGroup(code)) break;  // the class's own data: a 5 there is not the handle
    }
    return none;
}

uint64_t OwnerHandleOf(const Drawing& drawing, std::span<const Tag> tags)
{
    int depth = 0;
    for (const Tag& tag : tags) {
        if (tag.code == 102) {
            std::string_view text = drawing.Bytes(tag);
            if (!text.empty() && text.front() == '{') ++depth;
            else if (depth > 0) --depth;
            continue;
        }
        if (tag.code == 1001) break;  // extended data
        if (tag.code == 330 && depth == 0) return HandleValue(drawing, tag);
        if (tag.code == 100 && depth == 0) {
            // The owner precedes the first subclass marker; a 330 after it is data of the class.
            break;
        }
    }
    return 0;
}

bool FirstIntOf(const Drawing& drawing, std::span<const Tag> tags, int code, int64_t& value)
{
    for (const Tag& tag : tags) {
        // Tested before the 1001 stop, so asking for 1001 itself finds the first one.
        if (tag.code == code) {
            value = IntValue(drawing, tag);
            return true;
        }
        if (tag.code == 1001) break;
    }
    return false;
}

std::string FirstTextOf(const Drawing& drawing, std::span<const Tag> tags, int code)
{
    for (const Tag& tag : tags) {
        if (tag.code == code) return TextValue(drawing, tag);
        if (tag.code == 1001) break;
    }
    return {};
}

}  // namespace dxf
