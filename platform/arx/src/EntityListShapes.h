// The shape of an entity's data list as the host gives it: the host makes the list from the object
// in memory, so its groups come in one order per class, the groups its list always holds are there
// with their defaults where a file leaves them out, the groups it gives only when they are not at
// their default are left out when a file holds them at it, and what older releases kept as
// round-trip data is given in the form of the release that holds it natively. A drawing of one
// object written by two programs or releases then gives the same list.
//
// The file's tags stay as they are (saving writes them unchanged); only the list is shaped. The
// shaping is a plan of the list's items, made from the tags and a table of every class's groups,
// which the data lists then turn into items.
#pragma once

#include "dxf/DxfModel.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace arx {

struct DatabaseImpl;

// One item of the list to make.
struct ListStep {
    enum Kind : uint8_t {
        kGroup,    // the file's group: its first tag, and `size` tags in all (a point's x, y and z)
        kHandle,   // the record's own handle
        kOwner,    // the record's owner, which the file does not name
        kReal,     // value[0]
        kInteger,  // value[0]
        kPoint,    // value
        kText,     // `size` bytes of UTF-8 at `at` in the plan's texts
        kStaticText,  // `size` bytes of UTF-8 at `text`, which stay until the thread's next plan
        kPointer,  // a pointer to record `size` (kNone: a pointer that names nothing)
    };
    Kind kind = kGroup;
    int16_t code = 0;
    uint32_t tag = 0;
    uint32_t size = 0;
    uint32_t at = 0;
    const char* text = nullptr;
    double value[3] = {0, 0, 0};
};

// What a list's planning keeps beside its steps. Each thread has one, reused from list to list, so
// that making a list allocates nothing here once its vectors have grown.
struct EntityListPlan {
    std::string texts;            // texts made for the list (joined, cut, taken from a record)
    size_t extendedDataAt = 0;    // the tag where its extended data begins (tags.size(): none)
    // Tags of the extended data that the host takes in on load (round-trip data of older
    // releases), in ascending order: the list leaves them out.
    std::vector<uint32_t> takenExtendedData;
};

// What takes the steps of a list, one by one and in order, as they are planned.
class ListSink {
public:
    virtual void Add(const ListStep& step, const EntityListPlan& plan) = 0;
    // The file's group under `code` (a kGroup step, most of a list's, given without making one).
    virtual void AddGroup(int code, uint32_t tag, uint32_t size) = 0;

protected:
    ~ListSink() = default;
};

// Plans the data list of entity `record` (whose tags are `tags`) and gives its steps to `sink`. The
// plan returned is the calling thread's, valid until its next call.
const EntityListPlan& PlanEntityList(const DatabaseImpl& db, uint32_t record, std::span<const dxf::Tag> tags,
                                     ListSink& sink);

// Binary chunks in a list hold at most this many bytes each, as the host cuts them.
constexpr size_t kListChunkBytes = 127;

}  // namespace arx
