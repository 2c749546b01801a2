// Loading a drawing into records: every database object gets its run-time class, its handle, its
// owner and its place in the block, table and entity sequences the API walks.
#include "DatabaseImpl.h"
#include "dxf/Chunks.h"
#include "dxf/TagQueries.h"

#include <dbents.h>
#include <dbsymtb.h>

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <mutex>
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

// The object types the indexing treats apart, told by length and first letter before any bytes
// are compared: it asks for every object of the drawing.
enum class IndexedType { kOther, kSection, kEndSec, kEndTab, kEof, kTable, kBlockRecord, kBlock, kEndBlk,
                         kVertex, kAttrib, kSeqEnd, kPolyline, kInsert };

IndexedType IndexedTypeOf(std::string_view type)
{
    auto is = [&](std::string_view name, IndexedType kind) { return type == name ? kind : IndexedType::kOther; };
    if (type.empty()) return IndexedType::kOther;
    switch (type.size()) {
    case 3: return is("EOF", IndexedType::kEof);
    case 5: return type[0] == 'T' ? is("TABLE", IndexedType::kTable) : is("BLOCK", IndexedType::kBlock);
    case 6:
        switch (type[0]) {
        case 'E':
            if (type == "ENDSEC") return IndexedType::kEndSec;
            if (type == "ENDTAB") return IndexedType::kEndTab;
            return is("ENDBLK", IndexedType::kEndBlk);
        case 'V': return is("VERTEX", IndexedType::kVertex);
        case 'A': return is("ATTRIB", IndexedType::kAttrib);
        case 'S': return is("SEQEND", IndexedType::kSeqEnd);
        case 'I': return is("INSERT", IndexedType::kInsert);
        default: return IndexedType::kOther;
        }
    case 7: return is("SECTION", IndexedType::kSection);
    case 8: return is("POLYLINE", IndexedType::kPolyline);
    case 12: return is("BLOCK_RECORD", IndexedType::kBlockRecord);
    default: return IndexedType::kOther;
    }
}

bool IsStructural(IndexedType type)
{
    return type == IndexedType::kSection || type == IndexedType::kEndSec || type == IndexedType::kEndTab ||
           type == IndexedType::kEof;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// The reader's message as a sentence of its own on the command line.
std::string ReasonLine(std::string message)
{
    if (message.empty()) return message;
    if (message.front() >= 'a' && message.front() <= 'z') message.front() = static_cast<char>(message.front() - 'a' + 'A');
    if (message.back() != '.' && message.back() != '!' && message.back() != '?') message += '.';
    return message;
}

const char* const kModelSpaceName = "*Model_Space";

// Where an entity of the entity section goes while the spaces are not known yet: by its
// paper-space flag, resolved once the block table is complete.
constexpr uint32_t kToPaperSpace = kNone - 1;
constexpr uint32_t kToModelSpace = kNone - 2;
const char* const kPaperSpaceName = "*Paper_Space";

// Handles a small drawing may number past four times its record count and still be looked up
// in a table: its few kilobytes do not matter.
constexpr uint64_t kDenseHandleSlack = 1024;

// What an object's record takes from the object's own tags alone, before the pass that carries
// the current table, block and polyline from record to record: a large drawing's objects are read
// for it side by side.
struct ObjectFacts {
    AcRxClass* objectClass = nullptr;  // null: a class still to be made, or no record
    uint64_t handle = 0;               // its handle group's value, where it has one that reads
    uint64_t ownerHandle = 0;          // of a BLOCK, or of an entity of the entity section after R12
    IndexedType type = IndexedType::kOther;
    bool typed = false;                // the object starts with its type (group 0)
    bool paperSpace = false;           // group 67 set, in the entity section
    bool attributesFollow = false;     // an INSERT's group 66 set
    bool blockMark = false;            // its type as written is BLOCK or ENDBLK
};

// makeClasses false: the classes the tree models only, as side by side nothing may be made.
ObjectFacts ReadFacts(const dxf::Drawing& drawing, uint32_t objectIndex, bool isR12, bool makeClasses)
{
    ObjectFacts facts;
    const dxf::Object& object = drawing.objects[objectIndex];
    std::span<const dxf::Tag> tags = drawing.TagsOf(object);
    if (tags.empty() || tags.front().code != 0) return facts;
    facts.typed = true;
    const std::string_view written = drawing.Bytes(tags.front());
    facts.blockMark = written == "BLOCK" || written == "ENDBLK";
    const std::string typeText = dxf::TextValue(drawing, tags.front());
    facts.type = IndexedTypeOf(typeText);
    const dxf::SectionKind section = object.section;
    if (IsStructural(facts.type) || section == dxf::SectionKind::Header || section == dxf::SectionKind::Classes ||
        section == dxf::SectionKind::Thumbnail || section == dxf::SectionKind::None) {
        return facts;
    }
    facts.objectClass = makeClasses ? ClassOfObject(typeText, section, drawing, tags)
                                    : ModelledClassOf(typeText, section, drawing, tags);
    const bool isEntity = section == dxf::SectionKind::Entities || section == dxf::SectionKind::Blocks;
    const size_t at = dxf::HandleTagAt(drawing, tags, isEntity);
    if (at != static_cast<size_t>(-1)) {
        bool ok = false;
        const uint64_t value = dxf::HandleValue(drawing, tags[at], &ok);
        if (ok) facts.handle = value;
    }
    if (!isEntity) return facts;
    if (facts.type == IndexedType::kBlock) {
        facts.ownerHandle = dxf::OwnerHandleOf(drawing, tags);
        return facts;
    }
    if (facts.type == IndexedType::kEndBlk) return facts;
    int64_t attributesFollow = 0;
    facts.attributesFollow =
        facts.type == IndexedType::kInsert && dxf::FirstIntOf(drawing, tags, 66, attributesFollow) && attributesFollow != 0;
    if (section == dxf::SectionKind::Entities) {
        int64_t paperSpace = 0;
        dxf::FirstIntOf(drawing, tags, 67, paperSpace);
        facts.paperSpace = paperSpace != 0;
        facts.ownerHandle = isR12 ? 0 : dxf::OwnerHandleOf(drawing, tags);
    }
    return facts;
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
            std::deque<std::vector<dxf::Tag>> runs;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [this] { return !m_queue.empty(); });
                runs = std::move(m_queue.front());
                m_queue.pop_front();
            }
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

}  // namespace

DatabaseImpl::~DatabaseImpl()
{
    Registry().erase(serial);
    if (drawing.editedTags.size() >= kReleasedAside) {
        try {
            static EditedRunsReleaser* releaser = new EditedRunsReleaser;
            releaser->Take(drawing.editedTags);
        } catch (...) {
            // Released here, with the rest of the drawing.
        }
    }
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

namespace {

// The key of a name for EqualsNoCase's comparison: ASCII letters in upper case.
std::string NameKey(std::string_view name)
{
    std::string key(name);
    for (char& c : key) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return key;
}

}  // namespace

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
    blocksByName[NameKey(block.name)].push_back(static_cast<uint32_t>(blocks.size()));
    blocks.push_back(std::move(block));
}

const std::vector<uint32_t>* DatabaseImpl::BlocksNamed(std::string_view utf8Name) const
{
    auto found = blocksByName.find(NameKey(utf8Name));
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

void DatabaseImpl::Index(size_t askedRuns)
{
    const bool isR12 = drawing.version != 0 && drawing.version <= 1009;
    uint64_t handleSeed = 0;

    // Block table records by handle and by name, known before the BLOCKS and ENTITIES sections.
    std::unordered_map<uint64_t, uint32_t> blockByRecordHandle;
    auto blockByName = [this](std::string_view name) -> uint32_t {
        const std::vector<uint32_t>* named = BlocksNamed(name);
        return named ? named->front() : kNone;
    };

    uint32_t currentTable = kNone;
    uint32_t currentBlock = kNone;
    uint32_t subOwner = kNone;  // the polyline or insert whose vertices or attributes follow
    // The blocks the first owner pointers of the entity section name, for either space.
    uint32_t modelSpaceByOwners = kNone;
    uint32_t paperSpaceByOwners = kNone;
    records.reserve(drawing.objects.size());

    // The facts of every object read side by side first; a small drawing's as each is met.
    const std::vector<uint32_t>& order = drawing.order;
    const size_t factRuns = dxf::ChunkCount(order.size(), 50000, askedRuns);
    std::vector<ObjectFacts> readFacts;
    if (factRuns > 1) {
        readFacts.resize(order.size());
        dxf::RunChunks(factRuns, [&](size_t run) {
            for (size_t k = order.size() * run / factRuns; k < order.size() * (run + 1) / factRuns; ++k)
                readFacts[k] = ReadFacts(drawing, order[k], isR12, false);
        });
    }

    // Which objects are a block's begin or end, kept for the last step below: it need not read the
    // file's bytes of every entity again.
    std::vector<uint8_t> blockMarks(drawing.objects.size(), 0);
    entitySequence.reserve(drawing.objects.size());

    for (size_t k = 0; k < order.size(); ++k) {
        const uint32_t objectIndex = order[k];
        const dxf::Object& object = drawing.objects[objectIndex];
        const ObjectFacts facts = readFacts.empty() ? ReadFacts(drawing, objectIndex, isR12, true) : readFacts[k];
        if (!facts.typed) continue;  // comments before the first section
        blockMarks[objectIndex] = facts.blockMark;
        std::span<const dxf::Tag> tags = drawing.TagsOf(object);
        const IndexedType type = facts.type;

        if (object.section == dxf::SectionKind::Header) {
            // $HANDSEED: the next handle the drawing would give.
            for (size_t i = 0; i + 1 < tags.size(); ++i) {
                if (tags[i].code == 9 && drawing.Bytes(tags[i]) == "$HANDSEED" && tags[i + 1].code == 5) {
                    handleSeed = dxf::HandleValue(drawing, tags[i + 1]);
                }
            }
            continue;
        }
        if (type == IndexedType::kEndSec && object.section == dxf::SectionKind::Entities) entitiesEnd = objectIndex;
        if (IsStructural(type)) {
            if (type == IndexedType::kEndTab) currentTable = kNone;
            subOwner = kNone;
            continue;
        }
        if (object.section == dxf::SectionKind::Header || object.section == dxf::SectionKind::Classes ||
            object.section == dxf::SectionKind::Thumbnail || object.section == dxf::SectionKind::None) {
            continue;
        }

        ObjectRecord record;
        record.object = objectIndex;
        record.handle = facts.handle;
        // A type the tree does not model gets its class here, on this one thread, in file order.
        record.objectClass = facts.objectClass ? facts.objectClass
                                               : ClassOfObject(dxf::TextValue(drawing, tags.front()), object.section, drawing, tags);
        const uint32_t index = static_cast<uint32_t>(records.size());

        if (object.section == dxf::SectionKind::Tables) {
            if (type == IndexedType::kTable) {
                TableInfo table;
                table.record = index;
                table.name = dxf::FirstTextOf(drawing, tags, 2);
                record.aux = static_cast<uint32_t>(tables.size());
                currentTable = record.aux;
                if (table.name == "BLOCK_RECORD") blockTable = currentTable;
                if (table.name == "LAYER") layerTable = currentTable;
                tables.push_back(std::move(table));
            } else if (currentTable != kNone) {
                record.owner = tables[currentTable].record;
                tables[currentTable].entries.push_back(index);
                if (type == IndexedType::kBlockRecord) {
                    BlockInfo block;
                    block.record = index;
                    block.name = dxf::FirstTextOf(drawing, tags, 2);
                    record.aux = static_cast<uint32_t>(blocks.size());
                    // Known now, so that BLOCK and the entities that follow find their record.
                    for (const dxf::Tag& tag : tags) {
                        if (tag.code != 5) continue;
                        uint64_t handle = dxf::HandleValue(drawing, tag);
                        if (handle) blockByRecordHandle.emplace(handle, record.aux);
                        break;
                    }
                    AddBlock(std::move(block));
                }
            }
            records.push_back(record);
            continue;
        }

        if (object.section == dxf::SectionKind::Entities || object.section == dxf::SectionKind::Blocks) {
            record.flags |= kIsEntity;
            record.sequence = static_cast<uint32_t>(entitySequence.size());
            entitySequence.push_back(index);

            if (type == IndexedType::kBlock) {
                std::string name = dxf::FirstTextOf(drawing, tags, 2);
                const uint64_t ownerHandle = facts.ownerHandle;
                uint32_t block = kNone;
                auto byHandle = blockByRecordHandle.find(ownerHandle);
                if (ownerHandle && byHandle != blockByRecordHandle.end()) block = byHandle->second;
                if (block == kNone) block = blockByName(name);
                if (block == kNone || blocks[block].begin != kNone) {
                    // No block record for it (R12, or a damaged table): the loader makes one.
                    BlockInfo info;
                    info.name = name;
                    AddBlock(std::move(info));
                    block = static_cast<uint32_t>(blocks.size() - 1);
                }
                blocks[block].begin = index;
                currentBlock = block;
                subOwner = kNone;
                record.owner = blocks[block].record;  // fixed below for made-up records
                records.push_back(record);
                continue;
            }
            if (type == IndexedType::kEndBlk) {
                if (currentBlock != kNone) {
                    blocks[currentBlock].end = index;
                    record.owner = blocks[currentBlock].record;
                }
                currentBlock = kNone;
                subOwner = kNone;
                records.push_back(record);
                continue;
            }

            // Vertices and attributes belong to the polyline or insert before them, up to SEQEND.
            const bool isSub = type == IndexedType::kVertex || type == IndexedType::kAttrib || type == IndexedType::kSeqEnd;
            if (isSub && subOwner != kNone) {
                record.flags |= kSubEntity;
                record.owner = subOwner;
                records[subOwner].flags |= kHasSubEntities;
                records.push_back(record);
                if (type == IndexedType::kSeqEnd) subOwner = kNone;
                continue;
            }
            subOwner = kNone;
            if (type == IndexedType::kPolyline) subOwner = index;
            if (facts.attributesFollow) subOwner = index;

            uint32_t block = kNone;
            if (object.section == dxf::SectionKind::Blocks) {
                block = currentBlock;
            } else {
                // The paper-space flag places an entity of the entity section, whatever its owner
                // names: some writers point these owners at a block record of another name.
                block = facts.paperSpace ? kToPaperSpace : kToModelSpace;
                const uint64_t ownerHandle = facts.ownerHandle;
                uint32_t& named = facts.paperSpace ? paperSpaceByOwners : modelSpaceByOwners;
                if (ownerHandle && named == kNone) {
                    auto byHandle = blockByRecordHandle.find(ownerHandle);
                    if (byHandle != blockByRecordHandle.end()) named = byHandle->second;
                }
            }
            record.aux = block;  // temporary: the block this top-level entity belongs to
            records.push_back(record);
            continue;
        }

        // OBJECTS section: dictionaries, layouts and the like.
        records.push_back(record);
    }

    // ---- Handles --------------------------------------------------------------------------------
    uint64_t highest = 0;
    size_t inFile = 0;
    for (const ObjectRecord& r : records) {
        if (r.handle == 0) continue;
        ++inFile;
        highest = std::max(highest, r.handle);
    }
    // With the largest handle there is in use, none is left above it: TakeHandle fills gaps.
    nextHandle = highest == UINT64_MAX ? 0 : std::max(handleSeed, highest + 1);
    handleGapCursor = 0;
    handleTable.clear();
    handleIndex.clear();
    // A table of four bytes a handle takes no more room than the sorted pairs (sixteen bytes a
    // record) while the handles, fresh ones included, stay below four times the record count.
    const uint64_t tableLimit = 4 * static_cast<uint64_t>(records.size()) + kDenseHandleSlack;
    const size_t withoutHandle = records.size() - inFile;
    if (!records.empty() && highest < nextHandle && nextHandle <= tableLimit && withoutHandle <= tableLimit - nextHandle) {
        handleTable.reserve(static_cast<size_t>(nextHandle + withoutHandle));
        handleTable.assign(static_cast<size_t>(nextHandle), kNone);
        for (uint32_t i = 0; i < records.size(); ++i) {
            const uint64_t value = records[i].handle;
            if (value == 0) continue;
            if (handleTable[value] != kNone) {
                // A repeated handle stays with the first object in file order; the later one gets
                // a fresh handle below.
                records[i].handle = 0;
                continue;
            }
            handleTable[value] = i;
            records[i].flags |= kHandleInFile;
        }
        for (uint32_t i = 0; i < records.size(); ++i) {
            if (records[i].handle != 0) continue;
            records[i].handle = TakeHandle();
            handleTable.push_back(i);  // fresh handles are taken in turn above all others
        }
    } else {
        std::vector<std::pair<uint64_t, uint32_t>> fileHandles;
        fileHandles.reserve(inFile);
        for (uint32_t i = 0; i < records.size(); ++i) {
            if (records[i].handle != 0) fileHandles.emplace_back(records[i].handle, i);
        }
        // By handle, and a repeated handle by file order (the records were taken in it): the order a
        // stable sort by handle gives, without its buffer.
        // Cut into runs sorted side by side, then merged: a revised drawing's new handles stand among
        // the old ones, and one core sorting a million of them is felt at every open.
        if (!std::is_sorted(fileHandles.begin(), fileHandles.end())) {
            const size_t sortRuns = dxf::ChunkCount(fileHandles.size(), 100000);
            auto cut = [&](size_t i) { return fileHandles.begin() + static_cast<std::ptrdiff_t>(fileHandles.size() * i / sortRuns); };
            dxf::RunChunks(sortRuns, [&](size_t i) { std::sort(cut(i), cut(i + 1)); });
            for (size_t width = 1; width < sortRuns; width *= 2) {
                for (size_t i = 0; i + width < sortRuns; i += 2 * width)
                    std::inplace_merge(cut(i), cut(i + width), cut(std::min(i + 2 * width, sortRuns)));
            }
        }
        handleIndex.reserve(records.size());
        for (size_t i = 0; i < fileHandles.size(); ++i) {
            if (i > 0 && fileHandles[i].first == fileHandles[i - 1].first) {
                records[fileHandles[i].second].handle = 0;  // repeated: as above
                continue;
            }
            handleIndex.push_back(fileHandles[i]);
            records[fileHandles[i].second].flags |= kHandleInFile;
        }
        sortedHandleCount = handleIndex.size();
        for (uint32_t i = 0; i < records.size(); ++i) {
            if (records[i].handle != 0) continue;
            records[i].handle = TakeHandle();
            handleIndex.emplace_back(records[i].handle, i);  // fresh handles are above all others
        }
        // Handles taken from the gaps lie among the others.
        if (nextHandle == 0) std::sort(handleIndex.begin(), handleIndex.end());
        sortedHandleCount = handleIndex.size();
    }

    // ---- Blocks and spaces ----------------------------------------------------------------------
    if (blockTable == kNone) {
        // R12 (or a drawing without block records): a made-up block table with a record per block.
        TableInfo table;
        table.name = "BLOCK_RECORD";
        ObjectRecord tableRecord;
        tableRecord.objectClass = TableClassOf("BLOCK_RECORD");
        tableRecord.flags = kSynthetic;
        tableRecord.aux = static_cast<uint32_t>(tables.size());
        table.record = static_cast<uint32_t>(records.size());
        records.push_back(tableRecord);
        blockTable = static_cast<uint32_t>(tables.size());
        tables.push_back(std::move(table));
    }
    auto makeBlockRecord = [this](uint32_t b) {
        ObjectRecord r;
        r.objectClass = AcDbBlockTableRecord::desc();
        r.flags = kSynthetic;
        r.aux = b;
        r.owner = tables[blockTable].record;
        blocks[b].record = static_cast<uint32_t>(records.size());
        tables[blockTable].entries.push_back(blocks[b].record);
        records.push_back(r);
    };
    for (uint32_t b = 0; b < blocks.size(); ++b) {
        if (blocks[b].record == kNone) makeBlockRecord(b);
    }
    // The spaces by their usual names, in the block table or on the block itself (R12 names them
    // $MODEL_SPACE and $PAPER_SPACE); failing that, by what the entity section's owners name, as
    // in files whose model space record is called "*U".
    auto isNamed = [this](uint32_t b, std::string_view usual, std::string_view r12) {
        std::string begin = blocks[b].begin == kNone ? std::string() : dxf::FirstTextOf(drawing, TagsOf(blocks[b].begin), 2);
        for (std::string_view name : {std::string_view(blocks[b].name), std::string_view(begin)}) {
            if (EqualsNoCase(name, usual) || EqualsNoCase(name, r12)) return true;
        }
        return false;
    };
    for (uint32_t b = 0; b < blocks.size(); ++b) {
        if (modelSpace == kNone && isNamed(b, kModelSpaceName, "$MODEL_SPACE")) modelSpace = b;
        if (paperSpace == kNone && isNamed(b, kPaperSpaceName, "$PAPER_SPACE")) paperSpace = b;
    }
    if (modelSpace == kNone && modelSpaceByOwners != paperSpace) modelSpace = modelSpaceByOwners;
    if (paperSpace == kNone && paperSpaceByOwners != modelSpace) paperSpace = paperSpaceByOwners;
    if (modelSpace == kNone) {
        BlockInfo info;
        info.name = kModelSpaceName;
        AddBlock(std::move(info));
        modelSpace = static_cast<uint32_t>(blocks.size() - 1);
        makeBlockRecord(modelSpace);
    }
    if (paperSpace == kNone) {
        BlockInfo info;
        info.name = kPaperSpaceName;
        AddBlock(std::move(info));
        paperSpace = static_cast<uint32_t>(blocks.size() - 1);
        makeBlockRecord(paperSpace);
    }
    blocks[modelSpace].isModelSpace = true;
    blocks[paperSpace].isPaperSpace = true;
    // R12 files name the spaces $MODEL_SPACE and $PAPER_SPACE; the table answers to the usual names.
    blocks[modelSpace].name = kModelSpaceName;
    blocks[paperSpace].name = kPaperSpaceName;
    blocksByName.clear();
    for (uint32_t b = 0; b < blocks.size(); ++b) blocksByName[NameKey(blocks[b].name)].push_back(b);
    for (uint32_t b = 0; b < blocks.size(); ++b) {
        if (StartsWithNoCase(blocks[b].name, kPaperSpaceName)) blocks[b].isPaperSpace = true;
        if (blocks[b].begin != kNone) records[blocks[b].begin].owner = blocks[b].record;
        if (blocks[b].end != kNone) records[blocks[b].end].owner = blocks[b].record;
    }

    // Top-level entities join their block's list in file order; each list is allocated once.
    auto joins = [&](const ObjectRecord& r) { return r.is(kIsEntity) && !r.is(kSubEntity) && !blockMarks[r.object]; };
    auto blockOf = [&](uint32_t block) {
        if (block == kToPaperSpace) block = paperSpace;
        else if (block == kToModelSpace || block == kNone) block = modelSpace;
        if (block >= blocks.size()) block = modelSpace;
        return block;
    };
    std::vector<size_t> joining(blocks.size(), 0);
    for (const ObjectRecord& r : records) {
        if (joins(r)) ++joining[blockOf(r.aux)];
    }
    for (uint32_t b = 0; b < blocks.size(); ++b) blocks[b].entities.reserve(blocks[b].entities.size() + joining[b]);
    for (uint32_t i = 0; i < records.size(); ++i) {
        ObjectRecord& r = records[i];
        if (!joins(r)) continue;
        const uint32_t block = blockOf(r.aux);
        r.aux = kNone;
        r.owner = blocks[block].record;
        blocks[block].entities.push_back(i);
    }
}

}  // namespace arx
