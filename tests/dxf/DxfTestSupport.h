// Helpers of the DXF layer's tests: real drawings from the shared folder, tag comparison, and small
// binary DXF fixtures built tag by tag. Scratch files go in fixtures::ScratchFolder.
#pragma once

#include "dxf/DxfModel.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace dxftest {

inline std::filesystem::path SharedDrawings() { return std::filesystem::path(DWGDELTA_SHARED_DIR) / "drawings"; }

// A whole file; empty when it cannot be read.
inline std::string ReadFileBytes(const std::filesystem::path& path) { return fixtures::ReadBytes(path.string()); }

// Every drawing file of the shared folder (DXF, binary DXF and DWG), relative to it, sorted.
inline std::vector<std::string> SharedDrawingFiles()
{
    std::vector<std::string> files;
    std::error_code error;
    if (!std::filesystem::is_directory(SharedDrawings(), error)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(SharedDrawings(), error)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".dxf" || extension == ".dxfb" || extension == ".dwg"))
            files.push_back(std::filesystem::relative(entry.path(), SharedDrawings()).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

#define DXFTEST_REQUIRE_SHARED_DRAWINGS()                                                        \
    do {                                                                                         \
        if (!std::filesystem::is_directory(dxftest::SharedDrawings()))                           \
            GTEST_SKIP() << "no shared drawings at " << dxftest::SharedDrawings().string();      \
    } while (0)

struct TagText {
    int code;
    std::string bytes;
    bool operator==(const TagText&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TagText& tag) { return out << tag.code << ":" << tag.bytes; }

// The written sequence of tags (objects in order, omitted ones left out), as code and value bytes.
inline std::vector<TagText> WrittenTags(const dxf::Drawing& drawing)
{
    std::vector<TagText> tags;
    for (uint32_t index : drawing.order) {
        if (drawing.objects[index].omitted) continue;
        for (const dxf::Tag& tag : drawing.TagsOf(index)) tags.push_back({tag.code, std::string(drawing.Bytes(tag))});
    }
    return tags;
}

inline dxf::Drawing Read(const std::string& bytes)
{
    dxf::Drawing drawing;
    const dxf::ReadResult result = dxf::ReadDrawingBytes(bytes, drawing);
    EXPECT_EQ(result.status, dxf::ReadStatus::Ok) << result.message;
    return drawing;
}

// Binary DXF built tag by tag, each value encoded by its code's kind.
class BinaryDxf {
public:
    explicit BinaryDxf(bool oneByteCodes) : oneByteCodes_(oneByteCodes) { bytes_.assign("AutoCAD Binary DXF\r\n\x1a\0", 22); }

    BinaryDxf& Code(int code)
    {
        if (oneByteCodes_ && code >= 0 && code < 255) {
            bytes_ += static_cast<char>(code);
        } else {
            if (oneByteCodes_) bytes_ += '\xFF';
            Raw(static_cast<uint16_t>(code), 2);
        }
        return *this;
    }
    BinaryDxf& Text(int code, std::string_view text)
    {
        Code(code);
        bytes_.append(text);
        bytes_ += '\0';
        return *this;
    }
    BinaryDxf& Real(int code, double value)
    {
        Code(code);
        uint64_t bits;
        std::memcpy(&bits, &value, 8);
        return Raw(bits, 8);
    }
    BinaryDxf& Int(int code, int64_t value, size_t width)
    {
        Code(code);
        return Raw(static_cast<uint64_t>(value), width);
    }
    BinaryDxf& Chunk(int code, std::string_view data)
    {
        Code(code);
        bytes_ += static_cast<char>(data.size());
        bytes_.append(data);
        return *this;
    }
    BinaryDxf& Entities() { return Text(0, "SECTION").Text(2, "ENTITIES"); }
    BinaryDxf& End() { return Text(0, "ENDSEC").Text(0, "EOF"); }
    const std::string& bytes() const { return bytes_; }

private:
    BinaryDxf& Raw(uint64_t value, size_t width)
    {
        for (size_t i = 0; i < width; ++i) bytes_ += static_cast<char>((value >> (8 * i)) & 0xFF);
        return *this;
    }

    bool oneByteCodes_;
    std::string bytes_;
};

}  // namespace dxftest
