// ASCII DXF: a code line, then a value line, to the "0 EOF" pair. Lines end in LF or CRLF; the
// first code line sets the drawing's style, and every line that differs from it is marked in its
// tag's layout so that the writer gives the file back as it was.
#include "dxf/TagSplitter.h"

#include "dxf/Chunks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace dxf {
namespace {

constexpr std::string_view kUtf8Bom{"\xEF\xBB\xBF", 3};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Blank lines, a DOS end-of-file byte (^Z) or NUL padding after the last tag: what some writers
// and copy tools leave at the end of a file that lacks its EOF marker.
bool OnlyTrailingJunk(const char* from, const char* end)
{
    return std::all_of(from, end, [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\x1a' || c == '\0';
    });
}

SplitOutcome Fault(SplitOutcome outcome, ReadStatus status, uint64_t line, std::string message)
{
    outcome.status = status;
    outcome.where = line;
    outcome.message = std::move(message);
    return outcome;
}

void DetectStyle(std::string_view bytes, SplitOutcome& outcome)
{
    const size_t firstEnd = bytes.find('\n');
    outcome.crlf = firstEnd != std::string_view::npos && firstEnd > 0 && bytes[firstEnd - 1] == '\r';
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) bytes.remove_prefix(kUtf8Bom.size());
    // "  0" is the usual first group; writers that do not pad write "0". The first code of fewer
    // than three digits tells: a file may open with "999" comments, which tell nothing.
    for (int tag = 0; tag < 64 && !bytes.empty(); ++tag) {
        const size_t lineEnd = bytes.find('\n');
        const std::string_view line = bytes.substr(0, lineEnd);
        const size_t digits = line.find_first_not_of(" \t-");
        const size_t width = line.find_first_not_of("0123456789", digits == std::string_view::npos ? line.size() : digits);
        const size_t digitCount = (width == std::string_view::npos ? line.size() : width) - std::min(digits, line.size());
        if (digitCount > 0 && digitCount < 3) {
            outcome.paddedCodes = line[0] == ' ';
            return;
        }
        // Skip the code line and its value line.
        const size_t valueEnd = lineEnd == std::string_view::npos ? std::string_view::npos : bytes.find('\n', lineEnd + 1);
        if (valueEnd == std::string_view::npos) return;
        bytes.remove_prefix(valueEnd + 1);
    }
}

// Most value lines are a few bytes long: a plain loop finds their end sooner than a call to memchr.
const char* FindLineEnd(const char* from, size_t size)
{
    const size_t shortLine = size < 24 ? size : 24;
    for (size_t i = 0; i < shortLine; ++i)
        if (from[i] == '\n') return from + i;
    if (size == shortLine) return nullptr;
    return static_cast<const char*>(std::memchr(from + shortLine, '\n', size - shortLine));
}

// How many blanks the writer puts before a code of this many characters.
size_t UsualPadding(size_t width, bool padded) { return padded && width < 3 ? 3 - width : 0; }

}  // namespace

size_t CountLineFeeds(std::string_view bytes)
{
    // Eight bytes at a time: a byte of word ^ LF is zero where the byte was LF, and the sum of
    // the low seven bits with 0x7F carries into the high bit of every byte that is not zero.
    constexpr uint64_t kLineFeeds = 0x0A0A0A0A0A0A0A0Aull;
    constexpr uint64_t kLow = 0x7F7F7F7F7F7F7F7Full;
    size_t count = 0;
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        const uint64_t v = word ^ kLineFeeds;
        const uint64_t nonZero = ((v & kLow) + kLow) | v;
        const uint64_t flags = (~nonZero & ~kLow) >> 7;  // one bit at the bottom of each LF byte
        count += static_cast<size_t>((flags * 0x0101010101010101ull) >> 56);
    }
    for (; i < bytes.size(); ++i) count += bytes[i] == '\n';
    return count;
}

size_t CountLineFeedsInParallel(std::string_view bytes, size_t askedRuns)
{
    const size_t runs = ChunkCount(bytes.size(), 8u << 20, askedRuns);
    if (runs < 2) return CountLineFeeds(bytes);
    std::vector<size_t> counts(runs);
    RunChunks(runs, [&](size_t i) {
        const size_t from = bytes.size() * i / runs;
        const size_t to = bytes.size() * (i + 1) / runs;
        counts[i] = CountLineFeeds(bytes.substr(from, to - from));
    });
    size_t count = 0;
    for (size_t c : counts) count += c;
    return count;
}

namespace {

// The tags that start in [from, to), line being from's line number; the outcome holds the style
// and gets the count and where the run ended. Every tag goes to sink.
template <typename Sink>
SplitOutcome SplitRange(std::string_view bytes, const char* from, const char* to, uint64_t line, const char* firstNul,
                        SplitOutcome outcome, Sink sink)
{
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const char* p = from;
    while (p < to) {
        // ---- the code line
        const char* q = p;
        bool usual = true;
        if (line == 1 && bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
            q += kUtf8Bom.size();  // a BOM some editors add; kept through the layout byte
            usual = false;
        }
        const char* blanksStart = q;
        while (q < end && IsBlank(*q)) {
            if (*q == '\t') usual = false;
            ++q;
        }
        const size_t leadingBlanks = static_cast<size_t>(q - blanksStart);
        const bool negative = q < end && *q == '-';
        if (negative) ++q;
        const char* digits = q;
        int magnitude = 0;
        while (q < end && static_cast<unsigned char>(*q - '0') < 10) {
            if (magnitude < 100000) magnitude = magnitude * 10 + (*q - '0');
            ++q;
        }
        const size_t digitCount = static_cast<size_t>(q - digits);
        const char* numberEnd = q;
        while (q < end && IsBlank(*q)) ++q;
        if (q != numberEnd) usual = false;  // trailing blanks, as a few writers leave them
        bool codeCr = false;
        if (q + 1 < end && q[0] == '\r' && q[1] == '\n') {
            codeCr = true;
            ++q;
        }
        if (q >= end || *q != '\n' || digitCount == 0) {
            if (OnlyTrailingJunk(p, end)) break;  // blank lines after the last tag
            if (firstNul < end && firstNul <= std::find(p, end, '\n'))
                return Fault(outcome, ReadStatus::Damaged, line, "NUL byte in line " + std::to_string(line));
            if (digitCount > 0 && (q >= end || *q != '\n') && std::find(p, end, '\n') == end)
                return Fault(outcome, ReadStatus::Damaged, line,
                             "group code without a value at line " + std::to_string(line));
            return Fault(outcome, ReadStatus::Damaged, line,
                         "group code is not a number at line " + std::to_string(line));
        }
        if (digitCount > 5 || magnitude > (negative ? 32768 : 32767))
            return Fault(outcome, ReadStatus::Damaged, line, "group code out of range at line " + std::to_string(line));
        const int code = negative ? -magnitude : magnitude;
        const size_t width = digitCount + (negative ? 1 : 0);
        if (leadingBlanks != UsualPadding(width, outcome.paddedCodes) || codeCr != outcome.crlf ||
            (digitCount > 1 && digits[0] == '0') || (negative && magnitude == 0))
            usual = false;
        const char* valueStart = q + 1;
        if (valueStart >= end)
            return Fault(outcome, ReadStatus::Damaged, line, "group code without a value at line " + std::to_string(line));

        // ---- the value line
        const uint64_t valueLine = line + 1;
        const size_t remaining = static_cast<size_t>(end - valueStart);
        const char* newline = FindLineEnd(valueStart, std::min(remaining, kMaxValueLineBytes + 2));
        const char* valueEnd;
        const char* next;
        bool valueEolUsual;
        if (newline) {
            const bool valueCr = newline > valueStart && newline[-1] == '\r';
            valueEnd = valueCr ? newline - 1 : newline;
            next = newline + 1;
            valueEolUsual = valueCr == outcome.crlf;
        } else {
            // The last line of a file that does not end in a line end.
            valueEnd = end;
            if (valueEnd > valueStart && valueEnd[-1] == '\r') --valueEnd;
            next = end;
            valueEolUsual = false;
        }
        if (static_cast<size_t>(valueEnd - valueStart) > kMaxValueLineBytes)
            return Fault(outcome, ReadStatus::Damaged, valueLine,
                         "value line longer than " + std::to_string(kMaxValueLineBytes) + " bytes at line " +
                             std::to_string(valueLine));
        if (firstNul < next)
            return Fault(outcome, ReadStatus::Damaged, valueLine, "NUL byte in line " + std::to_string(valueLine));

        {
            const size_t lead = static_cast<size_t>(valueStart - p);
            uint8_t layout = 0;
            if (!usual) layout = static_cast<uint8_t>(lead < 0x7F ? lead : 0x7F);  // 0x7F: longer, the writer looks back
            if (!valueEolUsual) layout |= 0x80;
            sink(Tag{static_cast<int16_t>(code), 0, layout, static_cast<uint32_t>(valueStart - begin),
                     static_cast<uint32_t>(valueEnd - valueStart)});
        }
        ++outcome.tagCount;
        outcome.lastWhere = valueLine;
        outcome.endOffset = static_cast<uint32_t>(next - begin);
        p = next;
        line += 2;
        if (code == 0 && TrimBlanks(std::string_view(valueStart, static_cast<size_t>(valueEnd - valueStart))) == "EOF") {
            outcome.sawEof = true;
            break;
        }
    }
    outcome.endOffset = static_cast<uint32_t>(p - begin);
    return outcome;
}


const char* FirstNul(std::string_view bytes)
{
    const char* found = static_cast<const char*>(std::memchr(bytes.data(), 0, bytes.size()));
    return found ? found : bytes.data() + bytes.size();
}

}  // namespace

SplitOutcome SplitAsciiTags(std::string_view bytes, std::vector<Tag>* tags)
{
    SplitOutcome outcome;
    DetectStyle(bytes, outcome);
    // NUL has no place in a text file: find the first one once instead of in every line.
    const char* const firstNul = FirstNul(bytes);
    const char* const end = bytes.data() + bytes.size();
    if (!tags) return SplitRange(bytes, bytes.data(), end, 1, firstNul, outcome, [](const Tag&) {});
    return SplitRange(bytes, bytes.data(), end, 1, firstNul, outcome, [tags](const Tag& tag) { tags->push_back(tag); });
}

SplitOutcome SplitAsciiTagsInParallel(std::string_view bytes, std::vector<Tag>& tags, size_t askedRuns)
{
    tags.clear();
    const size_t runs = ChunkCount(bytes.size(), 8u << 20, askedRuns);
    if (runs < 2) {
        tags.reserve(CountLineFeeds(bytes) / 2 + 1);
        return SplitAsciiTags(bytes, &tags);
    }
    // Runs start after a line end and hold whole lines; counting their line ends tells each the
    // number of its first line. One that would start on a value line starts a line later.
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    std::vector<const char*> starts{begin};
    for (size_t i = 1; i < runs; ++i) {
        const char* at = begin + bytes.size() / runs * i;
        if (at < starts.back()) at = starts.back();
        const void* lineEnd = std::memchr(at, '\n', static_cast<size_t>(end - at));
        if (!lineEnd) break;
        starts.push_back(static_cast<const char*>(lineEnd) + 1);
    }
    starts.push_back(end);
    const size_t count = starts.size() - 1;
    std::vector<size_t> lineFeeds(count);
    RunChunks(count, [&](size_t i) {
        lineFeeds[i] = CountLineFeeds(std::string_view(starts[i], static_cast<size_t>(starts[i + 1] - starts[i])));
    });
    size_t before = 0;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0 && before % 2 == 1 && starts[i] < starts[i + 1]) {
            const void* lineEnd = std::memchr(starts[i], '\n', static_cast<size_t>(starts[i + 1] - starts[i]));
            if (lineEnd) {
                starts[i] = static_cast<const char*>(lineEnd) + 1;
                --lineFeeds[i];
                ++lineFeeds[i - 1];
                ++before;
            }
        }
        before += lineFeeds[i];
    }

    SplitOutcome style;
    DetectStyle(bytes, style);
    const char* const firstNul = FirstNul(bytes);
    tags.resize(before / 2 + 1);
    std::vector<SplitOutcome> outcomes(count);
    std::vector<size_t> firstTag(count);
    size_t line = 1;
    for (size_t i = 0; i < count; ++i) {
        firstTag[i] = (line - 1) / 2;
        line += lineFeeds[i];
    }
    RunChunks(count, [&](size_t i) {
        Tag* next = tags.data() + firstTag[i];
        Tag* const limit = i + 1 < count ? tags.data() + firstTag[i + 1] : tags.data() + tags.size();
        outcomes[i] = SplitRange(bytes, starts[i], starts[i + 1], 1 + 2 * firstTag[i], firstNul, style, [&](const Tag& tag) {
            if (next < limit) *next = tag;
            ++next;
        });
    });
    // Every run but the last must have split all its lines into tags and met no EOF marker, or
    // the file is read again in one piece: its fault is then found and named as a lone reader
    // finds it.
    bool whole = true;
    for (size_t i = 0; i + 1 < count && whole; ++i) {
        const SplitOutcome& run = outcomes[i];
        whole = run.status == ReadStatus::Ok && !run.sawEof && run.tagCount == lineFeeds[i] / 2 &&
                lineFeeds[i] % 2 == 0 && begin + run.endOffset == starts[i + 1];
    }
    const SplitOutcome& last = outcomes.back();
    if (!whole || last.status != ReadStatus::Ok || firstTag.back() + last.tagCount > tags.size()) {
        tags.clear();
        tags.shrink_to_fit();
        tags.reserve(before / 2 + 1);
        return SplitAsciiTags(bytes, &tags);
    }
    SplitOutcome outcome = last;
    outcome.tagCount = firstTag.back() + last.tagCount;
    // A last run of nothing but blank lines: the last tag's line is the run's before.
    for (size_t i = count - 1; last.tagCount == 0 && i-- > 0;) {
        if (outcomes[i].tagCount == 0) continue;
        outcome.lastWhere = outcomes[i].lastWhere;
        break;
    }
    tags.resize(outcome.tagCount);
    return outcome;
}

}  // namespace dxf
