// Data lists of real entities against the file itself: an independent reading of the ASCII DXF
// (pairs of lines) gives the groups each entity holds, and its list must hold every one of them with
// its value. The list is the host's, not the file's: its order is the class's, it adds the groups the
// host always holds, and it leaves out a few that the host gives only when they differ from their
// default or takes in as data of another form (the codes of kShaped below); those are left out of
// the count here and tested case by case in tests/engine/HostListsTest.cpp.
#include "DrawingFixtures.h"

#include <adslib.h>
#include <dbents.h>
#include <dbsymtb.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

using namespace fixtures;

namespace {

struct FileGroup {
    int code;
    std::string value[3];  // a point's x, y and z; other groups their value line
};

struct FileEntity {
    std::string type;
    std::vector<FileGroup> groups;  // points merged, extended data included
};

bool IsPointStart(int code)
{
    return (code >= 10 && code <= 18) || (code >= 110 && code <= 112) || (code >= 210 && code <= 213) ||
           (code >= 1010 && code <= 1013);
}

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The entities of the ENTITIES section by handle, read as plain line pairs.
std::map<uint64_t, FileEntity> EntitiesOfAsciiFile(const std::string& path)
{
    std::map<uint64_t, FileEntity> entities;
    std::string bytes = ReadBytes(path);
    std::vector<std::pair<int, std::string>> pairs;
    size_t at = 0;
    auto nextLine = [&](std::string& line) {
        if (at >= bytes.size()) return false;
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        line = bytes.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        at = end + 1;
        return true;
    };
    std::string code, value;
    while (nextLine(code) && nextLine(value)) {
        size_t digits = code.find_first_not_of(' ');
        if (digits == std::string::npos) return {};
        pairs.emplace_back(std::atoi(code.c_str() + digits), value);
    }

    bool inEntities = false;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].first != 0) continue;
        if (pairs[i].second == "SECTION" && i + 1 < pairs.size()) inEntities = pairs[i + 1].second == "ENTITIES";
        if (!inEntities || pairs[i].second == "SECTION" || pairs[i].second == "ENDSEC") continue;
        FileEntity entity;
        entity.type = pairs[i].second;
        uint64_t handle = 0;
        for (size_t j = i + 1; j < pairs.size() && pairs[j].first != 0; ++j) {
            FileGroup g{pairs[j].first, {pairs[j].second, "0", "0"}};
            if (g.code == 5 && handle == 0) handle = std::strtoull(pairs[j].second.c_str(), nullptr, 16);
            if (IsPointStart(g.code)) {
                if (j + 1 < pairs.size() && pairs[j + 1].first == g.code + 10) g.value[1] = pairs[++j].second;
                if (j + 1 < pairs.size() && pairs[j + 1].first == g.code + 20) g.value[2] = pairs[++j].second;
            }
            entity.groups.push_back(g);
        }
        if (handle) entities[handle] = std::move(entity);
    }
    return entities;
}

// Codes the host's list may hold otherwise than the file does: given only when not at their
// default (6, 38, 39, 48, 60, 62, 370, 410; an insert's counts and spacing 44, 45, 70, 71; a
// dimension's 12, 41, 50 to 53, 72; a vertex's 40 to 42, 50, 91; a record's 280), computed by the
// host (an mtext's 42 and 43), cut again (an mtext's 1 and 3; binary 310), given under another code
// (92 as 160), and round-trip data the host takes in (an extension dictionary's 102 and 360; the
// extended data of applications ACAD and AcDbAttr).
const std::set<int> kShaped = {1,  3,  6,  12, 38, 39, 40,  41,  42,  43,  44,  45,  48,  50,   51,   52,
                               53, 60, 62, 70, 71, 72, 91,  92,  102, 160, 280, 310, 360, 370,  410, -3,
                               1000, 1001, 1002, 1005, 1040, 1070, 1071};

// The list's values of one code, as text the file's can be compared with.
std::vector<FileGroup> ListGroups(const resbuf* list, int code)
{
    std::vector<FileGroup> values;
    for (const resbuf* r = list; r; r = r->rbnext) {
        if (r->restype != code) continue;
        FileGroup g{code, {}};
        switch (acdbGroupCodeValueType(code)) {
        case RTSTR: g.value[0] = r->resval.rstring ? U(r->resval.rstring) : std::string(); break;
        case RTREAL: g.value[0] = std::to_string(r->resval.rreal); break;
        case RTSHORT: g.value[0] = std::to_string(r->resval.rint); break;
        case RTLONG: g.value[0] = std::to_string(r->resval.rlong); break;
        case RTINT64: g.value[0] = std::to_string(r->resval.mnInt64); break;
        case RT3DPOINT:
            for (int k = 0; k < 3; ++k) g.value[k] = std::to_string(r->resval.rpoint[k]);
            break;
        default: break;
        }
        values.push_back(g);
    }
    return values;
}

bool EqualsNoCaseAscii(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

bool SameValue(int code, const std::string& file, const std::string& listed)
{
    const int kind = acdbGroupCodeValueType(code);
    if (kind == RTREAL || kind == RT3DPOINT) {
        const double a = std::atof(file.c_str()), b = std::atof(listed.c_str());
        return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(a));
    }
    if (kind == RTSHORT) return static_cast<short>(std::atol(file.c_str())) == std::atol(listed.c_str());
    if (kind == RTLONG || kind == RTINT64) return std::atoll(file.c_str()) == std::atoll(listed.c_str());
    if (kind != RTSTR) return true;  // pointers and chunks: their count is compared
    const std::string text = Trimmed(file);
    // Escapes, carets and code pages are decoded in the list; names may come in their record's case.
    if (text.find_first_of("\\^") != std::string::npos) return true;
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    }
    return EqualsNoCaseAscii(text, listed);
}

TEST(RealDataLists, HoldEveryGroupOfTheFileWithItsValue)
{
    const std::set<std::string> types = {"LWPOLYLINE", "POLYLINE", "VERTEX", "SEQEND", "INSERT", "ATTRIB",
                                         "DIMENSION", "HATCH", "MTEXT", "TEXT", "LINE", "CIRCLE"};
    std::map<std::string, int> checked;
    int withExtendedData = 0;
    for (const std::string& file : SharedDxfFiles()) {
        if (file.find("binary") != std::string::npos || file.size() < 5 || file.substr(file.size() - 4) != ".dxf") continue;
        std::string head = ReadBytes(file).substr(0, 22);
        if (head.rfind("AutoCAD Binary DXF", 0) == 0) continue;
        // Handles repeated in a file make the independent reading ambiguous: skip those files.
        if (file.find("duplicate_handles") != std::string::npos) continue;
        auto db = LoadDrawing(file);
        if (!db) continue;
        auto entities = EntitiesOfAsciiFile(file);
        for (const auto& [handle, expected] : entities) {
            if (!types.count(expected.type)) continue;
            AcDbObjectId id;
            if (db->getAcDbObjectId(id, false, AcDbHandle(handle)) != Acad::eOk) continue;
            ads_name name;
            acdbGetAdsName(name, id);
            resbuf* apps = acutBuildList(RTSTR, ACRX_T("*"), 0);
            resbuf* list = acdbEntGetX(name, apps);
            acutRelRb(apps);
            ASSERT_NE(list, nullptr) << file << " " << std::hex << handle;
            std::map<int, std::vector<FileGroup>> fileGroups;
            for (const FileGroup& g : expected.groups) fileGroups[g.code].push_back(g);
            for (const auto& [code, groups] : fileGroups) {
                if (kShaped.count(code) || (code >= 1000 && code <= 1071)) continue;
                const std::vector<FileGroup> listed = ListGroups(list, code);
                // The handle group is the list's first 5 (given after the type); an entity names its
                // owner once more in the list where the file does not.
                if (code == 5 || code == 330) {
                    EXPECT_GE(listed.size(), 1u) << file << " " << std::hex << handle << " group " << std::dec << code;
                    continue;
                }
                // The file's values in their order among the list's (which adds the defaults the
                // file leaves out).
                const int parts = acdbGroupCodeValueType(code) == RT3DPOINT ? 3 : 1;
                size_t next = 0;
                for (size_t k = 0; k < groups.size(); ++k) {
                    bool found = false;
                    for (; next < listed.size() && !found; ++next) {
                        found = true;
                        for (int v = 0; v < parts; ++v) found = found && SameValue(code, groups[k].value[v], listed[next].value[v]);
                    }
                    EXPECT_TRUE(found) << file << " " << expected.type << " " << std::hex << handle << std::dec << " group "
                                       << code << " #" << k << " (" << groups[k].value[0] << ") is not in the list";
                    if (!found) break;
                }
            }
            for (const resbuf* r = list; r; r = r->rbnext) {
                int kind = acdbGroupCodeValueType(r->restype);
                if (kind == RTSTR) {
                    EXPECT_NE(r->resval.rstring, nullptr);
                }
                if (r->restype == -3) ++withExtendedData;
            }
            acutRelRb(list);
            ++checked[expected.type];
        }
    }
    if (checked.empty()) GTEST_SKIP() << "no shared drawings";
    // The shared drawings hold each of these kinds; a reader that lost them would check none.
    for (const char* type : {"LWPOLYLINE", "POLYLINE", "VERTEX", "INSERT", "ATTRIB", "DIMENSION", "HATCH", "MTEXT"}) {
        EXPECT_GT(checked[type], 0) << type;
    }
    EXPECT_GT(withExtendedData, 0);
}

}  // namespace
