// Reading a drawing: the file in one allocation, split into tags, grouped into objects, the header
// facts taken; a DWG file converted to DXF first. A fault at any stage leaves the drawing empty and
// says where.
#include "dxf/DxfModel.h"

#include "dxf/Chunks.h"
#include "dxf/DrawingHeader.h"
#include "dxf/DwgConversion.h"
#include "dxf/ObjectGrouping.h"
#include "dxf/TagSplitter.h"

#include <FileDescriptor.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

namespace dxf {
namespace {

// Offsets and lengths in Tag are 32-bit.
constexpr uint64_t kLargestFile = 0xFFFFFFFFull;

// The file's bytes and the tag vector of a large drawing are touched once, front to back, right
// after they are allocated: with huge pages that costs a few hundred page faults instead of
// hundreds of thousands. Only advice; nothing changes where the system does not take it.
void AdviseHugePages(const void* data, size_t size)
{
    constexpr size_t kHugePage = 2u << 20;
    if (size < 4 * kHugePage) return;
    const auto start = (reinterpret_cast<uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
    const auto stop = (reinterpret_cast<uintptr_t>(data) + size) & ~(kHugePage - 1);
    if (stop > start) ::madvise(reinterpret_cast<void*>(start), stop - start, MADV_HUGEPAGE);
}

// The pages of a large allocation just made are asked for side by side, before the one thread
// that fills it first touches them: taking and clearing fresh pages is most of the cost of that
// first touch. Only advice as well: where the system does not take it, the first touch does it.
void PopulateSideBySide(const void* data, size_t size)
{
#ifdef MADV_POPULATE_WRITE
    constexpr size_t kPage = 4096;
    constexpr size_t kSmallest = 16u << 20;
    if (size < kSmallest) return;
    const auto start = (reinterpret_cast<uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
    const auto stop = (reinterpret_cast<uintptr_t>(data) + size) & ~(kPage - 1);
    if (stop <= start) return;
    const size_t pages = (stop - start) / kPage;
    const size_t runs = ChunkCount(pages, (8u << 20) / kPage);
    RunChunks(runs, [&](size_t i) {
        const uintptr_t from = start + pages * i / runs * kPage;
        const uintptr_t to = start + pages * (i + 1) / runs * kPage;
        if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    });
#else
    (void)data;
    (void)size;
#endif
}

bool IsDwg(std::string_view bytes) { return bytes.substr(0, 4) == "AC10"; }

ReadResult Refuse(Drawing& drawing, ReadStatus status, uint64_t where, std::string message)
{
    drawing = Drawing{};
    return {status, where, std::move(message)};
}

ReadResult Load(FileBytes bytes, Drawing& drawing)
{
    drawing = Drawing{};
    if (bytes.size() > kLargestFile)
        return Refuse(drawing, ReadStatus::TooLarge, 0, "the file is 4 GiB or larger");
    if (bytes.empty()) return Refuse(drawing, ReadStatus::NotDxf, 0, "the file is empty");
    // A DWG file's bytes alone cannot be converted here: ReadDrawingFile does that.
    if (IsDwg(bytes)) return Refuse(drawing, ReadStatus::IsDwg, 0, "a DWG file, which is read from its file only");

    drawing.fileBytes = std::move(bytes);
    const std::string_view view = drawing.fileBytes;
    const bool binary = IsBinaryDxf(view);
    drawing.form = binary ? FileForm::Binary : FileForm::Ascii;
    // Reserve the tags once: growing the vector would hold twice its size at the moment it moves.
    // ASCII has at most one tag per two lines; binary needs a counting pass.
    SplitOutcome split;
    if (binary) {
        split = SplitBinaryTags(view, nullptr);
        if (split.status == ReadStatus::Ok) {
            drawing.tags.reserve(split.tagCount);
            AdviseHugePages(drawing.tags.data(), drawing.tags.capacity() * sizeof(Tag));
            PopulateSideBySide(drawing.tags.data(), drawing.tags.capacity() * sizeof(Tag));
            split = SplitBinaryTags(view, &drawing.tags);
        }
    } else {
        drawing.tags.reserve(CountLineFeedsInParallel(view) / 2 + 1);
        AdviseHugePages(drawing.tags.data(), drawing.tags.capacity() * sizeof(Tag));
        PopulateSideBySide(drawing.tags.data(), drawing.tags.capacity() * sizeof(Tag));
        split = SplitAsciiTagsInParallel(view, drawing.tags);
    }
    if (split.status != ReadStatus::Ok) {
        // What fails on the first lines is no DXF that went wrong, but no DXF at all.
        const ReadStatus status = split.tagCount == 0 ? ReadStatus::NotDxf : split.status;
        return Refuse(drawing, status, split.where, split.message);
    }
    if (drawing.tags.empty()) return Refuse(drawing, ReadStatus::NotDxf, binary ? kBinarySentinel.size() : 1, "no tags in the file");
    drawing.crlf = split.crlf;
    drawing.paddedCodes = split.paddedCodes;
    drawing.oneByteCodes = split.oneByteCodes;
    drawing.tailOffset = split.endOffset;
    drawing.tailLength = static_cast<uint32_t>(view.size() - split.endOffset);

    ReadResult grouped = GroupObjects(drawing, split);
    if (grouped.status != ReadStatus::Ok) return Refuse(drawing, grouped.status, grouped.where, grouped.message);
    ReadHeaderFacts(drawing);
    return grouped;
}

std::string CountText(uint32_t count, const std::string& type)
{
    return std::to_string(count) + " " + type;
}

// A drawing of which the converter carried none of the entities it read would compare as empty:
// it is refused, saying what was read. Block begins and ends are no drawing of their own.
std::string NothingCarried(const std::vector<DwgEntityCount>& counts)
{
    uint32_t read = 0, carried = 0;
    std::string lost;
    for (const DwgEntityCount& count : counts) {
        if (count.type == "BLOCK" || count.type == "ENDBLK") continue;
        read += count.read;
        carried += count.carried;
        if (count.carried < count.read) lost += (lost.empty() ? "" : ", ") + CountText(count.read - count.carried, count.type);
    }
    if (read == 0 || carried != 0) return {};
    return "LibreDWG read " + lost + (read == 1 ? " entity" : " entities") +
           " of the DWG file and could write none of them as DXF, so the drawing is not compared as if it were empty.";
}

// The DXF that the converter made is loaded like any other; the drawing remembers its DWG's
// release mark and what the converter could not carry, and saving writes the converted DXF's
// release.
ReadResult LoadConvertedDwg(FileBytes dwgBytes, Drawing& drawing)
{
    drawing = Drawing{};
    std::string release(dwgBytes.view().substr(0, 6));
    DwgConversion conversion;
    ReadResult converted = ConvertDwgToDxf(dwgBytes.view(), conversion);
    if (converted.status != ReadStatus::Ok) return Refuse(drawing, converted.status, converted.where, converted.message);
    dwgBytes = std::string();
    std::string& dxfBytes = conversion.dxfBytes;
    if (IsDwg(dxfBytes)) return Refuse(drawing, ReadStatus::IsDwg, 0, "The DWG converter wrote a DWG file again, not DXF.");
    if (const std::string why = NothingCarried(conversion.counts); !why.empty()) return Refuse(drawing, ReadStatus::IsDwg, 0, why);
    ReadResult loaded = Load(FileBytes(std::move(dxfBytes)), drawing);
    if (loaded.status != ReadStatus::Ok) {
        // The converter's fault, not the drawing's: the DWG is still one this host did not read.
        const ReadStatus status = loaded.status == ReadStatus::TooLarge ? loaded.status : ReadStatus::IsDwg;
        return Refuse(drawing, status, loaded.where, "The DWG converter's output is no readable DXF: " + loaded.message + ".");
    }
    drawing.dwgRelease = std::move(release);
    drawing.dwgLosses = LossesOf(conversion.counts);
    return loaded;
}

}  // namespace

ReadResult ReadDrawingBytes(std::string bytes, Drawing& drawing)
{
    try {
        return Load(FileBytes(std::move(bytes)), drawing);
    } catch (const std::bad_alloc&) {
        return Refuse(drawing, ReadStatus::TooLarge, 0, "not enough memory to load the file");
    } catch (...) {
        return Refuse(drawing, ReadStatus::Damaged, 0, "unexpected failure while loading");
    }
}

namespace {

// Not blocking, and never our terminal: a FIFO or a device named as a drawing must be refused
// below, not waited on in open until someone writes to it. A regular file reads the same.
ReadResult OpenRegularFile(const std::string& path, cadposix::FileDescriptor& file, uint64_t& size)
{
    file = cadposix::FileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.get() < 0) return {ReadStatus::FileAccessError, 0, "cannot open " + path + ": " + std::strerror(errno)};
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return {ReadStatus::FileAccessError, 0, path + " is not a regular file"};
    size = static_cast<uint64_t>(info.st_size);
    if (size > kLargestFile) return {ReadStatus::TooLarge, 0, path + " is 4 GiB or larger"};
    return {};
}

ReadResult ReadOpenFile(const std::string& path, const cadposix::FileDescriptor& file, uint64_t size, std::string& bytes)
{
    // One allocation of the file's size, read into directly.
    bytes.reserve(static_cast<size_t>(size));
    AdviseHugePages(bytes.data(), bytes.capacity());
    PopulateSideBySide(bytes.data(), bytes.capacity());
    bytes.resize(static_cast<size_t>(size));
    // A large file is read in pieces side by side: copying it out of the system's cache is most
    // of the cost of reading it, and one core does that at a fraction of what the memory can take.
    const size_t pieces = ChunkCount(bytes.size(), 16u << 20);
    std::vector<size_t> got(pieces, 0);
    std::vector<int> failure(pieces, 0);
    RunChunks(pieces, [&](size_t i) {
        const size_t from = bytes.size() * i / pieces, to = bytes.size() * (i + 1) / pieces;
        while (from + got[i] < to) {
            const ssize_t n = ::pread(file.get(), bytes.data() + from + got[i], to - from - got[i], static_cast<off_t>(from + got[i]));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) failure[i] = errno;
            if (n <= 0) return;  // an error, or the file shrank while it was read
            got[i] += static_cast<size_t>(n);
        }
    });
    // What was read up to the first piece that came up short, as one reader reading on to the
    // end of the file would have it.
    size_t done = 0;
    for (size_t i = 0; i < pieces; ++i) {
        if (failure[i] != 0) {
            bytes.clear();
            return {ReadStatus::FileAccessError, done + got[i], "cannot read " + path + ": " + std::strerror(failure[i])};
        }
        done += got[i];
        if (done < bytes.size() * (i + 1) / pieces) break;
    }
    bytes.resize(done);
    return {};
}

// Smaller files are read: a mapping costs more to set up and take down than copying them.
constexpr uint64_t kMappedFrom = 1u << 20;

}  // namespace

ReadResult ReadFileBytes(const std::string& path, std::string& bytes)
{
    bytes.clear();
    cadposix::FileDescriptor file(-1);
    uint64_t size = 0;
    ReadResult opened = OpenRegularFile(path, file, size);
    if (opened.status != ReadStatus::Ok) return opened;
    return ReadOpenFile(path, file, size, bytes);
}

ReadResult ReadFileBytes(const std::string& path, FileBytes& bytes)
{
    bytes = std::string();
    cadposix::FileDescriptor file(-1);
    uint64_t size = 0;
    ReadResult opened = OpenRegularFile(path, file, size);
    if (opened.status != ReadStatus::Ok) return opened;
    if (size >= kMappedFrom && bytes.Map(file.get(), static_cast<size_t>(size))) return {};
    std::string read;
    ReadResult result = ReadOpenFile(path, file, size, read);
    bytes = std::move(read);
    return result;
}

ReadResult ReadDrawingFile(const std::string& path, Drawing& drawing)
{
    try {
        drawing = Drawing{};
        FileBytes bytes;
        ReadResult read = ReadFileBytes(path, bytes);
        if (read.status != ReadStatus::Ok) return read;
        if (IsDwg(bytes.view())) return LoadConvertedDwg(std::move(bytes), drawing);
        return Load(std::move(bytes), drawing);
    } catch (const std::bad_alloc&) {
        return Refuse(drawing, ReadStatus::TooLarge, 0, "not enough memory to load " + path);
    } catch (...) {
        return Refuse(drawing, ReadStatus::FileAccessError, 0, "unexpected failure while reading " + path);
    }
}

size_t CountTagsOnly(std::string_view bytes)
{
    if (IsDwg(bytes)) return 0;
    return IsBinaryDxf(bytes) ? SplitBinaryTags(bytes, nullptr).tagCount : SplitAsciiTags(bytes, nullptr).tagCount;
}

}  // namespace dxf
