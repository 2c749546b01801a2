// Drawings for tests: the fixture drawings of tests/fixtures (see the README there), small ones
// written in the test as one "code value" pair per line, and the real drawings of the shared
// folder; each read into a database from a file.
#pragma once

#include <standin_os.h>
#include <dbmain.h>

#include <gtest/gtest.h>

#include "ModelSpaceWalk.h"
#include "ScratchFolder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fixtures {

inline TString T(const std::string& utf8) { return cadtext::FromUtf8(utf8); }
inline std::string U(const TString& text) { return cadtext::ToUtf8(text); }

// "  0 SECTION\n  2 HEADER ..." -> "  0\nSECTION\n  2\nHEADER\n"; blank lines are skipped, the value
// is everything after the first blank that follows the code (it may be empty).
inline std::string DxfFromPairs(const std::string& pairs)
{
    std::istringstream in(pairs);
    std::string line, out;
    while (std::getline(in, line)) {
        size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos) continue;
        size_t space = line.find(' ', start);
        std::string code = line.substr(start, space == std::string::npos ? std::string::npos : space - start);
        std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        char padded[16];
        std::snprintf(padded, sizeof padded, "%3s", code.c_str());
        out += padded;
        out += '\n';
        out += value;
        out += '\n';
    }
    return out;
}

// The drawing tests' name for the scratch folder.
using ScratchDir = ScratchFolder;

// The inverse of DxfFromPairs for DXF text whose lines end in "\n": one "code value" line per pair,
// the code right-aligned in three columns as DxfFromPairs writes it.
inline std::string PairsFromDxf(const std::string& dxf)
{
    std::istringstream in(dxf);
    std::string code, value, out;
    while (std::getline(in, code)) {
        const size_t start = code.find_first_not_of(' ');
        if (start == std::string::npos) continue;
        if (!std::getline(in, value)) {
            ADD_FAILURE() << "DXF text ends after the code " << code;
            break;
        }
        char padded[16];
        std::snprintf(padded, sizeof padded, "%3s", code.substr(start).c_str());
        out += padded;
        out += ' ';
        out += value;
        out += '\n';
    }
    return out;
}

// A drawing of tests/fixtures.
inline std::string FixturePath(const std::string& name)
{
    return std::string(DWGDELTA_SOURCE_DIR) + "/tests/fixtures/" + name;
}

// Its bytes; fails the test when it cannot be read.
inline std::string FixtureBytes(const std::string& name)
{
    std::optional<std::string> bytes = TryReadBytes(FixturePath(name));
    EXPECT_TRUE(bytes.has_value()) << "no fixture " << FixturePath(name);
    return bytes.value_or(std::string());
}

// Its pairs, for tests that make their drawings by editing it.
inline std::string FixturePairs(const std::string& name) { return PairsFromDxf(FixtureBytes(name)); }

// Reads a file into a new database; fails the test when it cannot.
inline std::unique_ptr<AcDbDatabase> LoadDrawing(const std::string& path)
{
    auto db = std::make_unique<AcDbDatabase>(false, true);
    Acad::ErrorStatus es = db->readDwgFile(T(path).c_str());
    EXPECT_EQ(es, Acad::eOk) << path;
    if (es != Acad::eOk) return nullptr;
    return db;
}

inline std::unique_ptr<AcDbDatabase> LoadPairs(const ScratchDir& dir, const std::string& name, const std::string& pairs)
{
    std::string path = dir.File(name);
    WriteBytes(path, DxfFromPairs(pairs));
    return LoadDrawing(path);
}

// A copy of the fixture in the scratch folder under the same name, read into a new database: the
// test may change and save its drawing and the source tree stays as it is.
inline std::unique_ptr<AcDbDatabase> LoadFixture(const ScratchDir& dir, const std::string& name)
{
    std::string path = dir.File(name);
    WriteBytes(path, FixtureBytes(name));
    return LoadDrawing(path);
}

inline std::string SharedDrawings()
{
    return std::string(DWGDELTA_SHARED_DIR) + "/drawings";
}

// Every DXF drawing of the shared folder (ASCII and binary), sorted; empty when it is absent.
inline std::vector<std::string> SharedDxfFiles()
{
    std::vector<std::string> files;
    std::error_code error;
    if (!std::filesystem::is_directory(SharedDrawings(), error)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(SharedDrawings(), error)) {
        std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".dxf" || ext == ".dxfb")) files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Every drawing has a model space under that name, whatever release it was written in: one that
// cannot be opened fails the test, rather than giving an empty walk that a test would pass over.
inline std::vector<AcDbObjectId> ModelSpaceIds(AcDbDatabase& db)
{
    Acad::ErrorStatus why = Acad::eOk;
    std::vector<AcDbObjectId> ids = BlockEntityIds(db, kModelSpace, &why);
    EXPECT_EQ(why, Acad::eOk) << "*Model_Space cannot be opened";
    return ids;
}

inline std::vector<uint64_t> ModelSpaceHandles(AcDbDatabase& db) { return HandleValues(ModelSpaceIds(db)); }

}  // namespace fixtures
