#include "dxf/DxfModel.h"

namespace dxf {

std::span<const Tag> Drawing::TagsOf(const Object& object) const
{
    if (object.edited >= 0) return editedTags[static_cast<size_t>(object.edited)];
    return std::span<const Tag>(tags.data() + object.firstTag, object.tagCount);
}

std::vector<Tag>& Drawing::EditTags(uint32_t objectIndex)
{
    Object& object = objects[objectIndex];
    if (object.edited < 0) {
        const std::span<const Tag> shared = TagsOf(object);
        // Room for the group or two an edit usually adds (a colour, a layer): a vector that grew
        // from its exact size would double, and recolouring touches every entity of a drawing.
        std::vector<Tag>& copy = editedTags.emplace_back();
        copy.reserve(shared.size() + 2);
        copy.assign(shared.begin(), shared.end());
        object.edited = static_cast<int32_t>(editedTags.size() - 1);
    }
    return editedTags[static_cast<size_t>(object.edited)];
}

uint32_t Drawing::AddObject(std::vector<Tag> newTags, SectionKind section)
{
    Object object;
    object.tagCount = static_cast<uint32_t>(newTags.size());
    object.section = section;
    editedTags.push_back(std::move(newTags));
    object.edited = static_cast<int32_t>(editedTags.size() - 1);
    objects.push_back(object);
    return static_cast<uint32_t>(objects.size() - 1);
}

}  // namespace dxf
