// Databases by their serial, their loading and release, and the look-ups of records by handle
// and of blocks by name. The records of a drawing just read are made in DatabaseIndex.cpp.
#include "DatabaseImpl.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace arx {

namespace {

std::unordered_map<int64_t, DatabaseImpl*>& Registry()
{
    static std::unordered_map<int64_t, DatabaseImpl*> registry;
    return registry;
}

int64_t g_nextSerial = 1;
int64_t g_latestSerial = 0;

// The reader's message as a sentence of its own on the command line.
std::string ReasonLine(std::string message)
{
    if (message.empty()) return message;
    if (message.front() >= 'a' && message.front() <= 'z') message.front() = static_cast<char>(message.front() - 'a' + 'A');
    if (message.back() != '.' && message.back() != '!' && message.back() != '?') message += '.';
    return message;
}

}  // namespace

DatabaseImpl::DatabaseImpl()
{
    serial = g_nextSerial++;
    Registry()[serial] = this;
    g_latestSerial = serial;
}

namespace {

// The edited tag runs of closed drawings, released by a thread of their own: a recoloured drawing
// of a million entities holds a million of them, and releasing them one by one would hold up the
// one who closed it for most of a second. Never destroyed, so a drawing closed while the program
// ends still finds it.
class EditedRunsReleaser {
public:
    // False when no thread can be had: the caller releases them.
    bool Take(std::deque<std::vector<dxf::Tag>>& runs)
    {
        std::lock_guard lock(m_mutex);
        if (!m_worker.joinable()) {
            try {
                m_worker = std::thread([this] { Work(); });
            } catch (...) {
                return false;
            }
        }
        m_queue.push_back(std::move(runs));
        m_ready.notify_one();
        return true;
    }

private:
    void Work()
    {
        for (;;) {
            // Nothing of this thread's own is held while it waits: the program may end meanwhile,
            // and what a waiting thread holds would be left behind as a leak.
            std::unique_lock lock(m_mutex);
            m_ready.wait(lock, [this] { return !m_queue.empty(); });
            std::deque<std::vector<dxf::Tag>> runs = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            runs.clear();
            // The runs were small blocks of the heap, which keeps what is freed for later use; the
            // next drawing opened takes its memory elsewhere, so the freed pages go back now.
            ::malloc_trim(0);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::deque<std::vector<dxf::Tag>>> m_queue;
    std::thread m_worker;
};

constexpr size_t kReleasedAside = 10000;  // edited objects from which their release is handed over

EditedRunsReleaser& Releaser()
{
    static EditedRunsReleaser* releaser = new EditedRunsReleaser;
    return *releaser;
}

// The edited runs handed to the releaser; the rest goes with the drawing. Nothing here may throw:
// it runs in destructors.
void ReleaseDrawing(dxf::Drawing& drawing)
{
    if (drawing.editedTags.size() >= kReleasedAside) {
        try {
            Releaser().Take(drawing.editedTags);
        } catch (...) {
            // Released here, with the rest of the drawing.
        }
    }
}

// Drawings just saved and released, for the documents that open the files next: a comparison
// saves its two result drawings and opens both. A drawing kept costs no more than it did while
// its database was open, and goes at the first read of another file or at the end of the command.
struct SavedDrawing {
    dxf::FileIdentity file;
    int held = -1;  // the file, open
    dxf::Drawing drawing;
};

void Forget(SavedDrawing& saved)
{
    ReleaseDrawing(saved.drawing);
    if (saved.held >= 0) ::close(saved.held);
    saved.held = -1;
}
constexpr size_t kSavedDrawingsKept = 2;

// Never destroyed, as the releaser: a drawing still kept when the program ends is left to the system.
std::deque<SavedDrawing>& SavedDrawings()
{
    static auto* saved = new std::deque<SavedDrawing>;
    return *saved;
}

}  // namespace

DatabaseImpl::~DatabaseImpl()
{
    Registry().erase(serial);
    const bool closed = std::none_of(records.begin(), records.end(), [](const ObjectRecord& r) { return r.writer || r.readers > 0; });
    if (saved && savedFileHeld >= 0 && changeCount == savedAtChange && closed) {
        try {
            std::deque<SavedDrawing>& kept = SavedDrawings();
            kept.push_back(SavedDrawing{savedFile, savedFileHeld, std::move(drawing)});
            savedFileHeld = -1;
            while (kept.size() > kSavedDrawingsKept) {
                Forget(kept.front());
                kept.pop_front();
            }
            // What the work on this drawing freed among its edited runs goes back to the system,
            // as when the runs themselves are released: the heap keeps it otherwise.
            std::deque<std::vector<dxf::Tag>> none;
            if (drawing.editedTags.size() >= kReleasedAside || kept.back().drawing.editedTags.size() >= kReleasedAside)
                Releaser().Take(none);
            return;
        } catch (...) {
            // Not kept: released below.
        }
    }
    if (savedFileHeld >= 0) ::close(savedFileHeld);
    ReleaseDrawing(drawing);
}

void DatabaseImpl::HoldSavedFile(const std::string& utf8Path)
{
    if (savedFileHeld >= 0) ::close(savedFileHeld);
    savedFileHeld = -1;
    // The file the save wrote, unless another took its place since.
    const int fd = ::open(utf8Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || static_cast<uint64_t>(info.st_dev) != savedFile.device ||
        static_cast<uint64_t>(info.st_ino) != savedFile.inode || static_cast<uint64_t>(info.st_size) != savedFile.size ||
        info.st_mtim.tv_sec != savedFile.modifiedSeconds || info.st_mtim.tv_nsec != savedFile.modifiedNanoseconds) {
        ::close(fd);
        return;
    }
    // The rename that put the file in place moved its status-change time after the save took it.
    savedFile.changedSeconds = static_cast<int64_t>(info.st_ctim.tv_sec);
    savedFile.changedNanoseconds = static_cast<int64_t>(info.st_ctim.tv_nsec);
    savedFileHeld = fd;
}

void DropSavedDrawings()
{
    std::deque<SavedDrawing>& kept = SavedDrawings();
    for (SavedDrawing& one : kept) Forget(one);
    kept.clear();
}

bool DatabaseImpl::ReadsBackAsSaved() const
{
    if (!drawing.dwgRelease.empty() || handlesTaken || drawing.order.size() != drawing.objects.size()) return false;
    for (size_t i = 0; i < drawing.order.size(); ++i) {
        if (drawing.order[i] != i || drawing.objects[i].omitted) return false;
    }
    return std::none_of(records.begin(), records.end(), [](const ObjectRecord& r) { return r.is(kErased); });
}

std::unique_ptr<DatabaseImpl> DatabaseImpl::FromSavedFile(const std::string& utf8Path)
{
    std::deque<SavedDrawing>& kept = SavedDrawings();
    if (kept.empty()) return nullptr;
    dxf::FileIdentity file;
    const bool identified = dxf::IdentifyFile(utf8Path, file);
    auto found = std::find_if(kept.begin(), kept.end(), [&](const SavedDrawing& one) { return identified && one.file == file; });
    if (found == kept.end()) {
        DropSavedDrawings();
        return nullptr;
    }
    auto fresh = std::make_unique<DatabaseImpl>();
    fresh->drawing = std::move(found->drawing);
    Forget(*found);
    kept.erase(found);
    fresh->fileName = ToAchar(utf8Path);
    fresh->Index();
    return fresh;
}

DatabaseImpl* DatabaseImpl::FromSerial(int64_t serialNumber)
{
    auto found = Registry().find(serialNumber);
    return found == Registry().end() ? nullptr : found->second;
}

DatabaseImpl* DatabaseImpl::Latest()
{
    return FromSerial(g_latestSerial);
}

std::span<const dxf::Tag> DatabaseImpl::TagsOf(uint32_t record) const
{
    const ObjectRecord& r = records[record];
    if (r.object == kNone) return {};
    return drawing.TagsOf(r.object);
}

std::vector<dxf::Tag>& DatabaseImpl::EditTags(uint32_t record)
{
    return drawing.EditTags(records[record].object);
}

std::string DatabaseImpl::TypeName(uint32_t record) const
{
    std::span<const dxf::Tag> tags = TagsOf(record);
    if (tags.empty() || tags.front().code != 0) return {};
    return dxf::TextValue(drawing, tags.front());
}

uint32_t DatabaseImpl::FindHandle(uint64_t handle) const
{
    if (handle == 0) return kNone;
    if (!handleTable.empty()) {
        if (handle < handleTable.size() && handleTable[handle] != kNone) return handleTable[handle];
    } else {
        auto found = std::lower_bound(handleIndex.begin(), handleIndex.end(), std::make_pair(handle, uint32_t(0)));
        if (found != handleIndex.end() && found->first == handle) return found->second;
    }
    auto added = addedHandles.find(handle);
    return added == addedHandles.end() ? kNone : added->second;
}

std::string BlockNameKey(std::string_view name)
{
    std::string key(name);
    for (char& c : key) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return key;
}

AcDbObjectId DatabaseImpl::BlockRecordNamed(const std::string& utf8Name)
{
    if (const std::vector<uint32_t>* named = BlocksNamed(utf8Name)) {
        for (uint32_t b : *named) {
            if (blocks[b].record != kNone) return IdOf(blocks[b].record);
        }
    }
    return AcDbObjectId::kNull;
}

void DatabaseImpl::AddBlock(BlockInfo block)
{
    blocksByName[BlockNameKey(block.name)].push_back(static_cast<uint32_t>(blocks.size()));
    blocks.push_back(std::move(block));
}

const std::vector<uint32_t>* DatabaseImpl::BlocksNamed(std::string_view utf8Name) const
{
    auto found = blocksByName.find(BlockNameKey(utf8Name));
    return found == blocksByName.end() ? nullptr : &found->second;
}

uint32_t DatabaseImpl::BlockNamed(std::string_view utf8Name) const
{
    const std::vector<uint32_t>* named = BlocksNamed(utf8Name);
    return named ? named->front() : kNone;
}

std::vector<uint32_t> DatabaseImpl::SubEntitiesOf(uint32_t record) const
{
    std::vector<uint32_t> subs;
    const ObjectRecord& r = records[record];
    if (r.sequence == kNone || !r.is(kHasSubEntities)) return subs;
    for (size_t s = r.sequence + 1; s < entitySequence.size(); ++s) {
        const uint32_t sub = entitySequence[s];
        if (!records[sub].is(kSubEntity) || records[sub].owner != record) break;
        subs.push_back(sub);
    }
    return subs;
}

uint64_t DatabaseImpl::TakeHandle()
{
    if (nextHandle != 0) return nextHandle++;  // the largest there is is taken last
    // A file may use the last handle there is: fresh ones then fill the gaps below, never taking
    // one in use. While the load adds fresh handles after the sorted ones, only those are asked.
    for (;;) {
        const uint64_t candidate = ++handleGapCursor;
        bool used = false;
        if (sortedHandleCount < handleIndex.size()) {
            const auto sortedEnd = handleIndex.begin() + static_cast<std::ptrdiff_t>(sortedHandleCount);
            auto found = std::lower_bound(handleIndex.begin(), sortedEnd, std::make_pair(candidate, uint32_t(0)));
            used = found != sortedEnd && found->first == candidate;
        } else {
            used = FindHandle(candidate) != kNone;
        }
        if (!used) return candidate;
    }
}

Acad::ErrorStatus DatabaseImpl::Load(const std::string& utf8Path)
{
    dxf::ReadResult result = dxf::ReadDrawingFile(utf8Path, drawing);
    if (result.status != dxf::ReadStatus::Ok) NoteReadFailure(ReasonLine(result.message));
    switch (result.status) {
    case dxf::ReadStatus::Ok: break;
    case dxf::ReadStatus::FileAccessError: return Acad::eFileAccessErr;
    case dxf::ReadStatus::IsDwg: return Acad::eDwgNotSupported;
    case dxf::ReadStatus::NotDxf: return Acad::eBadDwgHeader;
    case dxf::ReadStatus::TooLarge: return Acad::eFileTooLarge;
    case dxf::ReadStatus::Damaged: return Acad::eDwgNeedsRecovery;
    }
    fileName = ToAchar(utf8Path);
    Index();
    return Acad::eOk;
}

}  // namespace arx
