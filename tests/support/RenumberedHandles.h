// A drawing as another program may save it: the same objects under other handles. Every handle
// (group 5, 105 of a dimension style) gets a new number, every pointer that names one (320-369,
// 390-399, 480-481, 1005 of extended data) names the new number, and $HANDSEED follows, so that
// the drawing is whole and only its numbering changed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fixtures {

inline bool NamesHandle(int code)
{
    return (code >= 320 && code <= 369) || (code >= 390 && code <= 399) || code == 480 || code == 481 ||
           code == 1005;
}

inline std::string HexText(uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
    return text;
}

// ASCII DXF text with its handles renumbered from `first` on, in reverse file order, so that no
// object keeps its number and no number keeps its place. Lines may end in "\r\n".
inline std::string RenumberedDxf(const std::string& dxf, uint64_t first = 0x5000)
{
    std::vector<std::string> lines;
    std::istringstream in(dxf);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    auto text = [](const std::string& line) {
        const size_t end = line.find_last_not_of(" \r");
        const size_t start = line.find_first_not_of(' ');
        return start == std::string::npos ? std::string() : line.substr(start, end - start + 1);
    };
    auto codeAt = [&](size_t i) { return std::atoi(text(lines[i]).c_str()); };

    // The handles in file order; the header's seed is no object's handle.
    std::vector<std::string> handles;
    bool inHeader = false;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        const int code = codeAt(i);
        const std::string value = text(lines[i + 1]);
        if (code == 2 && (value == "HEADER")) inHeader = true;
        if (code == 0 && value == "ENDSEC") inHeader = false;
        if (!inHeader && (code == 5 || code == 105) && !value.empty()) handles.push_back(value);
    }
    std::map<std::string, std::string> renumbered;
    uint64_t next = first;
    for (auto at = handles.rbegin(); at != handles.rend(); ++at) {
        if (renumbered.emplace(*at, HexText(next)).second) ++next;
    }

    std::string out;
    inHeader = false;
    bool seedNext = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (i % 2 == 1) {
            const int code = codeAt(i - 1);
            const std::string value = text(line);
            const bool crlf = !line.empty() && line.back() == '\r';
            if (code == 2 && value == "HEADER") inHeader = true;
            if (code == 0 && value == "ENDSEC") inHeader = false;
            std::string replaced = value;
            if (inHeader && code == 9) seedNext = value == "$HANDSEED";
            else if (inHeader && code == 5 && seedNext) replaced = HexText(next);
            else if (!inHeader && (code == 5 || code == 105 || NamesHandle(code))) {
                const auto found = renumbered.find(value);
                if (found != renumbered.end()) replaced = found->second;
            }
            if (replaced != value) line = replaced + (crlf ? "\r" : "");
        }
        out += line;
        out += '\n';
    }
    return out;
}

}  // namespace fixtures
