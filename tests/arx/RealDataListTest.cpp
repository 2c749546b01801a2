// Data lists of real entities against the file itself: an independent reading of the ASCII DXF
// (pairs of lines) gives the group codes the host's list must hold, in order.
#include "DrawingFixtures.h"

#include <adslib.h>
#include <dbents.h>
#include <dbsymtb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

using namespace fixtures;

namespace {

// Two readings of one drawing are set side by side: line pairs become one expected code sequence
// per entity, kept by handle, while the host loads the same path and is asked for each handle's
// list. They meet only at the handle, so a mistake in the host's reader cannot slip into the
// expectation. Drawings that do not load, handles the host does not know and types outside the set
// are passed over silently, which is why the closing counts matter.
struct FileEntity {
    std::string type;
    std::vector<int> codes;  // as the list must hold them: points merged, -3 before the first 1001
};

// The list holds such a point as one item under its X code. Y and Z stand at the code plus 10 and
// plus 20, so 1010 takes 1020 and 1030 with it.
bool IsPointStart(int code)
{
    return (code >= 10 && code <= 18) || (code >= 110 && code <= 112) || code == 210 || (code >= 1010 && code <= 1013);
}

// The entities of the ENTITIES section by handle, read as plain line pairs.
std::map<uint64_t, FileEntity> EntitiesOfAsciiFile(const std::string& path)
{
    std::map<uint64_t, FileEntity> entities;
    std::string bytes = ReadBytes(path);
    std::vector<std::pair<int, std::string>> pairs;
    size_t at = 0;
    // Takes LF and CRLF files alike, and a last line with no line end: the end is then the size,
    // and the next call returns false.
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
    // A code without a value line after it ends the reading and is dropped.
    while (nextLine(code) && nextLine(value)) {
        size_t digits = code.find_first_not_of(' ');
        // A blank code line means the pairs are out of step. The empty map leaves nothing of this
        // file to compare.
        if (digits == std::string::npos) return {};
        pairs.emplace_back(std::atoi(code.c_str() + digits), value);
    }

    bool inEntities = false;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].first != 0) continue;
        // The section's name is in the pair after SECTION. The flag lasts until the next SECTION,
        // so a closing EOF record gets this far too, but has no handle to be stored under.
        if (pairs[i].second == "SECTION" && i + 1 < pairs.size()) inEntities = pairs[i + 1].second == "ENTITIES";
        if (!inEntities || pairs[i].second == "SECTION" || pairs[i].second == "ENDSEC") continue;
        FileEntity entity;
        entity.type = pairs[i].second;
        // The entity name, -1, is the host's own and in no file; it and the type lead the list.
        entity.codes = {-1, 0};
        uint64_t handle = 0;
        bool extended = false;
        for (size_t j = i + 1; j < pairs.size() && pairs[j].first != 0; ++j) {
            int c = pairs[j].first;
            // Only the first group 5 gives the handle. A later one is the entity's own data,
            // though its code is still listed.
            if (c == 5 && handle == 0) handle = std::strtoull(pairs[j].second.c_str(), nullptr, 16);
            // One -3 opens the extended data, however many applications follow with a 1001 each.
            if (c == 1001 && !extended) {
                entity.codes.push_back(-3);
                extended = true;
            }
            entity.codes.push_back(c);
            // 10, 20, 30 becomes 10. For a flat vertex 10, 20, 42 only the 20 is skipped, since 42
            // is not 30, and the 42 is listed next.
            if (IsPointStart(c)) {
                if (j + 1 < pairs.size() && pairs[j + 1].first == c + 10) ++j;
                if (j + 1 < pairs.size() && pairs[j + 1].first == c + 20) ++j;
            }
        }
        if (handle) entities[handle] = std::move(entity);
    }
    return entities;
}

TEST(RealDataLists, HoldTheFileGroupCodesInOrder)
{
    const std::set<std::string> types = {"LWPOLYLINE", "POLYLINE", "VERTEX", "SEQEND", "INSERT", "ATTRIB",
                                         "DIMENSION", "HATCH", "MTEXT", "TEXT", "LINE", "CIRCLE"};
    std::map<std::string, int> checked;
    int withExtendedData = 0;
    for (const std::string& file : SharedDxfFiles()) {
        // The length is tested before substr, as size() - 4 would wrap round for a shorter path.
        if (file.find("binary") != std::string::npos || file.size() < 5 || file.substr(file.size() - 4) != ".dxf") continue;
        std::string head = ReadBytes(file).substr(0, 22);
        if (head.rfind("AutoCAD Binary DXF", 0) == 0) continue;
        auto db = LoadDrawing(file);
        if (!db) continue;
        // Handles repeated in a file make the independent reading ambiguous: skip those files.
        auto entities = EntitiesOfAsciiFile(file);
        if (file.find("duplicate_handles") != std::string::npos) continue;
        for (const auto& [handle, expected] : entities) {
            if (!types.count(expected.type)) continue;
            AcDbObjectId id;
            if (db->getAcDbObjectId(id, false, AcDbHandle(handle)) != Acad::eOk) continue;
            ads_name name;
            acdbGetAdsName(name, id);
            // The "*" asks for the extended data of every application; a plain acdbEntGet would
            // leave out the -3 part that the expected codes include.
            resbuf* apps = acutBuildList(RTSTR, ACRX_T("*"), 0);
            resbuf* list = acdbEntGetX(name, apps);
            acutRelRb(apps);
            ASSERT_NE(list, nullptr) << file << " " << std::hex << handle;
            std::vector<int> codes;
            for (const resbuf* r = list; r; r = r->rbnext) codes.push_back(r->restype);
            EXPECT_EQ(codes, expected.codes) << file << " " << expected.type << " " << std::hex << handle;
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
    // Must come before the loop below, whose checked[type] inserts a zero for each missing kind
    // and so makes the map non-empty.
    if (checked.empty()) GTEST_SKIP() << "no shared drawings";
    // The shared drawings hold each of these kinds; a reader that lost them would check none.
    for (const char* type : {"LWPOLYLINE", "POLYLINE", "VERTEX", "INSERT", "ATTRIB", "DIMENSION", "HATCH", "MTEXT"}) {
        EXPECT_GT(checked[type], 0) << type;
    }
    EXPECT_GT(withExtendedData, 0);
}

}  // namespace
