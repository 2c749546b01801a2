// Binary DXF: the sentinel, then tags of a group code and a value encoded by the code's kind:
// strings NUL-terminated, reals 8 bytes, integers 2, 4 or 8 bytes, booleans 1 byte (little
// endian), binary chunks a length byte and the bytes. R12 and earlier write one-byte group codes
// with 255 escaping to a 2-byte code; later releases write 2-byte codes.
#include "dxf/TagSplitter.h"

#include <cstring>

namespace dxf {
namespace {

SplitOutcome Fault(SplitOutcome outcome, uint64_t offset, std::string message)
{
    outcome.status = ReadStatus::Damaged;
    outcome.where = offset;
    outcome.message = std::move(message) + " at byte " + std::to_string(offset);
    return outcome;
}

int16_t ReadInt16(const char* at)
{
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    return static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
}

// Both layouts start with group 0 "SECTION": 00 00 'S' with 2-byte codes, 00 'S' with one byte.
bool UsesOneByteCodes(std::string_view bytes)
{
    const size_t start = kBinarySentinel.size();
    return bytes.size() > start + 1 && bytes[start + 1] != '\0';
}

}  // namespace

SplitOutcome SplitBinaryTags(std::string_view bytes, std::vector<Tag>* tags)
{
    SplitOutcome outcome;
    outcome.oneByteCodes = UsesOneByteCodes(bytes);
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const char* p = begin + kBinarySentinel.size();
    while (p < end) {
        const uint64_t tagStart = static_cast<uint64_t>(p - begin);
        int code;
        uint8_t layout = 0;
        if (outcome.oneByteCodes) {
            const auto first = static_cast<unsigned char>(*p++);
            if (first == 255) {
                if (end - p < 2) return Fault(outcome, tagStart, "group code escape cut short");
                code = ReadInt16(p);
                p += 2;
                if (code >= 0 && code < 255) layout = 1;
            } else {
                code = first;
            }
        } else {
            if (end - p < 2) return Fault(outcome, tagStart, "group code cut short");
            code = ReadInt16(p);
            p += 2;
        }
        const ValueKind kind = KindOfGroupCode(code);
        const char* valueStart = p;
        const char* valueEnd;
        if (kind == ValueKind::Text || kind == ValueKind::Handle) {
            const auto* nul = static_cast<const char*>(std::memchr(p, 0, static_cast<size_t>(end - p)));
            if (!nul) return Fault(outcome, tagStart, "string without its terminating NUL");
            valueEnd = nul;
            p = nul + 1;
        } else if (kind == ValueKind::Binary) {
            if (p >= end) return Fault(outcome, tagStart, "binary chunk without its length");
            const auto length = static_cast<unsigned char>(*p);
            valueStart = p + 1;
            if (static_cast<size_t>(end - valueStart) < length) return Fault(outcome, tagStart, "binary chunk cut short");
            valueEnd = valueStart + length;
            p = valueEnd;
        } else {
            const size_t width = BinaryWidthOf(kind);
            if (static_cast<size_t>(end - p) < width) return Fault(outcome, tagStart, "number cut short");
            valueEnd = p + width;
            p = valueEnd;
        }
        if (tags)
            tags->push_back(Tag{static_cast<int16_t>(code), 0, layout, static_cast<uint32_t>(valueStart - begin),
                                static_cast<uint32_t>(valueEnd - valueStart)});
        ++outcome.tagCount;
        outcome.lastWhere = tagStart;
        outcome.endOffset = static_cast<uint32_t>(p - begin);
        if (code == 0 && std::string_view(valueStart, static_cast<size_t>(valueEnd - valueStart)) == "EOF") {
            outcome.sawEof = true;
            break;
        }
    }
    return outcome;
}

}  // namespace dxf
