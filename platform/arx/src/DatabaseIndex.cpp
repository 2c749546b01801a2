// Indexing a drawing just read: every database object gets its record (run-time class, handle,
// owner) and its place in the block, table and entity sequences the API walks. It runs at every
// load, on drawings of a million entities: what each object holds alone is read side by side
// first, then one pass in file order carries the current table, block and polyline from record to
// record, and the handles, the spaces and the blocks' entity lists follow.
#include "DatabaseImpl.h"
#include "dxf/Chunks.h"
#include "dxf/TagQueries.h"

#include <dbents.h>
#include <dbsymtb.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace arx {

namespace {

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

// The sections whose objects get no record.
bool HoldsNoRecords(dxf::SectionKind section)
{
    return section == dxf::SectionKind::Header || section == dxf::SectionKind::Classes ||
           section == dxf::SectionKind::Thumbnail || section == dxf::SectionKind::None;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

const char* const kModelSpaceName = "*Model_Space";
const char* const kPaperSpaceName = "*Paper_Space";

// Where an entity of the entity section goes while the spaces are not known yet: by its
// paper-space flag, resolved once the block table is complete.
constexpr uint32_t kToPaperSpace = kNone - 1;
constexpr uint32_t kToModelSpace = kNone - 2;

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
    if (IsStructural(facts.type) || HoldsNoRecords(section)) return facts;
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

// One indexing of the database's drawing, its steps in the order Index takes them. It holds what
// the pass in file order carries from record to record and what later steps take from it.
class Indexing {
public:
    explicit Indexing(DatabaseImpl& database)
        : db(database), drawing(database.drawing), isR12(drawing.version != 0 && drawing.version <= 1009)
    {
    }

    void ReadFactsSideBySide(size_t askedRuns);
    void TakeRecords();
    void NumberHandles();
    void CompleteBlocksAndSpaces();
    void JoinBlocks();

private:
    void TakeHandleSeed(std::span<const dxf::Tag> header);
    void TakeTableObject(ObjectRecord& record, IndexedType type, std::span<const dxf::Tag> tags);
    void TakeEntity(ObjectRecord& record, const ObjectFacts& facts, dxf::SectionKind section, std::span<const dxf::Tag> tags);
    void TakeBlockBegin(ObjectRecord& record, const ObjectFacts& facts, std::span<const dxf::Tag> tags);
    void MakeBlockRecord(uint32_t block);
    uint32_t AddSpace(const char* name);
    bool IsNamed(uint32_t block, std::string_view usual, std::string_view r12) const;

    DatabaseImpl& db;
    const dxf::Drawing& drawing;
    const bool isR12;

    // The facts of every object in file order, read side by side; empty for a small drawing, whose
    // objects are read as each is met.
    std::vector<ObjectFacts> readFacts;
    uint64_t handleSeed = 0;
    // Block table records by handle, known before the BLOCKS and ENTITIES sections.
    std::unordered_map<uint64_t, uint32_t> blockByRecordHandle;
    uint32_t currentTable = kNone;
    uint32_t currentBlock = kNone;
    uint32_t subOwner = kNone;  // the polyline or insert whose vertices or attributes follow
    // The blocks the first owner pointers of the entity section name, for either space.
    uint32_t modelSpaceByOwners = kNone;
    uint32_t paperSpaceByOwners = kNone;
    // Which objects are a block's begin or end, kept for the last step: it need not read the file's
    // bytes of every entity again.
    std::vector<uint8_t> blockMarks;
};

// ---- Facts ----------------------------------------------------------------------------------------

void Indexing::ReadFactsSideBySide(size_t askedRuns)
{
    const std::vector<uint32_t>& order = drawing.order;
    const size_t factRuns = dxf::ChunkCount(order.size(), 50000, askedRuns);
    if (factRuns <= 1) return;
    readFacts.resize(order.size());
    // The bounds and pointers taken once: the facts' stores could alias the vectors, and a
    // division in the loop's test would be made again for every object.
    const size_t count = order.size();
    const uint32_t* objects = order.data();
    ObjectFacts* facts = readFacts.data();
    dxf::RunChunks(factRuns, [this, count, objects, facts, factRuns](size_t run) {
        const size_t end = count * (run + 1) / factRuns;
        for (size_t k = count * run / factRuns; k < end; ++k) facts[k] = ReadFacts(drawing, objects[k], isR12, false);
    });
}

// ---- Records --------------------------------------------------------------------------------------

void Indexing::TakeRecords()
{
    const std::vector<uint32_t>& order = drawing.order;
    blockMarks.assign(drawing.objects.size(), 0);
    db.entitySequence.reserve(drawing.objects.size());

    for (size_t k = 0; k < order.size(); ++k) {
        const uint32_t objectIndex = order[k];
        const dxf::Object& object = drawing.objects[objectIndex];
        const ObjectFacts facts = readFacts.empty() ? ReadFacts(drawing, objectIndex, isR12, true) : readFacts[k];
        if (!facts.typed) continue;  // comments before the first section
        blockMarks[objectIndex] = facts.blockMark;
        std::span<const dxf::Tag> tags = drawing.TagsOf(object);
        const IndexedType type = facts.type;

        if (object.section == dxf::SectionKind::Header) {
            TakeHandleSeed(tags);
            continue;
        }
        if (type == IndexedType::kEndSec && object.section == dxf::SectionKind::Entities) db.entitiesEnd = objectIndex;
        if (IsStructural(type)) {
            if (type == IndexedType::kEndTab) currentTable = kNone;
            subOwner = kNone;
            continue;
        }
        if (HoldsNoRecords(object.section)) continue;

        ObjectRecord record;
        record.object = objectIndex;
        record.handle = facts.handle;
        // A type the tree does not model gets its class here, on this one thread, in file order.
        record.objectClass = facts.objectClass ? facts.objectClass
                                               : ClassOfObject(dxf::TextValue(drawing, tags.front()), object.section, drawing, tags);
        if (object.section == dxf::SectionKind::Tables) {
            TakeTableObject(record, type, tags);
        } else if (object.section == dxf::SectionKind::Entities || object.section == dxf::SectionKind::Blocks) {
            TakeEntity(record, facts, object.section, tags);
        }
        // OBJECTS section: dictionaries, layouts and the like, as they are.
        db.records.push_back(record);
    }
}

// $HANDSEED: the next handle the drawing would give.
void Indexing::TakeHandleSeed(std::span<const dxf::Tag> header)
{
    for (size_t i = 0; i + 1 < header.size(); ++i) {
        if (header[i].code == 9 && drawing.Bytes(header[i]) == "$HANDSEED" && header[i + 1].code == 5) {
            handleSeed = dxf::HandleValue(drawing, header[i + 1]);
        }
    }
}

// A table, or an entry of the table that stands open.
void Indexing::TakeTableObject(ObjectRecord& record, IndexedType type, std::span<const dxf::Tag> tags)
{
    const uint32_t index = static_cast<uint32_t>(db.records.size());
    if (type == IndexedType::kTable) {
        TableInfo table;
        table.record = index;
        table.name = dxf::FirstTextOf(drawing, tags, 2);
        record.aux = static_cast<uint32_t>(db.tables.size());
        currentTable = record.aux;
        if (table.name == "BLOCK_RECORD") db.blockTable = currentTable;
        if (table.name == "LAYER") db.layerTable = currentTable;
        db.tables.push_back(std::move(table));
        return;
    }
    if (currentTable == kNone) return;
    record.owner = db.tables[currentTable].record;
    db.tables[currentTable].entries.push_back(index);
    if (type != IndexedType::kBlockRecord) return;
    BlockInfo block;
    block.record = index;
    block.name = dxf::FirstTextOf(drawing, tags, 2);
    record.aux = static_cast<uint32_t>(db.blocks.size());
    // Known now, so that BLOCK and the entities that follow find their record.
    for (const dxf::Tag& tag : tags) {
        if (tag.code != 5) continue;
        uint64_t handle = dxf::HandleValue(drawing, tag);
        if (handle) blockByRecordHandle.emplace(handle, record.aux);
        break;
    }
    db.AddBlock(std::move(block));
}

// An object of the BLOCKS or ENTITIES section: a block's begin or end, a sub-entity, or a
// top-level entity, which is given the block it joins at the end.
void Indexing::TakeEntity(ObjectRecord& record, const ObjectFacts& facts, dxf::SectionKind section,
                          std::span<const dxf::Tag> tags)
{
    const uint32_t index = static_cast<uint32_t>(db.records.size());
    const IndexedType type = facts.type;
    record.flags |= kIsEntity;
    record.sequence = static_cast<uint32_t>(db.entitySequence.size());
    db.entitySequence.push_back(index);

    if (type == IndexedType::kBlock) {
        TakeBlockBegin(record, facts, tags);
        return;
    }
    if (type == IndexedType::kEndBlk) {
        if (currentBlock != kNone) {
            db.blocks[currentBlock].end = index;
            record.owner = db.blocks[currentBlock].record;
        }
        currentBlock = kNone;
        subOwner = kNone;
        return;
    }

    // Vertices and attributes belong to the polyline or insert before them, up to SEQEND.
    const bool isSub = type == IndexedType::kVertex || type == IndexedType::kAttrib || type == IndexedType::kSeqEnd;
    if (isSub && subOwner != kNone) {
        record.flags |= kSubEntity;
        record.owner = subOwner;
        db.records[subOwner].flags |= kHasSubEntities;
        if (type == IndexedType::kSeqEnd) subOwner = kNone;
        return;
    }
    subOwner = kNone;
    if (type == IndexedType::kPolyline) subOwner = index;
    if (facts.attributesFollow) subOwner = index;

    uint32_t block = kNone;
    if (section == dxf::SectionKind::Blocks) {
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
}

// BLOCK: the block its owner or its name gives, opened for the entities that follow.
void Indexing::TakeBlockBegin(ObjectRecord& record, const ObjectFacts& facts, std::span<const dxf::Tag> tags)
{
    std::string name = dxf::FirstTextOf(drawing, tags, 2);
    const uint64_t ownerHandle = facts.ownerHandle;
    uint32_t block = kNone;
    auto byHandle = blockByRecordHandle.find(ownerHandle);
    if (ownerHandle && byHandle != blockByRecordHandle.end()) block = byHandle->second;
    if (block == kNone) block = db.BlockNamed(name);
    if (block == kNone || db.blocks[block].begin != kNone) {
        // No block record for it (R12, or a damaged table): the loader makes one.
        BlockInfo info;
        info.name = name;
        db.AddBlock(std::move(info));
        block = static_cast<uint32_t>(db.blocks.size() - 1);
    }
    db.blocks[block].begin = static_cast<uint32_t>(db.records.size());
    currentBlock = block;
    subOwner = kNone;
    record.owner = db.blocks[block].record;  // fixed in CompleteBlocksAndSpaces for made-up records
}

// ---- Handles --------------------------------------------------------------------------------------

void Indexing::NumberHandles()
{
    std::vector<ObjectRecord>& records = db.records;
    uint64_t highest = 0;
    size_t inFile = 0;
    for (const ObjectRecord& r : records) {
        if (r.handle == 0) continue;
        ++inFile;
        highest = std::max(highest, r.handle);
    }
    // With the largest handle there is in use, none is left above it: TakeHandle fills gaps.
    db.nextHandle = highest == UINT64_MAX ? 0 : std::max(handleSeed, highest + 1);
    db.handleGapCursor = 0;
    db.handleTable.clear();
    db.handleIndex.clear();
    // A table of four bytes a handle takes no more room than the sorted pairs (sixteen bytes a
    // record) while the handles, fresh ones included, stay below four times the record count.
    const uint64_t tableLimit = 4 * static_cast<uint64_t>(records.size()) + kDenseHandleSlack;
    const size_t withoutHandle = records.size() - inFile;
    if (!records.empty() && highest < db.nextHandle && db.nextHandle <= tableLimit &&
        withoutHandle <= tableLimit - db.nextHandle) {
        std::vector<uint32_t>& handleTable = db.handleTable;
        handleTable.reserve(static_cast<size_t>(db.nextHandle + withoutHandle));
        handleTable.assign(static_cast<size_t>(db.nextHandle), kNone);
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
            records[i].handle = db.TakeHandle();
            handleTable.push_back(i);  // fresh handles are taken in turn above all others
        }
        return;
    }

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
    std::vector<std::pair<uint64_t, uint32_t>>& handleIndex = db.handleIndex;
    handleIndex.reserve(records.size());
    for (size_t i = 0; i < fileHandles.size(); ++i) {
        if (i > 0 && fileHandles[i].first == fileHandles[i - 1].first) {
            records[fileHandles[i].second].handle = 0;  // repeated: as above
            continue;
        }
        handleIndex.push_back(fileHandles[i]);
        records[fileHandles[i].second].flags |= kHandleInFile;
    }
    db.sortedHandleCount = handleIndex.size();
    for (uint32_t i = 0; i < records.size(); ++i) {
        if (records[i].handle != 0) continue;
        records[i].handle = db.TakeHandle();
        handleIndex.emplace_back(records[i].handle, i);  // fresh handles are above all others
    }
    // Handles taken from the gaps lie among the others.
    if (db.nextHandle == 0) std::sort(handleIndex.begin(), handleIndex.end());
    db.sortedHandleCount = handleIndex.size();
}

// ---- Blocks and spaces ----------------------------------------------------------------------------

// A made-up block table record for the block (R12 has none).
void Indexing::MakeBlockRecord(uint32_t block)
{
    ObjectRecord r;
    r.objectClass = AcDbBlockTableRecord::desc();
    r.flags = kSynthetic;
    r.aux = block;
    r.owner = db.tables[db.blockTable].record;
    db.blocks[block].record = static_cast<uint32_t>(db.records.size());
    db.tables[db.blockTable].entries.push_back(db.blocks[block].record);
    db.records.push_back(r);
}

// A space the drawing lacks, empty, with its record.
uint32_t Indexing::AddSpace(const char* name)
{
    BlockInfo info;
    info.name = name;
    db.AddBlock(std::move(info));
    const uint32_t space = static_cast<uint32_t>(db.blocks.size() - 1);
    MakeBlockRecord(space);
    return space;
}

// Whether the block has a space's usual name, in the block table or on the block itself (R12
// names them $MODEL_SPACE and $PAPER_SPACE).
bool Indexing::IsNamed(uint32_t block, std::string_view usual, std::string_view r12) const
{
    const BlockInfo& info = db.blocks[block];
    std::string begin = info.begin == kNone ? std::string() : dxf::FirstTextOf(drawing, db.TagsOf(info.begin), 2);
    for (std::string_view name : {std::string_view(info.name), std::string_view(begin)}) {
        if (EqualsNoCase(name, usual) || EqualsNoCase(name, r12)) return true;
    }
    return false;
}

void Indexing::CompleteBlocksAndSpaces()
{
    std::vector<BlockInfo>& blocks = db.blocks;
    if (db.blockTable == kNone) {
        // R12 (or a drawing without block records): a made-up block table with a record per block.
        TableInfo table;
        table.name = "BLOCK_RECORD";
        ObjectRecord tableRecord;
        tableRecord.objectClass = TableClassOf("BLOCK_RECORD");
        tableRecord.flags = kSynthetic;
        tableRecord.aux = static_cast<uint32_t>(db.tables.size());
        table.record = static_cast<uint32_t>(db.records.size());
        db.records.push_back(tableRecord);
        db.blockTable = static_cast<uint32_t>(db.tables.size());
        db.tables.push_back(std::move(table));
    }
    for (uint32_t b = 0; b < blocks.size(); ++b) {
        if (blocks[b].record == kNone) MakeBlockRecord(b);
    }
    // The spaces by their usual names; failing that, by what the entity section's owners name, as
    // in files whose model space record is called "*U".
    uint32_t& modelSpace = db.modelSpace;
    uint32_t& paperSpace = db.paperSpace;
    for (uint32_t b = 0; b < blocks.size(); ++b) {
        if (modelSpace == kNone && IsNamed(b, kModelSpaceName, "$MODEL_SPACE")) modelSpace = b;
        if (paperSpace == kNone && IsNamed(b, kPaperSpaceName, "$PAPER_SPACE")) paperSpace = b;
    }
    if (modelSpace == kNone && modelSpaceByOwners != paperSpace) modelSpace = modelSpaceByOwners;
    if (paperSpace == kNone && paperSpaceByOwners != modelSpace) paperSpace = paperSpaceByOwners;
    if (modelSpace == kNone) modelSpace = AddSpace(kModelSpaceName);
    if (paperSpace == kNone) paperSpace = AddSpace(kPaperSpaceName);
    blocks[modelSpace].isModelSpace = true;
    blocks[paperSpace].isPaperSpace = true;
    // R12 files name the spaces $MODEL_SPACE and $PAPER_SPACE; the table answers to the usual names.
    blocks[modelSpace].name = kModelSpaceName;
    blocks[paperSpace].name = kPaperSpaceName;
    db.blocksByName.clear();
    for (uint32_t b = 0; b < blocks.size(); ++b) db.blocksByName[BlockNameKey(blocks[b].name)].push_back(b);
    for (uint32_t b = 0; b < blocks.size(); ++b) {
        if (StartsWithNoCase(blocks[b].name, kPaperSpaceName)) blocks[b].isPaperSpace = true;
        if (blocks[b].begin != kNone) db.records[blocks[b].begin].owner = blocks[b].record;
        if (blocks[b].end != kNone) db.records[blocks[b].end].owner = blocks[b].record;
    }
}

// ---- Blocks' entities -----------------------------------------------------------------------------

// Top-level entities join their block's list in file order; each list is allocated once.
void Indexing::JoinBlocks()
{
    std::vector<ObjectRecord>& records = db.records;
    std::vector<BlockInfo>& blocks = db.blocks;
    auto joins = [&](const ObjectRecord& r) { return r.is(kIsEntity) && !r.is(kSubEntity) && !blockMarks[r.object]; };
    auto blockOf = [&](uint32_t block) {
        if (block == kToPaperSpace) block = db.paperSpace;
        else if (block == kToModelSpace || block == kNone) block = db.modelSpace;
        if (block >= blocks.size()) block = db.modelSpace;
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

}  // namespace

void DatabaseImpl::Index(size_t askedRuns)
{
    Indexing indexing(*this);
    records.reserve(drawing.objects.size());
    indexing.ReadFactsSideBySide(askedRuns);
    indexing.TakeRecords();
    indexing.NumberHandles();
    indexing.CompleteBlocksAndSpaces();
    indexing.JoinBlocks();
}

}  // namespace arx
