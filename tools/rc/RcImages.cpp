/*
 * Loads an image file into memory and checks its header fields by hand, in little-endian order, so
 * that its bytes can go into the generated source. ReadImageFile is the way in: the caller sets
 * image.kind first, and that picks the bitmap or the icon check. Each check compares the extent of
 * the image data with the length of the file and then leaves the size in image.width and
 * image.height.
 */
#include "RcImages.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace rc {
namespace {

// Neither reader checks bounds, so the caller must know that at + 1, or at + 3 for Read32, is
// inside the buffer.
uint32_t Read16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t Read32(const std::vector<uint8_t>& b, size_t at)
{
    // The top byte is widened to unsigned first, because shifting 0x80 or more by 24 would
    // overflow a signed int.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

bool CheckBitmap(RcImage& image, std::string& message)
{
    const auto& b = image.bytes;
    // File header (14 bytes), then at least the 40-byte information header.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') {
        message = "not a bitmap file (no BM header)";
        return false;
    }
    const uint32_t headerSize = Read32(b, 14);
    const uint32_t pixelsAt = Read32(b, 10);
    if (headerSize < 40 || pixelsAt >= b.size()) {
        message = "bitmap file with a damaged header";
        return false;
    }
    const auto width = static_cast<int32_t>(Read32(b, 18));
    const auto height = static_cast<int32_t>(Read32(b, 22));
    const uint32_t bits = Read16(b, 28);
    if (width <= 0 || height == 0 || width > 32767 || std::abs(height) > 32767 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        message = "bitmap file with an impossible size or depth";
        return false;
    }
    // Rows are padded to four bytes: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32 = 8, times
    // 4 = 32 bytes.
    const uint64_t rowBytes = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
    if (pixelsAt + rowBytes * static_cast<uint64_t>(std::abs(height)) > b.size()) {
        message = "bitmap file shorter than its pixels";
        return false;
    }
    image.width = width;
    image.height = std::abs(height);
    return true;
}

bool CheckIcon(RcImage& image, std::string& message)
{
    const auto& b = image.bytes;
    if (b.size() < 6 || Read16(b, 0) != 0 || Read16(b, 2) != 1 || Read16(b, 4) == 0) {
        message = "not an icon file";
        return false;
    }
    const uint32_t count = Read16(b, 4);
    if (6 + 16 * static_cast<size_t>(count) > b.size()) {
        message = "icon file shorter than its directory";
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = 6 + 16 * static_cast<size_t>(i);
        // A stored 0 stands for 256, which one byte cannot hold.
        const int width = b[entry] ? b[entry] : 256;
        const int height = b[entry + 1] ? b[entry + 1] : 256;
        const uint64_t size = Read32(b, entry + 8);
        const uint64_t at = Read32(b, entry + 12);
        if (size == 0 || at + size > b.size()) {
            message = "icon image " + std::to_string(i) + " lies outside the file";
            return false;
        }
        // The largest image by area gives the size; equal areas keep the earlier one.
        if (width * height > image.width * image.height) {
            image.width = width;
            image.height = height;
        }
    }
    return true;
}

}  // namespace

bool ReadImageFile(const std::string& path, RcImage& image, std::string& message)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        message = "cannot read the file \"" + path + "\"";
        return false;
    }
    image.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    image.path = path;
    return image.kind == RcImageKind::Bitmap ? CheckBitmap(image, message) : CheckIcon(image, message);
}

}  // namespace rc
