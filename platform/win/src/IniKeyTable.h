// The first line of each key name in one section: open addressing over (hash, entry number), so
// that a table of ten million keys is some 160 MB and a look-up a probe or two. The names are not
// kept: the caller reads the entry's name from its line when a hash matches.
#pragma once

#include "IniText.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace cadwin {

constexpr uint32_t kNoIniEntry = 0xFFFFFFFFu;

inline uint32_t IniKeyHash(std::string_view name)
{
    const size_t hash = IniNameHash()(name);
    return static_cast<uint32_t>(hash ^ (hash >> 32));
}

class IniKeyTable {
public:
    // The entry of that name, or kNoIniEntry; nameAt(entry) gives an entry's name.
    template <typename NameAt>
    uint32_t Find(std::string_view name, uint32_t hash, NameAt nameAt) const
    {
        if (slots_.empty()) return kNoIniEntry;
        const size_t mask = slots_.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const uint64_t slot = slots_[at];
            if (slot == 0) return kNoIniEntry;
            const auto entry = static_cast<uint32_t>(slot) - 1;
            if (static_cast<uint32_t>(slot >> 32) == hash && IniNamesEqual(nameAt(entry), name)) return entry;
        }
    }

    void Insert(uint32_t hash, uint32_t entry)
    {
        if ((used_ + 1) * 2 > slots_.size()) Grow();
        Place(slots_, (static_cast<uint64_t>(hash) << 32) | (static_cast<uint64_t>(entry) + 1));
        ++used_;
    }

private:
    static void Place(std::vector<uint64_t>& slots, uint64_t slot)
    {
        const size_t mask = slots.size() - 1;
        size_t at = static_cast<uint32_t>(slot >> 32) & mask;
        while (slots[at] != 0) at = (at + 1) & mask;
        slots[at] = slot;
    }

    void Grow()
    {
        std::vector<uint64_t> larger(slots_.empty() ? 16 : slots_.size() * 2, 0);
        for (uint64_t slot : slots_) {
            if (slot != 0) Place(larger, slot);
        }
        slots_.swap(larger);
    }

    std::vector<uint64_t> slots_;  // 0 is empty; else hash << 32 | (entry + 1)
    size_t used_ = 0;
};

}  // namespace cadwin
