// Symbol tables and block table records: look-ups by name, iterators, and appending entities.
#include "DatabaseImpl.h"
#include "PendingObject.h"

#include <dbents.h>
#include <dbsymtb.h>

#include <cstdlib>

using arx::DatabaseImpl;
using arx::kNone;

namespace {

// Finds the entries of symbol tables by name, walks tables and blocks with iterators, reads and
// sets layer colours, and appends new entities to blocks. The aux value of a record links it to
// the parsed data: for a table it is the index into tables, for a block record the index into
// blocks. Look-ups and iterators yield identifiers, and records are opened from those, so each
// opened record follows the lock rules of DatabaseImpl::Open and has to be closed by the caller.
// The iterators themselves hold a database pointer and a position, but no lock.
std::string EntryName(const DatabaseImpl& db, uint32_t record)
{
    const arx::ObjectRecord& r = db.records[record];
    // The name of a block record comes from the block it stands for; other entries carry theirs in
    // the first group 2, and one without that group has an empty name.
    if (r.objectClass == AcDbBlockTableRecord::desc() && r.aux != kNone) return db.blocks[r.aux].name;
    for (const dxf::Tag& tag : db.TagsOf(record)) {
        if (tag.code == 2) return dxf::TextValue(db.drawing, tag);
    }
    return {};
}

// Opens the record a table's entry of that name is, as the caller's record class.
template <class Record>
Acad::ErrorStatus OpenEntry(const AcDbSymbolTable& table, const ACHAR* name, Record*& record, AcDb::OpenMode mode,
                            bool openErased)
{
    record = nullptr;
    AcDbObjectId id;
    // Called through the base class, so this is the look-up that yields an identifier and not the
    // derived getAt that opens the record.
    if (Acad::ErrorStatus es = table.getAt(name, id, openErased); es != Acad::eOk) return es;
    return acdbOpenObject(record, id, mode, openErased);
}

// An iterator of the table's own kind over its entries in file order.
template <class Iterator>
Acad::ErrorStatus MakeIterator(arx::DatabaseImpl* database, uint32_t table, Iterator*& iterator, bool atBeginning,
                               bool skipDeleted)
{
    iterator = nullptr;
    // A table object outside a database has no table index, so it ends here with a null iterator.
    if (!database || table == kNone) return Acad::eInvalidInput;
    // The iterator belongs to the caller, who deletes it; the database must outlive it.
    iterator = new Iterator(database, table, skipDeleted);
    iterator->start(atBeginning, skipDeleted);
    return Acad::eOk;
}

// The record under an iterator, as the caller's record class.
template <class Record>
Acad::ErrorStatus OpenCurrent(const AcDbSymbolTableIterator& iterator, Record*& record, AcDb::OpenMode mode,
                              bool openErased)
{
    record = nullptr;
    AcDbObjectId id;
    if (Acad::ErrorStatus es = iterator.getRecordId(id); es != Acad::eOk) return es;
    return acdbOpenObject(record, id, mode, openErased);
}

}  // namespace

// ---- Iterators ----------------------------------------------------------------------------------------

AcDbSymbolTableIterator::AcDbSymbolTableIterator(arx::DatabaseImpl* database, uint32_t tableIndex, bool skipDeleted)
    : m_database(database), m_table(tableIndex), m_skipDeleted(skipDeleted)
{
    // The count is taken once and bounds the whole walk, so entries added to the table later are
    // not reached.
    m_count = database && tableIndex < database->tables.size() ? database->tables[tableIndex].entries.size() : 0;
    skipErased();
}

// Moves forward to the next entry that is not erased and stops at m_count when there is none. With
// m_skipDeleted off the position stays as it is.
void AcDbSymbolTableIterator::skipErased()
{
    if (!m_skipDeleted) return;
    const auto& entries = m_database->tables[m_table].entries;
    while (m_position < m_count && m_database->records[entries[m_position]].is(arx::kErased)) ++m_position;
}

void AcDbSymbolTableIterator::start(bool atBeginning, bool skipDeleted)
{
    m_skipDeleted = skipDeleted;
    m_position = atBeginning || m_count == 0 ? 0 : m_count - 1;
    skipErased();
}

void AcDbSymbolTableIterator::step(bool forward, bool skipDeleted)
{
    m_skipDeleted = skipDeleted;
    // At the end a step in either direction does nothing; start begins the walk again.
    if (done()) return;
    if (forward) {
        ++m_position;
        skipErased();
    } else {
        // There is no position before 0, so stepping back from the first entry goes to m_count,
        // the position that ends the walk.
        m_position = m_position == 0 ? m_count : m_position - 1;
    }
}

Acad::ErrorStatus AcDbSymbolTableIterator::getRecordId(AcDbObjectId& id) const
{
    if (done()) return Acad::eInvalidOpenState;
    id = AcDbObjectId(m_database, m_database->tables[m_table].entries[m_position]);
    return Acad::eOk;
}

// The three getRecord functions differ in the record class they return; OpenCurrent does the work
// for all of them and reports eInvalidOpenState past the end.
Acad::ErrorStatus AcDbSymbolTableIterator::getRecord(AcDbSymbolTableRecord*& record, AcDb::OpenMode mode,
                                                     bool openErased) const
{
    return OpenCurrent(*this, record, mode, openErased);
}

Acad::ErrorStatus AcDbBlockTableIterator::getRecord(AcDbBlockTableRecord*& record, AcDb::OpenMode mode,
                                                    bool openErased) const
{
    return OpenCurrent(*this, record, mode, openErased);
}

Acad::ErrorStatus AcDbLayerTableIterator::getRecord(AcDbLayerTableRecord*& record, AcDb::OpenMode mode,
                                                    bool openErased) const
{
    return OpenCurrent(*this, record, mode, openErased);
}

// ---- Tables ----------------------------------------------------------------------------------------------

uint32_t AcDbSymbolTable::tableIndex() const
{
    // An object outside a database gives kNone, which the callers test before they use the index.
    return impl() ? impl()->records[record()].aux : kNone;
}

// Sets id to null first, so it holds a value on eOk alone. The block table is searched through the
// index of names, the other tables entry by entry in file order, comparing without case.
Acad::ErrorStatus AcDbSymbolTable::getAt(const ACHAR* name, AcDbObjectId& id, bool getErased) const
{
    id = AcDbObjectId::kNull;
    if (!name || !impl() || tableIndex() == kNone) return Acad::eInvalidInput;
    const std::string wanted = arx::FromAchar(name);
    if (tableIndex() == impl()->blockTable) {
        // Through the index of block names: every reference looks its block up here. Only block
        // records answer (a damaged table may hold other records too).
        if (const std::vector<uint32_t>* named = impl()->BlocksNamed(wanted)) {
            // Several blocks can share a name. The loop passes over those without a record or with
            // a record owned by something other than this table, and takes the first that is left.
            for (uint32_t b : *named) {
                const uint32_t entry = impl()->blocks[b].record;
                if (entry == kNone || impl()->records[entry].owner != impl()->tables[tableIndex()].record) continue;
                // Passed over rather than reported, so an erased block does not hide a live one of
                // the same name further on.
                if (!getErased && impl()->records[entry].is(arx::kErased)) continue;
                id = AcDbObjectId(impl(), entry);
                return Acad::eOk;
            }
        }
        return Acad::eKeyNotFound;
    }
    for (uint32_t entry : impl()->tables[tableIndex()].entries) {
        // Tested before the name is read, so an erased layer does not stand in the way of a later
        // one with its name.
        if (!getErased && impl()->records[entry].is(arx::kErased)) continue;
        if (arx::EqualsNoCase(EntryName(*impl(), entry), wanted)) {
            id = AcDbObjectId(impl(), entry);
            return Acad::eOk;
        }
    }
    return Acad::eKeyNotFound;
}

// Every error counts as not found, a null name included.
bool AcDbSymbolTable::has(const ACHAR* name) const
{
    AcDbObjectId id;
    return getAt(name, id) == Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTable::newIterator(AcDbSymbolTableIterator*& iterator, bool atBeginning,
                                               bool skipDeleted) const
{
    return MakeIterator(impl(), tableIndex(), iterator, atBeginning, skipDeleted);
}

Acad::ErrorStatus AcDbBlockTable::getAt(const ACHAR* name, AcDbBlockTableRecord*& record, AcDb::OpenMode mode,
                                        bool openErased) const
{
    return OpenEntry(*this, name, record, mode, openErased);
}

Acad::ErrorStatus AcDbBlockTable::newIterator(AcDbBlockTableIterator*& iterator, bool atBeginning,
                                              bool skipDeleted) const
{
    return MakeIterator(impl(), tableIndex(), iterator, atBeginning, skipDeleted);
}

Acad::ErrorStatus AcDbLayerTable::getAt(const ACHAR* name, AcDbLayerTableRecord*& record, AcDb::OpenMode mode,
                                        bool openErased) const
{
    return OpenEntry(*this, name, record, mode, openErased);
}

Acad::ErrorStatus AcDbLayerTable::newIterator(AcDbLayerTableIterator*& iterator, bool atBeginning,
                                              bool skipDeleted) const
{
    return MakeIterator(impl(), tableIndex(), iterator, atBeginning, skipDeleted);
}

// ---- Records ---------------------------------------------------------------------------------------------

Acad::ErrorStatus AcDbSymbolTableRecord::getName(std::basic_string<ACHAR>& name) const
{
    // A record outside a database has no stored name; the caller's text is left untouched.
    if (!impl()) return Acad::eInvalidInput;
    name = arx::ToAchar(EntryName(*impl(), record()));
    return Acad::eOk;
}

// Drops the status, so an empty text can mean a failure as well as an entry without a name.
std::basic_string<ACHAR> AcDbSymbolTableRecord::name() const
{
    std::basic_string<ACHAR> text;
    getName(text);
    return text;
}

AcCmColor AcDbLayerTableRecord::color() const
{
    AcCmColor colour;
    // The colour used when the layer has no group 62; getInt leaves it unchanged in that case.
    int64_t value = 7;
    getInt(62, value, "AcDbLayerTableRecord");
    // The sign of group 62 tells whether the layer is off and is not part of the colour: -5 is
    // colour 5 on a layer that is off.
    colour.setColorIndex(static_cast<Adesk::UInt16>(value < 0 ? -value : value));
    return colour;
}

// A layer without group 62 keeps the positive default and so counts as on.
bool AcDbLayerTableRecord::isOff() const
{
    int64_t value = 7;
    getInt(62, value, "AcDbLayerTableRecord");
    return value < 0;
}

Acad::ErrorStatus AcDbLayerTableRecord::setColor(const AcCmColor& colour)
{
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    int index = colour.colorIndex();
    // A layer needs a colour of its own, so 0 (by block) and 256 (by layer) are refused along with
    // anything outside 1 to 255.
    if (index < 1 || index > 255) return Acad::eInvalidInput;
    // A layer that is off keeps the negative sign of its colour group.
    Acad::ErrorStatus es = setInt(62, isOff() ? -index : index, "AcDbLayerTableRecord");
    // Groups 420 and 430 hold a true colour and a colour name; left in place they would still
    // describe the old colour next to the new index.
    removeGroup(420, "AcDbLayerTableRecord");
    removeGroup(430, "AcDbLayerTableRecord");
    return es;
}

Acad::ErrorStatus AcDbLayerTableRecord::setIsOff(bool off)
{
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    // Read without its sign, so repeating a call does not flip the state: switching off turns both
    // 5 and -5 into -5, and switching on turns both into 5.
    int index = color().colorIndex();
    return setInt(62, off ? -index : index, "AcDbLayerTableRecord");
}

uint32_t AcDbBlockTableRecord::blockIndex() const
{
    return impl() ? impl()->records[record()].aux : kNone;
}

// Layouts are the blocks marked as model space or paper space; a record without a block is none.
bool AcDbBlockTableRecord::isLayout() const
{
    uint32_t b = blockIndex();
    return b != kNone && (impl()->blocks[b].isModelSpace || impl()->blocks[b].isPaperSpace);
}

AcGePoint3d AcDbBlockTableRecord::origin() const
{
    AcGePoint3d base;
    const uint32_t b = blockIndex();
    // Without a block or its opening entity the base point is the origin.
    if (b == kNone || impl()->blocks[b].begin == kNone) return base;
    // The BLOCK entity that opens the block holds it.
    for (const dxf::Tag& tag : impl()->TagsOf(impl()->blocks[b].begin)) {
        if (tag.code == 10) base.x = dxf::RealValue(impl()->drawing, tag);
        else if (tag.code == 20) base.y = dxf::RealValue(impl()->drawing, tag);
        else if (tag.code == 30) base.z = dxf::RealValue(impl()->drawing, tag);
    }
    return base;
}

Acad::ErrorStatus AcDbBlockTableRecord::newIterator(AcDbBlockTableRecordIterator*& iterator, bool atBeginning,
                                                    bool skipDeleted) const
{
    iterator = nullptr;
    if (blockIndex() == kNone) return Acad::eInvalidInput;
    // The constructor does not pass over erased entities; the start call that follows does, so the
    // two belong together. The caller deletes the iterator.
    iterator = new AcDbBlockTableRecordIterator(impl(), blockIndex(), skipDeleted);
    iterator->start(atBeginning, skipDeleted);
    return Acad::eOk;
}

// For callers that do not need the new identifier.
Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbEntity* entity)
{
    AcDbObjectId id;
    return appendAcDbEntity(id, entity);
}

Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbObjectId& id, AcDbEntity* entity)
{
    id = AcDbObjectId::kNull;
    if (!entity) return Acad::eNullObjectPointer;
    // An entity that already has a record is refused, since appending works from the pending
    // groups of a new object.
    if (!entity->isNewObject()) return Acad::eAlreadyInDb;
    // The block record itself must be open for write, because the append changes its block.
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    if (blockIndex() == kNone) return Acad::eInvalidInput;
    uint32_t made = impl()->AppendEntity(blockIndex(), *entity);
    // AppendEntity answers kNone when it made no record; id is still null then.
    if (made == kNone) return Acad::eNotApplicable;
    id = AcDbObjectId(impl(), made);
    return Acad::eOk;
}

AcDbBlockTableRecordIterator::AcDbBlockTableRecordIterator(arx::DatabaseImpl* database, uint32_t block,
                                                           bool skipDeleted)
    : m_database(database), m_block(block), m_skipDeleted(skipDeleted)
{
}

bool AcDbBlockTableRecordIterator::done() const
{
    // Compared with the current size, so entities appended during a walk are reached too, unlike
    // in the table iterator.
    return m_position >= m_database->blocks[m_block].entities.size();
}

void AcDbBlockTableRecordIterator::skipErased()
{
    if (!m_skipDeleted) return;
    const auto& entities = m_database->blocks[m_block].entities;
    while (m_position < entities.size() && m_database->records[entities[m_position]].is(arx::kErased)) ++m_position;
}

void AcDbBlockTableRecordIterator::start(bool atBeginning, bool skipDeleted)
{
    m_skipDeleted = skipDeleted;
    size_t count = m_database->blocks[m_block].entities.size();
    // An empty block gives position 0, which is already the end; count - 1 would wrap around
    // there.
    m_position = atBeginning || count == 0 ? 0 : count - 1;
    skipErased();
}

void AcDbBlockTableRecordIterator::step(bool forward, bool skipDeleted)
{
    m_skipDeleted = skipDeleted;
    if (done()) return;
    if (forward) {
        ++m_position;
        skipErased();
    } else {
        // Stepping back from the first entity goes to the size of the list, where done is true.
        m_position = m_position == 0 ? m_database->blocks[m_block].entities.size() : m_position - 1;
    }
}

Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntityId(AcDbObjectId& id) const
{
    if (done()) return Acad::eInvalidOpenState;
    id = AcDbObjectId(m_database, m_database->blocks[m_block].entities[m_position]);
    return Acad::eOk;
}

// Opens through acdbOpenAcDbEntity, so a failure leaves entity null and the position unchanged. A
// walk that includes erased entities gets eWasErased for them unless openErased is set, and can go
// on with step.
Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntity(AcDbEntity*& entity, AcDb::OpenMode mode,
                                                          bool openErased) const
{
    entity = nullptr;
    AcDbObjectId id;
    if (Acad::ErrorStatus es = getEntityId(id); es != Acad::eOk) return es;
    return acdbOpenAcDbEntity(entity, id, mode, openErased);
}
