// Small drawings for tests: DXF written as one "code value" pair per line, turned into a real DXF
// file in a scratch folder and read into a database.
#pragma once

#include <standin_os.h>
#include <dbmain.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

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

// A folder of its own under the system's temporary folder, removed with the object.
class ScratchDir {
public:
    ScratchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "dwgdelta-test-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        m_path = made ? made : pattern;
    }
    ~ScratchDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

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

}  // namespace fixtures
