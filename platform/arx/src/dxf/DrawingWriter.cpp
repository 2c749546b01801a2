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
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <new>

namespace dxf {
namespace {

// A saved drawing is serialised in pieces of about this much, a few held at a time.
constexpr size_t kSavePieceBytes = 4u << 20;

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

// Objects [first, last) of the written order into `out`, after what it holds; true when the run
// ends on a line the file left without its line end (one writer would end it when any tag follows).
bool SerialiseRun(const Drawing& drawing, const uint32_t* first, const uint32_t* last, std::string& out)
{
    if (drawing.form == FileForm::Binary) {
        BinaryTagWriter writer(drawing, out);
        WriteObjects(drawing, first, last, writer);
        return false;
    }
    AsciiTagWriter writer(drawing, out);
    WriteObjects(drawing, first, last, writer);
    return writer.LineEndPending();
}

// An object's weight when the order is cut: its own tag count. An edited object weighs what it
// was read as, close enough for balancing, and its copied run is not looked at.
size_t WeightOf(const Drawing& drawing, uint32_t index)
{
    if (index >= drawing.objects.size()) return 0;
    const Object& object = drawing.objects[index];
    return object.omitted ? 0 : object.tagCount;
}

// What followed the EOF marker in the file, written back after it; empty if nothing (or if the
// recorded place no longer lies in the bytes).
std::string_view TailOf(const Drawing& drawing)
{
    if (drawing.tailLength == 0 || static_cast<uint64_t>(drawing.tailOffset) + drawing.tailLength > drawing.fileBytes.size())
        return {};
    return std::string_view(drawing.fileBytes).substr(drawing.tailOffset, drawing.tailLength);
}

double BytesPerTag(const Drawing& drawing)
{
    if (drawing.tags.empty()) return 16;
    return std::max(1.0, double(drawing.fileBytes.size() + drawing.pool.size()) / double(drawing.tags.size()));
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
        for (uint32_t index : drawing.order) totalTags += WeightOf(drawing, index);
        size_t seen = 0;
        for (size_t i = 0; i < objectCount && bounds.size() < runs; ++i) {
            seen += WeightOf(drawing, drawing.order[i]);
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
        lineEndPending[i] = SerialiseRun(drawing, first, last, out);
    });
    if (drawing.form == FileForm::Binary) pieces.front().assign(kBinarySentinel);
    const char* lineEnd = drawing.crlf ? "\r\n" : "\n";
    const std::string_view tail = TailOf(drawing);
    // A run that ends on a line the file left without its line end gets one when any tag follows,
    // as one writer would give it; the tail holds what followed the EOF line, and if that line
    // had no line end, nothing did.
    for (size_t i = 0; i < pieceCount; ++i) {
        if (!lineEndPending[i]) continue;
        bool followed = drawing.tailLength > 0;
        for (size_t j = i + 1; j < pieceCount && !followed; ++j) followed = !pieces[j + 1].empty();
        if (followed) pieces[i + 1].append(lineEnd);
    }
    pieces.back().assign(tail);
    return pieces;
}

// Everything of `bytes` at `offset`, continued where the system stopped short.
bool WriteAt(int fd, uint64_t offset, std::string_view bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<size_t>(written);
    }
    return true;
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

bool StreamDrawing(const Drawing& drawing, const PieceWriter& write, size_t pieceBytes, size_t threads)
{
    if (pieceBytes == 0) pieceBytes = kSavePieceBytes;
    const double bytesPerTag = BytesPerTag(drawing);
    const size_t pieceTags = std::max<size_t>(1, static_cast<size_t>(double(pieceBytes) / bytesPerTag));
    // Where the pieces start in the order, cut by weight in one walk.
    std::vector<size_t> bounds{0};
    size_t weight = 0;
    for (size_t i = 0; i < drawing.order.size(); ++i) {
        weight += WeightOf(drawing, drawing.order[i]);
        if (weight >= pieceTags) {
            bounds.push_back(i + 1);
            weight = 0;
        }
    }
    if (bounds.back() != drawing.order.size()) bounds.push_back(drawing.order.size());
    const size_t pieceCount = bounds.size() - 1;
    if (threads == 0) threads = ChunkCount(drawing.order.size(), 50000);
    threads = std::clamp<size_t>(threads, 1, std::max<size_t>(pieceCount, 1));

    uint64_t position = 0;
    if (drawing.form == FileForm::Binary) {
        if (!write(0, kBinarySentinel)) return false;
        position = kBinarySentinel.size();
    }
    const std::string_view lineEnd = drawing.crlf ? "\r\n" : "\n";

    // A piece is placed once every piece before it is serialised: its offset follows theirs, with
    // the line end a run before it left owed in front of it. An empty piece passes the debt on.
    struct Piece {
        uint64_t size = 0;
        uint64_t offset = 0;
        bool serialised = false;
        bool owesLineEnd = false;
        bool lineEndFirst = false;
    };
    std::vector<Piece> pieces(pieceCount);
    size_t placed = 0;
    bool owed = false;
    std::mutex mutex;
    std::condition_variable placedMore;
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::atomic<bool> outOfMemory{false};
    auto fail = [&] {
        {
            std::lock_guard<std::mutex> lock(mutex);
            failed = true;
        }
        placedMore.notify_all();
    };
    // Each thread takes the next piece, serialises it into its own buffer, waits until its place
    // is known (the pieces before it are on other threads, taken earlier) and writes it there.
    RunChunks(threads, [&](size_t) {
        std::string out;
        try {
            while (!failed) {
                const size_t i = next.fetch_add(1);
                if (i >= pieceCount) break;
                const uint32_t* first = drawing.order.data() + bounds[i];
                const uint32_t* last = drawing.order.data() + bounds[i + 1];
                size_t tags = 0;
                for (const uint32_t* object = first; object != last; ++object) tags += WeightOf(drawing, *object);
                out.clear();
                out.reserve(static_cast<size_t>(double(tags) * bytesPerTag * 1.05) + 4096);
                const bool owes = SerialiseRun(drawing, first, last, out);

                std::unique_lock<std::mutex> lock(mutex);
                pieces[i].size = out.size();
                pieces[i].owesLineEnd = owes;
                pieces[i].serialised = true;
                const size_t before = placed;
                for (; placed < pieceCount && pieces[placed].serialised; ++placed) {
                    Piece& piece = pieces[placed];
                    if (piece.size == 0) continue;
                    piece.lineEndFirst = owed;
                    if (owed) position += lineEnd.size();
                    piece.offset = position;
                    position += piece.size;
                    owed = piece.owesLineEnd;
                }
                if (placed != before) placedMore.notify_all();
                placedMore.wait(lock, [&] { return placed > i || failed; });
                if (failed) return;
                const Piece piece = pieces[i];
                lock.unlock();
                if (piece.lineEndFirst && !write(piece.offset - lineEnd.size(), lineEnd)) return fail();
                if (!out.empty() && !write(piece.offset, out)) return fail();
                // A piece far larger than the rest (one huge object) gives its room back.
                if (out.capacity() > 4 * pieceBytes + (1u << 20)) std::string().swap(out);
            }
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
            fail();
        } catch (...) {
            fail();
        }
    });
    if (failed) {
        // The caller's last error says why, whichever thread met it.
        if (outOfMemory) errno = ENOMEM;
        return false;
    }
    // The tail holds what followed the EOF line; if that line had no line end, nothing did.
    if (owed && drawing.tailLength > 0) {
        if (!write(position, lineEnd)) return false;
        position += lineEnd.size();
    }
    const std::string_view tail = TailOf(drawing);
    if (!tail.empty() && !write(position, tail)) return false;
    return true;
}

namespace {

FileIdentity IdentityOf(const struct stat& info)
{
    FileIdentity identity;
    identity.device = static_cast<uint64_t>(info.st_dev);
    identity.inode = static_cast<uint64_t>(info.st_ino);
    identity.size = static_cast<uint64_t>(info.st_size);
    identity.modifiedSeconds = static_cast<int64_t>(info.st_mtim.tv_sec);
    identity.modifiedNanoseconds = static_cast<int64_t>(info.st_mtim.tv_nsec);
    identity.changedSeconds = static_cast<int64_t>(info.st_ctim.tv_sec);
    identity.changedNanoseconds = static_cast<int64_t>(info.st_ctim.tv_nsec);
    return identity;
}

}  // namespace

bool IdentifyFile(const std::string& path, FileIdentity& identity)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    identity = IdentityOf(info);
    return true;
}

bool WriteDrawingFile(const Drawing& drawing, const std::string& path, size_t pieceBytes, size_t threads,
                      FileIdentity* written)
{
    // A drawing whose mapped file was cut short under it holds zeros where that file's bytes were:
    // it is not written as if they were the drawing.
    if (drawing.fileBytes.Lost()) {
        errno = EIO;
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
    // Each piece is written at its place by the thread that serialised it, so that the system's
    // pages for the file are taken and filled side by side; only a few pieces are held at a time.
    const int out = file.get();
    // The first failed write's cause, met on whichever thread wrote: the caller's last error.
    std::atomic<int> writeError{0};
    bool ok = false;
    try {
        ok = StreamDrawing(
            drawing,
            [out, &writeError](uint64_t offset, std::string_view bytes) {
                if (WriteAt(out, offset, bytes)) {
                    // The disk starts on each piece while the rest is serialised, so that the
                    // fsync below waits for the last pieces only. Only a start: fsync still
                    // answers for all of them.
                    ::sync_file_range(out, static_cast<off_t>(offset), static_cast<off_t>(bytes.size()), SYNC_FILE_RANGE_WRITE);
                    return true;
                }
                int none = 0;
                writeError.compare_exchange_strong(none, errno != 0 ? errno : EIO);
                return false;
            },
            pieceBytes, threads);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        ok = false;
    } catch (...) {
        ok = false;
    }
    if (!ok && writeError != 0) errno = writeError;
    if (ok && replacing && S_ISREG(old.st_mode)) ok = ::fchmod(file.get(), old.st_mode & 07777) == 0;
    ok = ok && ::fsync(file.get()) == 0;
    if (ok && written) {
        struct stat info {};
        ok = ::fstat(file.get(), &info) == 0;
        if (ok) *written = IdentityOf(info);
    }
    ok = file.Close() && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        const int error = errno;
        ::unlink(temporary.c_str());
        errno = error;
    }
    return ok;
}

}  // namespace dxf
