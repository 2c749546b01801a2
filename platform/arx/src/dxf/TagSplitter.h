// First stage of reading: the file's bytes split into tags (group code, where the value's bytes
// lie), nothing interpreted. ASCII and binary DXF give the same Tag. With no tag vector given the
// splitters only count: the floor the loader is measured against.
#pragma once

#include "dxf/DxfModel.h"

#include <string>
#include <string_view>
#include <vector>

namespace dxf {

inline constexpr std::string_view kBinarySentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

// A longer value line is taken for damage (or for a file that is no DXF at all). Real files keep
// to 2049 characters, but some writers put a whole MTEXT on one line, so the limit is generous.
inline constexpr size_t kMaxValueLineBytes = 1u << 20;

struct SplitOutcome {
    ReadStatus status = ReadStatus::Ok;
    uint64_t where = 0;       // of the fault: line (ASCII) or byte offset (binary)
    std::string message;
    size_t tagCount = 0;      // tags split before the EOF marker, the marker included, or the fault
    bool sawEof = false;
    uint32_t endOffset = 0;   // first byte after the last tag: the tail starts here
    uint64_t lastWhere = 0;   // line or offset of the last tag's value, for faults found later
    bool crlf = false;
    bool paddedCodes = true;
    bool oneByteCodes = false;
};

inline bool IsBinaryDxf(std::string_view bytes) { return bytes.substr(0, kBinarySentinel.size()) == kBinarySentinel; }

SplitOutcome SplitAsciiTags(std::string_view bytes, std::vector<Tag>* tags);
// The same tags and outcome, a large file split in runs side by side into tags (which it replaces);
// runs 0 chooses their number by the file's size.
SplitOutcome SplitAsciiTagsInParallel(std::string_view bytes, std::vector<Tag>& tags, size_t runs = 0);
// The number of LF bytes: an ASCII file holds at most one tag per two of them.
size_t CountLineFeeds(std::string_view bytes);
// The same count, a large file counted in pieces side by side; runs 0 chooses their number by its size.
size_t CountLineFeedsInParallel(std::string_view bytes, size_t runs = 0);
SplitOutcome SplitBinaryTags(std::string_view bytes, std::vector<Tag>* tags);

// The value without the blanks around it: ASCII readers ignore them around numbers and names.
inline std::string_view TrimBlanks(std::string_view text)
{
    size_t first = 0;
    while (first < text.size() && (text[first] == ' ' || text[first] == '\t')) ++first;
    size_t last = text.size();
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
    return text.substr(first, last - first);
}

}  // namespace dxf
