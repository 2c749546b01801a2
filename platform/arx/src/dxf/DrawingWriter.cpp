// Writing a drawing: the objects in their order, each tag as the drawing's form writes it. Tags
// read from the file in an odd layout are written as the file had them, so an unchanged drawing
// gives its file back byte for byte.
#include "dxf/DxfModel.h"

#include "dxf/Chunks.h"
#include "dxf/TagSplitter.h"

#include <FileDescriptor.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>

namespace dxf {
namespace {

class AsciiTagWriter {
public:
    AsciiTagWriter(const Drawing& drawing, std::string& out)
        : drawing_(drawing), out_(out), lineEnd_(drawing.crlf ? "\r\n" : "\n")
    {
    }

    void Write(const Tag& tag)
    {
        FinishLastLine();
        if (!WriteFileCodeLine(tag)) WriteCodeLine(tag.code);
        const std::string_view value = drawing_.Bytes(tag);
        out_.append(value);
        if (!tag.inPool && (tag.layout & 0x80)) {
            WriteFileLineEnd(tag);
        } else if (!value.empty() && value.back() == '\r') {
            out_.append("\r\n");  // a value that ends in CR keeps it only before a CRLF
        } else {
            out_.append(lineEnd_);
        }
    }

    // A file whose last line had no line end gets none, unless more follows.
    void FinishLastLine()
    {
        if (pendingLineEnd_) out_.append(lineEnd_);
        pendingLineEnd_ = false;
    }
    bool LineEndPending() const { return pendingLineEnd_; }

private:
    void WriteCodeLine(int code)
    {
        char digits[8];
        const auto result = std::to_chars(digits, digits + sizeof digits, code);
        const auto width = static_cast<size_t>(result.ptr - digits);
        if (drawing_.paddedCodes && width < 3) out_.append(3 - width, ' ');
        out_.append(digits, width);
        out_.append(lineEnd_);
    }

    // The code line as the file wrote it, if the tag keeps that layout and still has that code.
    bool WriteFileCodeLine(const Tag& tag)
    {
        size_t lead = tag.layout & 0x7F;
        if (tag.inPool || lead == 0 || lead > tag.offset) return false;
        if (lead == 0x7F) {
            // A code line too long for the layout byte: it starts after the line end before it.
            const size_t previous = tag.offset >= 2 ? drawing_.fileBytes.rfind('\n', tag.offset - 2) : std::string::npos;
            lead = tag.offset - (previous == std::string::npos ? 0 : previous + 1);
        }
        const std::string_view line(drawing_.fileBytes.data() + tag.offset - lead, lead);
        std::string_view digits = TrimBlanks(line.substr(0, line.find_first_of("\r\n")));
        if (digits.substr(0, 3) == "\xEF\xBB\xBF") digits = TrimBlanks(digits.substr(3));
        int code = 0;
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), code);
        if (result.ec != std::errc() || result.ptr != digits.data() + digits.size() || code != tag.code) return false;
        out_.append(line);
        return true;
    }

    void WriteFileLineEnd(const Tag& tag)
    {
        const std::string_view rest = std::string_view(drawing_.fileBytes).substr(static_cast<size_t>(tag.offset) + tag.length);
        if (rest.substr(0, 2) == "\r\n") out_.append("\r\n");
        else if (!rest.empty() && (rest[0] == '\n' || rest[0] == '\r')) out_.append(rest.substr(0, 1));
        else pendingLineEnd_ = true;
    }

    const Drawing& drawing_;
    std::string& out_;
    const char* lineEnd_;
    bool pendingLineEnd_ = false;
};

class BinaryTagWriter {
public:
    BinaryTagWriter(const Drawing& drawing, std::string& out) : drawing_(drawing), out_(out) {}

    void Write(const Tag& tag)
    {
        if (drawing_.oneByteCodes) {
            const bool escaped = tag.code < 0 || tag.code >= 255 || (!tag.inPool && (tag.layout & 1));
            if (escaped) {
                out_ += '\xFF';
                WriteInt16(tag.code);
            } else {
                out_ += static_cast<char>(tag.code);
            }
        } else {
            WriteInt16(tag.code);
        }
        const std::string_view bytes = drawing_.Bytes(tag);
        switch (KindOfGroupCode(tag.code)) {
        case ValueKind::Text:
        case ValueKind::Handle:
            out_.append(bytes);
            out_ += '\0';
            break;
        case ValueKind::Binary:
            out_ += static_cast<char>(bytes.size() > 255 ? 255 : bytes.size());
            out_.append(bytes.substr(0, 255));
            break;
        default:
            out_.append(bytes);
            break;
        }
    }

private:
    void WriteInt16(int code)
    {
        const auto value = static_cast<uint16_t>(static_cast<int16_t>(code));
        out_ += static_cast<char>(value & 0xFF);
        out_ += static_cast<char>(value >> 8);
    }

    const Drawing& drawing_;
    std::string& out_;
};

template <typename Writer>
void WriteObjects(const Drawing& drawing, const uint32_t* first, const uint32_t* last, Writer& writer)
{
    for (; first != last; ++first) {
        const uint32_t index = *first;
        if (index >= drawing.objects.size()) continue;
        const Object& object = drawing.objects[index];
        if (object.omitted) continue;
        for (const Tag& tag : drawing.TagsOf(object)) writer.Write(tag);
    }
}

size_t TagCountOf(const Drawing& drawing, uint32_t index)
{
    if (index >= drawing.objects.size()) return 0;
    const Object& object = drawing.objects[index];
    if (object.omitted) return 0;
    return object.edited >= 0 ? drawing.editedTags[static_cast<size_t>(object.edited)].size() : object.tagCount;
}

// The file's bytes as pieces that follow each other: the written order cut into runs of about
// the same number of tags, each run serialised on its own thread. The first piece holds what
// comes before the objects, the last what follows them.
std::vector<std::string> SerialisePieces(const Drawing& drawing, size_t askedRuns = 0)
{
    const size_t objectCount = drawing.order.size();
    const size_t runs = std::min(ChunkCount(objectCount, 50000, askedRuns), std::max<size_t>(objectCount, 1));
    std::vector<size_t> bounds{0};
    if (runs > 1) {
        size_t totalTags = 0;
        for (uint32_t index : drawing.order) totalTags += TagCountOf(drawing, index);
        size_t seen = 0;
        for (size_t i = 0; i < objectCount && bounds.size() < runs; ++i) {
            seen += TagCountOf(drawing, drawing.order[i]);
            if (seen * runs >= totalTags * bounds.size()) bounds.push_back(i + 1);
        }
    }
    bounds.push_back(objectCount);
    const size_t pieceCount = bounds.size() - 1;

    std::vector<std::string> pieces(pieceCount + 2);
    std::vector<char> lineEndPending(pieceCount, 0);
    const double bytesPerObject = objectCount ? double(drawing.fileBytes.size() + drawing.pool.size()) / double(objectCount) : 0;
    RunChunks(pieceCount, [&](size_t i) {
        std::string& out = pieces[i + 1];
        const uint32_t* first = drawing.order.data() + bounds[i];
        const uint32_t* last = drawing.order.data() + bounds[i + 1];
        out.reserve(static_cast<size_t>(bytesPerObject * double(last - first) * 1.05) + 4096);
        if (drawing.form == FileForm::Binary) {
            BinaryTagWriter writer(drawing, out);
            WriteObjects(drawing, first, last, writer);
        } else {
            AsciiTagWriter writer(drawing, out);
            WriteObjects(drawing, first, last, writer);
            lineEndPending[i] = writer.LineEndPending();
        }
    });
    if (drawing.form == FileForm::Binary) pieces.front().assign(kBinarySentinel);
    const char* lineEnd = drawing.crlf ? "\r\n" : "\n";
    const bool hasTail =
        drawing.tailLength > 0 && static_cast<uint64_t>(drawing.tailOffset) + drawing.tailLength <= drawing.fileBytes.size();
    // A run that ends on a line the file left without its line end gets one when any tag follows,
    // as one writer would give it; the tail holds what followed the EOF line, and if that line
    // had no line end, nothing did.
    for (size_t i = 0; i < pieceCount; ++i) {
        if (!lineEndPending[i]) continue;
        bool followed = drawing.tailLength > 0;
        for (size_t j = i + 1; j < pieceCount && !followed; ++j) followed = !pieces[j + 1].empty();
        if (followed) pieces[i + 1].append(lineEnd);
    }
    if (hasTail) pieces.back().assign(drawing.fileBytes, drawing.tailOffset, drawing.tailLength);
    return pieces;
}

// The pieces in one gathered write, continued where the system stopped short.
bool WriteAll(int fd, const std::vector<std::string>& pieces)
{
    std::vector<iovec> parts;
    for (const std::string& piece : pieces)
        if (!piece.empty()) parts.push_back(iovec{const_cast<char*>(piece.data()), piece.size()});
    size_t next = 0;
    while (next < parts.size()) {
        const int count = static_cast<int>(std::min<size_t>(parts.size() - next, IOV_MAX));
        const ssize_t written = ::writev(fd, parts.data() + next, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        auto done = static_cast<size_t>(written);
        while (next < parts.size() && done >= parts[next].iov_len) done -= parts[next++].iov_len;
        if (done > 0) {
            parts[next].iov_base = static_cast<char*>(parts[next].iov_base) + done;
            parts[next].iov_len -= done;
        }
    }
    return true;
}

// A large drawing's pieces each written at its place by a thread of its own: the system's pages
// for the file are then taken and filled side by side rather than by one core. Small files keep
// the one gathered write.
bool WritePieces(int fd, const std::vector<std::string>& pieces)
{
    constexpr size_t kSideBySide = 16u << 20;
    size_t total = 0;
    std::vector<off_t> offsets;
    offsets.reserve(pieces.size());
    for (const std::string& piece : pieces) {
        offsets.push_back(static_cast<off_t>(total));
        total += piece.size();
    }
    if (total < kSideBySide || pieces.size() < 2) return WriteAll(fd, pieces);
    std::atomic<bool> ok{true};
    RunChunks(pieces.size(), [&](size_t i) {
        const std::string& piece = pieces[i];
        size_t done = 0;
        while (done < piece.size() && ok.load(std::memory_order_relaxed)) {
            const ssize_t written = ::pwrite(fd, piece.data() + done, piece.size() - done, offsets[i] + static_cast<off_t>(done));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                ok = false;
                return;
            }
            done += static_cast<size_t>(written);
        }
    });
    return ok.load();
}

// A sibling of the target, so that the rename stays on one file system; O_EXCL and a few tries
// keep two writers apart.
std::string TemporarySibling(const std::string& path)
{
    static std::atomic<unsigned> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return path + ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + std::to_string(ticks % 1000000) + ".tmp";
}

}  // namespace

std::string WriteDrawingBytes(const Drawing& drawing, size_t runs)
{
    std::vector<std::string> pieces = SerialisePieces(drawing, runs);
    size_t size = 0;
    for (const std::string& piece : pieces) size += piece.size();
    std::string out;
    out.reserve(size);
    for (std::string& piece : pieces) {
        out.append(piece);
        std::string().swap(piece);
    }
    return out;
}

bool WriteDrawingFile(const Drawing& drawing, const std::string& path)
{
    std::vector<std::string> bytes;
    try {
        bytes = SerialisePieces(drawing);
    } catch (...) {
        return false;
    }
    // Keep the mode of the file that is replaced; a new file gets the umask's.
    struct stat old {};
    const bool replacing = ::stat(path.c_str(), &old) == 0;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = TemporarySibling(path);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    cadposix::FileDescriptor file(fd);
    bool ok = WritePieces(file.get(), bytes);
    if (ok && replacing && S_ISREG(old.st_mode)) ok = ::fchmod(file.get(), old.st_mode & 07777) == 0;
    ok = ok && ::fsync(file.get()) == 0;
    ok = file.Close() && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

}  // namespace dxf
