// The inside of a database: the DXF drawing it was read from, and one record per database object
// (table records, entities, block begin and end, objects of the OBJECTS section) with its handle,
// its run-time class, its owner and its open state. Objects are views over the records' tags.
#pragma once

#include "dxf/DxfModel.h"

#include <dbmain.h>

#include <span>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace arx {

constexpr uint32_t kNone = 0xFFFFFFFFu;

enum RecordFlag : uint8_t {
    kIsEntity = 1,
    kErased = 2,
    kSubEntity = 4,       // a vertex, attribute or sequence end that belongs to the record before it
    kHandleInFile = 8,    // the object's handle group in the file holds record.handle
    kSynthetic = 16,      // made by the loader (block records of an R12 drawing); never written
    kHasSubEntities = 32, // sub-entities follow it: an entity without them is answered without a walk
};

struct ObjectRecord {
    uint64_t handle = 0;
    AcRxClass* objectClass = nullptr;
    uint32_t object = kNone;    // index into drawing.objects
    uint32_t owner = kNone;     // block record of a top-level entity, owner entity of a sub-entity,
                                // table of a table record
    uint32_t sequence = kNone;  // position in the entity sequence
    uint32_t aux = kNone;       // block index of a block table record, table index of a table
    uint16_t readers = 0;       // opens for read held: wraps at 65,536, no lock (see dbmain.h)
    bool writer = false;
    uint8_t flags = 0;

    bool is(RecordFlag flag) const { return (flags & flag) != 0; }
};

struct BlockInfo {
    uint32_t record = kNone;       // the block table record
    uint32_t begin = kNone;        // BLOCK
    uint32_t end = kNone;          // ENDBLK
    std::string name;              // UTF-8
    std::vector<uint32_t> entities;  // top-level entity records in file order
    bool isModelSpace = false;
    bool isPaperSpace = false;
};

struct TableInfo {
    uint32_t record = kNone;        // the TABLE object
    std::string name;               // "LAYER", "BLOCK_RECORD", ...
    std::vector<uint32_t> entries;  // record indices in file order
};

struct DatabaseImpl {
    DatabaseImpl();
    ~DatabaseImpl();

    AcDbDatabase* owner = nullptr;
    int64_t serial = 0;  // first word of the entity names of this database
    dxf::Drawing drawing;
    std::basic_string<ACHAR> fileName;

    std::vector<ObjectRecord> records;
    std::vector<uint32_t> entitySequence;  // entity records in file order, sub-entities after owners
    std::vector<BlockInfo> blocks;
    // Block indices by name (its BlockNameKey), in the order of blocks: a drawing of many blocks
    // looks a block up by name once per reference, which a walk over all blocks would make quadratic.
    std::unordered_map<std::string, std::vector<uint32_t>> blocksByName;
    std::vector<TableInfo> tables;
    uint32_t blockTable = kNone;   // index into tables
    uint32_t layerTable = kNone;
    uint32_t modelSpace = kNone;   // index into blocks
    uint32_t paperSpace = kNone;
    uint32_t entitiesEnd = kNone;  // object index of the ENDSEC that closes ENTITIES
    uint64_t nextHandle = 1;        // 0: none is left above the largest in use (see TakeHandle)
    uint64_t handleGapCursor = 0;   // the last handle looked at for a gap
    size_t sortedHandleCount = 0;   // handleIndex's first entries, in order, while fresh ones are added
    uint64_t changeCount = 0;  // moves on at every close of an object opened for write

    // The records by handle. Most drawings number their handles from 1 to about their count: then
    // a table from handle to record (kNone where no record has it), looked up in constant time;
    // otherwise the handles in ascending order. Handles given after loading go to the map.
    std::vector<uint32_t> handleTable;
    std::vector<std::pair<uint64_t, uint32_t>> handleIndex;
    std::unordered_map<uint64_t, uint32_t> addedHandles;

    Acad::ErrorStatus Load(const std::string& utf8Path);
    // A database of the drawing last saved to that file, released since and unchanged in memory
    // and on disk (same file, size and time): its tags are what reading the file would give, so it
    // is indexed afresh from them instead of parsing the file again. Null when there is none; the
    // drawings kept are then dropped, as the caller reads another file.
    static std::unique_ptr<DatabaseImpl> FromSavedFile(const std::string& utf8Path);
    // After a save: whether reading the file just written gives this drawing's tags again, as
    // they are (nothing erased, added or moved, no DWG behind it, no handle given since loading).
    bool ReadsBackAsSaved() const;
    // The file a save wrote while ReadsBackAsSaved held, and the change count then: a database
    // released unchanged since keeps its drawing for FromSavedFile.
    bool saved = false;
    dxf::FileIdentity savedFile;
    uint64_t savedAtChange = 0;
    // The saved file held open (-1: none), so that its inode cannot be taken by another file while
    // its identity is what a later read is matched against.
    int savedFileHeld = -1;
    void HoldSavedFile(const std::string& utf8Path);
    void BuildEmpty();
    // Records, blocks, tables and handles of the drawing just read (DatabaseIndex.cpp). A large
    // drawing's objects are first read side by side, `runs` pieces (0: by its size; 1: record by
    // record in one pass).
    void Index(size_t runs = 0);
    uint32_t FindHandle(uint64_t handle) const;  // record index, or kNone
    // The block table record of the block of that name (case-blind), or null.
    AcDbObjectId BlockRecordNamed(const std::string& utf8Name);
    void AddBlock(BlockInfo block);
    // The blocks of that name (case-blind), in order; null when there is none.
    const std::vector<uint32_t>* BlocksNamed(std::string_view utf8Name) const;
    uint32_t BlockNamed(std::string_view utf8Name) const;  // index into blocks, or kNone
    // The vertices, attributes and sequence end that follow an entity, in order.
    std::vector<uint32_t> SubEntitiesOf(uint32_t record) const;

    AcDbObjectId IdOf(uint32_t record) { return AcDbObjectId(this, record); }
    std::span<const dxf::Tag> TagsOf(uint32_t record) const;
    std::vector<dxf::Tag>& EditTags(uint32_t record);
    std::string TypeName(uint32_t record) const;

    // Opening and closing by the host's rules.
    Acad::ErrorStatus Open(AcDbObject*& object, uint32_t record, AcDb::OpenMode mode, bool openErased);
    void Release(uint32_t record, AcDb::OpenMode mode);

    // Moves a new entity into a block: its groups become tags of the drawing, it gets a handle and
    // stays open for write as the given object. Returns its record, or kNone.
    uint32_t AppendEntity(uint32_t block, AcDbEntity& entity);
    bool handlesTaken = false;  // new objects were given handles: $HANDSEED moves on save
    uint64_t TakeHandle();

    static DatabaseImpl* FromSerial(int64_t serial);
    static DatabaseImpl* Latest();
};

// The run-time class of an object from its DXF type and, where the type has several classes
// (POLYLINE, VERTEX, DIMENSION, INSERT), from its flags. Types the tree does not model get a class
// of their own under AcDbEntity (in BLOCKS and ENTITIES) or AcDbObject.
AcRxClass* ClassOfObject(const std::string& typeName, dxf::SectionKind section, const dxf::Drawing& drawing,
                         std::span<const dxf::Tag> tags);
// The same class where the tree models the type, without a lock: null where ClassOfObject would
// make a class of its own (those are made in a table that only one thread may fill).
AcRxClass* ModelledClassOf(const std::string& typeName, dxf::SectionKind section, const dxf::Drawing& drawing,
                           std::span<const dxf::Tag> tags);
AcRxClass* TableClassOf(const std::string& tableName);

AcRxObject* CreateObjectOf(AcRxClass* objectClass);

// Releases the drawings kept for FromSavedFile (at the end of a command, so that none outlives the
// job that saved it).
void DropSavedDrawings();

// The reason of the last failed read, printed after the next text on the command line (Editor.cpp).
void NoteReadFailure(const std::string& reason);
void DropReadFailureNote();

// The key blocksByName files a name under, for EqualsNoCase's comparison: ASCII letters in upper
// case.
std::string BlockNameKey(std::string_view name);

// Text conversions between the API's ACHAR texts and the drawing's UTF-8.
std::basic_string<ACHAR> ToAchar(const std::string& utf8);
std::string FromAchar(const ACHAR* text);
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace arx
