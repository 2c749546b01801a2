#include "dxf/DxfModel.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace dxf {

namespace {
// Room for the group or two an edit usually adds (a colour, a layer): a vector that grew from its
// exact size would double, and recolouring touches every entity of a drawing.
constexpr size_t kEditRoom = 2;
// Dead pages are given back a stretch at a time: one call for every page would cost more than the
// pages are worth.
constexpr size_t kPagesAStretch = 16;
}  // namespace

std::span<const Tag> Drawing::TagsOf(const Object& object) const
{
    if (object.edited >= 0) return editedTags[static_cast<size_t>(object.edited)];
    return std::span<const Tag>(tags.data() + object.firstTag, object.tagCount);
}

std::vector<Tag>& Drawing::EditTags(uint32_t objectIndex)
{
    Object& object = objects[objectIndex];
    if (object.edited < 0) {
        CopyOut(object);
        if (tags.size() >= releaseDeadTagsFrom && object.tagCount > 0) RunIsDead(object);
    }
    return editedTags[static_cast<size_t>(object.edited)];
}

void Drawing::CopyOut(Object& object)
{
    std::vector<Tag>& copy = editedTags.emplace_back();
    copy.reserve(object.tagCount + kEditRoom);
    copy.assign(tags.begin() + object.firstTag, tags.begin() + object.firstTag + object.tagCount);
    object.edited = static_cast<int32_t>(editedTags.size() - 1);
}

void Drawing::CountLiveTagPages()
{
    DeadTagPages& pages = deadTags;
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    pages = DeadTagPages{};
    pages.pageSize = pageSize > 0 ? static_cast<size_t>(pageSize) : 4096;
    pages.countedFor = tags.data();
    if (pages.pageSize > 65535 || tags.empty()) return;  // the counters would not hold a page
    const auto base = reinterpret_cast<uintptr_t>(tags.data());
    const uintptr_t endByte = base + tags.size() * sizeof(Tag);
    pages.liveBytes.assign((endByte + pages.pageSize - 1) / pages.pageSize - base / pages.pageSize, 0);
    // The objects as read lie in the file's order, each run right after the one before: that
    // stretch is searched for the objects of a page.
    size_t next = 0;
    for (const Object& object : objects) {
        if (object.firstTag != next) break;
        next += object.tagCount;
        ++pages.storedInOrder;
    }
    for (const Object& object : objects) {
        if (object.edited < 0 && object.tagCount > 0) CountRun(object, false);
    }
}

// Adds the run's bytes to the live bytes of the pages it lies on, or takes them away when the run
// dies: pages that die then are given back, those left nearly empty noted in sparse.
void Drawing::CountRun(const Object& object, bool dies, std::vector<size_t>* sparse)
{
    DeadTagPages& pages = deadTags;
    const auto base = reinterpret_cast<uintptr_t>(tags.data());
    const uintptr_t firstPage = base / pages.pageSize;
    uintptr_t from = base + size_t(object.firstTag) * sizeof(Tag);
    const uintptr_t to = from + size_t(object.tagCount) * sizeof(Tag);
    while (from < to) {
        const uintptr_t stop = std::min((from / pages.pageSize + 1) * pages.pageSize, to);
        const size_t page = from / pages.pageSize - firstPage;
        const auto bytes = static_cast<uint16_t>(stop - from);
        from = stop;
        uint16_t& live = pages.liveBytes[page];
        if (!dies) {
            live = static_cast<uint16_t>(live + bytes);
            continue;
        }
        const uint16_t before = live;
        live = live > bytes ? static_cast<uint16_t>(live - bytes) : 0;
        // Only whole pages inside the vector's own bytes: the first and last may share theirs with
        // the allocator's bookkeeping or another block.
        if (page == 0 || page + 1 >= pages.liveBytes.size()) continue;
        if (live == 0) {
            if (pages.pendingCount > 0 && page != pages.pendingFirst + pages.pendingCount) ReleasePendingPages();
            if (pages.pendingCount == 0) pages.pendingFirst = page;
            if (++pages.pendingCount == kPagesAStretch) ReleasePendingPages();
        } else if (sparse && live <= pages.pageSize / 2 && before > pages.pageSize / 2) {
            // A page left at most half live has its runs copied out too, so that it can go (the
            // copies take less than the page gives back): in a drawing whose entities are all
            // recoloured, the objects nobody edits (block references, the end marks of attribute
            // lists) would otherwise keep every page.
            sparse->push_back(page);
        }
    }
}

void Drawing::RunIsDead(const Object& dead)
{
    if (deadTags.countedFor != tags.data()) CountLiveTagPages();  // a copied drawing counts its own
    if (deadTags.liveBytes.empty()) return;
    std::vector<size_t> sparse;
    CountRun(dead, true, &sparse);
    while (!sparse.empty()) {
        const size_t page = sparse.back();
        sparse.pop_back();
        if (deadTags.liveBytes[page] == 0) continue;
        // The runs that still lie on the page, copied out as they are: they read the same.
        const auto base = reinterpret_cast<uintptr_t>(tags.data());
        const uintptr_t pageStart = (base / deadTags.pageSize + page) * deadTags.pageSize;
        const size_t firstTag = pageStart > base ? (pageStart - base) / sizeof(Tag) : 0;
        const size_t endTag = std::min(tags.size(), (pageStart + deadTags.pageSize - base + sizeof(Tag) - 1) / sizeof(Tag));
        const auto inOrder = objects.begin() + static_cast<std::ptrdiff_t>(deadTags.storedInOrder);
        auto it = std::upper_bound(objects.begin(), inOrder, firstTag,
                                   [](size_t tag, const Object& object) { return tag < object.firstTag; });
        if (it != objects.begin()) --it;
        for (; it != inOrder && it->firstTag < endTag; ++it) {
            Object& object = *it;
            if (object.edited >= 0 || object.tagCount == 0) continue;
            CopyOut(object);  // with an edit's room: most of these are edited next
            CountRun(object, true, &sparse);
        }
    }
}

void Drawing::ReleasePendingPages()
{
    DeadTagPages& pages = deadTags;
    if (pages.pendingCount == 0) return;
    const uintptr_t firstPage = reinterpret_cast<uintptr_t>(tags.data()) / pages.pageSize;
    void* at = reinterpret_cast<void*>((firstPage + pages.pendingFirst) * pages.pageSize);
    // Private anonymous memory: the pages read as zeros if touched again, which no reader does.
    if (::madvise(at, pages.pendingCount * pages.pageSize, MADV_DONTNEED) == 0) pages.releasedPages += pages.pendingCount;
    pages.pendingCount = 0;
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
