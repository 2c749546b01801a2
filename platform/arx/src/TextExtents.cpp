// Text boxes: what a text shows (its control and formatting codes taken out), measured in
// characters, and placed as the host places the text.
#include "EntityExtents.h"

#include "EntityGroups.h"

#include <algorithm>
#include <numbers>
#include <string>
#include <vector>

namespace arx {

namespace {

using geometry::Affine;
using geometry::Vec3;

// For the angles of AddTextExtents, which come in degrees. AddMTextExtents takes its rotation as
// radians and must not be scaled by this.
constexpr double kDegree = std::numbers::pi / 180;

// One element per character, so that the lengths taken later count characters and not bytes. The
// lead byte gives the number of bytes that follow and each adds six bits: E2 82 AC starts as 2,
// becomes 0x82, then 0x20AC.
std::u32string DecodeUtf8(const std::string& utf8)
{
    std::u32string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        const int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        size_t j = 1;
        for (; j <= static_cast<size_t>(extra) && i + j < utf8.size(); ++j) {
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + j]) & 0x3F);
        }
        out.push_back(c);
        // j is the number of bytes really taken, at least one, so a sequence cut off by the end of
        // the string still ends the loop.
        i += j;
    }
    return out;
}

// Reads the control code at text[i] ("%%d", "%%u", "%%123"): how many characters it shows and how
// many it spans; false when no control code starts there.
bool ControlCode(const std::u32string& text, size_t i, size_t& shown, size_t& spans)
{
    // A third character is needed: "%%" at the very end of a text is no code and counts as two
    // plain signs.
    if (i + 2 >= text.size() || text[i] != U'%' || text[i + 1] != U'%') return false;
    const char32_t code = text[i + 2];
    if (code >= U'0' && code <= U'9') {
        // Two percent signs and at most three digits: "%%1234" spans five characters and shows one
        // sign, and the 4 is then counted as ordinary text.
        spans = 3;
        while (spans < 5 && i + spans < text.size() && text[i + spans] >= U'0' && text[i + spans] <= U'9') ++spans;
        shown = 1;
        return true;
    }
    spans = 3;
    // Overscore, underscore and strike-through switch on and off; the others are one sign each.
    const char32_t lower = code | 0x20;
    // Setting bit 0x20 makes the test blind to case. "%%%" falls under the others and shows one
    // sign.
    shown = lower == U'o' || lower == U'u' || lower == U'k' ? 0 : 1;
    return true;
}

// Counts what is seen, stepping over each control code as a whole: "%%c20" gives 3, "%%uAB%%u"
// gives 2.
size_t ShownLength(const std::u32string& text)
{
    size_t count = 0;
    for (size_t i = 0; i < text.size();) {
        size_t shown = 0, spans = 0;
        if (ControlCode(text, i, shown, spans)) {
            count += shown;
            i += spans;
            continue;
        }
        // Characters below the space, such as the carriage return of a CRLF, take no width.
        if (text[i] >= 0x20) ++count;
        ++i;
    }
    return count;
}

// The paragraphs a multiline text shows, its formatting codes (\P, \H2.5x;, {\fArial;...}, \S1/2;)
// taken out.
std::vector<std::u32string> MTextParagraphs(const std::u32string& contents)
{
    // Starting with one empty paragraph keeps back() valid throughout; empty contents give one
    // paragraph of length 0.
    std::vector<std::u32string> paragraphs(1);
    for (size_t i = 0; i < contents.size(); ++i) {
        const char32_t c = contents[i];
        // Bare braces only group formatting. Escaped ones are text and are handled with the
        // backslash codes.
        if (c == U'{' || c == U'}') continue;
        if (c == U'\n') {
            paragraphs.emplace_back();
            continue;
        }
        if (c != U'\\' || i + 1 >= contents.size()) {
            paragraphs.back().push_back(c);
            continue;
        }
        // i now stands on the code letter and the loop steps past it; codes with an argument move
        // i on to their semicolon instead.
        const char32_t code = contents[++i];
        switch (code) {
        // Case matters here: \P breaks the paragraph, while \p carries settings up to a semicolon.
        case U'P': case U'X': case U'N': paragraphs.emplace_back(); break;
        case U'~': paragraphs.back().push_back(U' '); break;
        case U'\\': case U'{': case U'}': paragraphs.back().push_back(code); break;
        case U'L': case U'l': case U'O': case U'o': case U'K': case U'k': break;
        case U'S': {
            // A stacked fraction is as wide as its wider part.
            size_t end = contents.find(U';', i + 1);
            // Without a semicolon the rest of the contents is the fraction, and i = end then
            // finishes the loop.
            if (end == std::u32string::npos) end = contents.size();
            const std::u32string stack = contents.substr(i + 1, end - i - 1);
            const size_t split = stack.find_first_of(U"^/#");
            const std::u32string upper = stack.substr(0, split);
            const std::u32string lower = split == std::u32string::npos ? std::u32string() : stack.substr(split + 1);
            // "\S10/3;" adds "10". A stack without a separator is all upper part.
            paragraphs.back() += upper.size() >= lower.size() ? upper : lower;
            i = end;
            break;
        }
        case U'A': case U'C': case U'c': case U'F': case U'f': case U'H': case U'h': case U'Q': case U'q':
        case U'T': case U't': case U'W': case U'w': case U'p': {
            const size_t end = contents.find(U';', i + 1);
            i = end == std::u32string::npos ? contents.size() : end;
            break;
        }
        default: break;  // a code of another program: it shows nothing
        }
    }
    return paragraphs;
}

// The lines of a paragraph at a reference width (in characters), broken between words.
std::vector<size_t> WrappedLineLengths(const std::u32string& paragraph, double widthInCharacters)
{
    const size_t whole = ShownLength(paragraph);
    // A width of zero, or one that is not a number, means no wrapping.
    if (!(widthInCharacters > 0) || whole <= widthInCharacters) return {whole};
    std::vector<size_t> lines;
    size_t line = 0;
    size_t start = 0;
    while (start <= paragraph.size()) {
        size_t end = paragraph.find(U' ', start);
        if (end == std::u32string::npos) end = paragraph.size();
        const size_t word = ShownLength(paragraph.substr(start, end - start));
        // At width 10, "alpha beta gamma" gives 5 + 1 + 4 = 10, which still fits, then 10 + 1 + 5
        // = 16, which does not: lines of 10 and 5. A word wider than the limit is not broken, and
        // the test for line > 0 keeps it from leaving an empty line before it.
        if (line > 0 && line + 1 + word > widthInCharacters) {
            lines.push_back(line);
            line = word;
        } else {
            line += (line > 0 ? 1 : 0) + word;
        }
        start = end + 1;
    }
    lines.push_back(line);
    return lines;
}

}  // namespace

bool AddTextExtents(const EntityGroups& text, int textCode, int verticalCode, geometry::ExtentsCollector& out)
{
    const size_t at = text.find(textCode);
    const size_t length = at == EntityGroups::npos ? 0 : ShownLength(DecodeUtf8(text.textAt(at)));
    double height = text.real(40, 0);
    // Written as a negation so that a NaN height is refused too. The division by width further
    // down relies on length and height being above zero.
    if (length == 0 || !(height > 0)) return false;
    double widthFactor = text.real(41, 1);
    if (!(widthFactor > 0)) widthFactor = 1;
    double rotation = text.real(50, 0) * kDegree;
    const double slant = std::tan(text.real(51, 0) * kDegree);
    const int64_t mirror = text.integer(71, 0);
    const int64_t horizontal = text.integer(72, 0);
    const int64_t vertical = text.integer(verticalCode, 0);
    const Vec3 first = text.point(10);
    const bool hasSecond = text.has(11);
    const Vec3 second = text.point(11, first);

    double width = static_cast<double>(length) * kCharacterWidth * height * widthFactor;
    // Left-aligned baseline text stands on its first point; any other alignment uses the second
    // where there is one.
    Vec3 anchor = (horizontal == 0 && vertical == 0) || !hasSecond ? first : second;
    double along = horizontal == 1 || horizontal == 4 ? 0.5 : horizontal == 2 ? 1.0 : 0.0;
    const double span = std::hypot(second.x - first.x, second.y - first.y);
    if ((horizontal == 3 || horizontal == 5) && hasSecond && span > 0) {
        // Aligned (the height follows the width) or fit (the width alone) between the two points.
        rotation = std::atan2(second.y - first.y, second.x - first.x);
        // Needs the estimated width, so it must come before width is replaced. An estimate of 20
        // over a span of 30 turns a height of 2 into 3.
        if (horizontal == 3) height *= span / width;
        width = span;
        anchor = first;
        along = 0;
    }
    double below = 0;  // how far the box reaches below the anchor, in heights
    if (vertical == 2 || (vertical == 0 && horizontal == 4)) below = 0.5;
    else if (vertical == 3) below = 1;

    out.transform = out.transform.after(geometry::ObjectToWorld(text.normal()));
    // Goes through the transform just set, so the order of these two lines matters.
    out.extrusion = out.transform.applyVector({0, 0, text.real(39, 0)});
    const Affine placement = Affine::Translation(anchor).after(Affine::RotationZ(rotation));
    // Applied before the placement, so the mirroring is about the anchor in the text's own axes.
    const double xSign = mirror & 2 ? -1 : 1, ySign = mirror & 4 ? -1 : 1;
    for (double u : {-along, 1 - along}) {
        for (double v : {-below, 1 - below}) {
            const double x = u * width + v * height * slant, y = v * height;
            out.add(placement.apply({x * xSign, y * ySign, 0}));
        }
    }
    return true;
}

bool AddMTextExtents(const EntityGroups& text, geometry::ExtentsCollector& out)
{
    // Long contents are split over groups 3, and 1 holds the last part.
    std::string contents;
    // The pieces are joined before decoding, so a character or formatting code split between two
    // groups comes out whole.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.code(i) == 3 || text.code(i) == 1) contents += text.textAt(i);
    }
    const double height = text.real(40, 0);
    if (!(height > 0)) return false;
    std::vector<size_t> lines;
    const double referenceWidth = text.real(41, 0) / (kCharacterWidth * height);
    for (const std::u32string& paragraph : MTextParagraphs(DecodeUtf8(contents))) {
        for (size_t line : WrappedLineLengths(paragraph, referenceWidth)) lines.push_back(line);
    }
    while (!lines.empty() && lines.back() == 0) lines.pop_back();
    // Trailing empty lines are gone by now; those in between still add to the height.
    if (lines.empty()) return false;

    // Sizes stored with the text win over the estimates below.
    double width = text.real(42, 0), boxHeight = text.real(43, 0);
    const size_t longest = *std::max_element(lines.begin(), lines.end());
    if (!(width > 0)) width = static_cast<double>(longest) * kCharacterWidth * height;
    if (!(boxHeight > 0)) {
        double spacing = text.real(44, 1);
        if (!(spacing > 0)) spacing = 1;
        // Lines stand 5/3 of the height apart: three lines of height 3 at spacing 1 give 3 + 2 * 5
        // = 13.
        boxHeight = height + static_cast<double>(lines.size() - 1) * 5.0 / 3.0 * spacing * height;
    }

    const Vec3 normal = geometry::Unit(text.normal());
    Vec3 direction = text.point(11);
    if (!(direction.length() > 0)) {
        const double rotation = text.real(50, 0);  // radians, in the text's own plane
        direction = geometry::ObjectToWorld(normal).applyVector({std::cos(rotation), std::sin(rotation), 0});
    }
    const Vec3 xAxis = geometry::Unit(direction, {1, 0, 0});
    const Vec3 yAxis = geometry::Unit(geometry::Cross(normal, xAxis), {0, 1, 0});
    const int64_t attachment = std::clamp<int64_t>(text.integer(71, 1), 1, 9);
    // Attachments run row by row from top left: 6 gives along 1 and below 0.5, the middle of the
    // right edge.
    const double along = static_cast<double>((attachment - 1) % 3) * 0.5;
    const double below = static_cast<double>(2 - (attachment - 1) / 3) * 0.5;  // 1 top, 0.5 middle, 0 bottom
    const Vec3 insertion = text.point(10);
    for (double u : {-along, 1 - along}) {
        for (double v : {-below, 1 - below}) out.add(insertion + xAxis * (u * width) + yAxis * (v * boxHeight));
    }
    return true;
}

}  // namespace arx
