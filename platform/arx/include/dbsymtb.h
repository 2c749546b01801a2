// Symbol tables (blocks, layers and the rest), their records and iterators.
#pragma once

#include "dbmain.h"

#include <string>

// Leads from a database to its named records and on to the entities in a block.
// AcDbDatabase::getSymbolTable opens the block or layer table; getAt then finds one record by
// name, or newIterator walks them all. A block's record has an iterator of its own over its
// entities, and appendAcDbEntity brings new ones in. Iterators give either an identifier, which
// opens nothing, or an open object, which the caller must close().
class AcDbSymbolTableRecord;
class AcDbBlockTableRecord;
class AcDbLayerTableRecord;

// Walks a table by position, from 0 up to m_count. The two derived iterators add only a getRecord
// with a typed pointer.
class AcDbSymbolTableIterator {
public:
    // Virtual because newIterator can hand out a base pointer, through which a derived iterator
    // may be deleted.
    virtual ~AcDbSymbolTableIterator() = default;
    void start(bool atBeginning = true, bool skipDeleted = true);
    bool done() const { return m_position >= m_count; }
    void step(bool forward = true, bool skipDeleted = true);
    // Enough for comparing or collecting records, since nothing is opened and nothing has to be
    // closed.
    Acad::ErrorStatus getRecordId(AcDbObjectId& id) const;
    Acad::ErrorStatus getRecord(AcDbSymbolTableRecord*& record, AcDb::OpenMode mode, bool openErased = false) const;

    // The stand-in builds iterators over a table's records in file order.
    AcDbSymbolTableIterator(arx::DatabaseImpl* database, uint32_t tableIndex, bool skipDeleted);

protected:
    void skipErased();
    arx::DatabaseImpl* m_database;
    uint32_t m_table;
    size_t m_position = 0;
    // The end that done() tests against: a number kept in the iterator, not asked of the table at
    // each step.
    size_t m_count = 0;
    bool m_skipDeleted = true;
};

class AcDbBlockTableIterator : public AcDbSymbolTableIterator {
public:
    using AcDbSymbolTableIterator::AcDbSymbolTableIterator;
    using AcDbSymbolTableIterator::getRecord;
    // Declaring this overload would hide the base's getRecord, so the using line above brings that
    // one back; the type of the pointer passed picks between them.
    Acad::ErrorStatus getRecord(AcDbBlockTableRecord*& record, AcDb::OpenMode mode, bool openErased = false) const;
};

class AcDbLayerTableIterator : public AcDbSymbolTableIterator {
public:
    using AcDbSymbolTableIterator::AcDbSymbolTableIterator;
    using AcDbSymbolTableIterator::getRecord;
    Acad::ErrorStatus getRecord(AcDbLayerTableRecord*& record, AcDb::OpenMode mode, bool openErased = false) const;
};

// Holds what the block and layer tables share. Look-ups here give identifiers, and the derived
// tables add overloads that open the record at once.
class AcDbSymbolTable : public AcDbObject {
public:
    ACRX_DECLARE_MEMBERS(AcDbSymbolTable)
    AcDbSymbolTable() = default;
    // Names compare without case, as the host's table look-ups do.
    Acad::ErrorStatus getAt(const ACHAR* name, AcDbObjectId& id, bool getErased = false) const;
    bool has(const ACHAR* name) const;
    // The iterator comes back through the reference, and the caller deletes it.
    Acad::ErrorStatus newIterator(AcDbSymbolTableIterator*& iterator, bool atBeginning = true,
                                  bool skipDeleted = true) const;

protected:
    uint32_t tableIndex() const;
};

class AcDbBlockTable : public AcDbSymbolTable {
public:
    ACRX_DECLARE_MEMBERS(AcDbBlockTable)
    AcDbBlockTable() = default;
    using AcDbSymbolTable::getAt;
    // Looks up and opens in one call. Use the record only when the status is eOk, and close() it
    // afterwards.
    Acad::ErrorStatus getAt(const ACHAR* name, AcDbBlockTableRecord*& record, AcDb::OpenMode mode,
                            bool openErased = false) const;
    using AcDbSymbolTable::newIterator;
    Acad::ErrorStatus newIterator(AcDbBlockTableIterator*& iterator, bool atBeginning = true,
                                  bool skipDeleted = true) const;
};

class AcDbLayerTable : public AcDbSymbolTable {
public:
    ACRX_DECLARE_MEMBERS(AcDbLayerTable)
    AcDbLayerTable() = default;
    using AcDbSymbolTable::getAt;
    Acad::ErrorStatus getAt(const ACHAR* name, AcDbLayerTableRecord*& record, AcDb::OpenMode mode,
                            bool openErased = false) const;
    using AcDbSymbolTable::newIterator;
    Acad::ErrorStatus newIterator(AcDbLayerTableIterator*& iterator, bool atBeginning = true,
                                  bool skipDeleted = true) const;
};

class AcDbSymbolTableRecord : public AcDbObject {
public:
    ACRX_DECLARE_MEMBERS(AcDbSymbolTableRecord)
    AcDbSymbolTableRecord() = default;
    Acad::ErrorStatus getName(std::basic_string<ACHAR>& name) const;
    std::basic_string<ACHAR> name() const;
};

// Not related to the table iterators. It stores no count, only the block and a position, so the
// end has to be found from the block itself.
class AcDbBlockTableRecordIterator {
public:
    AcDbBlockTableRecordIterator(arx::DatabaseImpl* database, uint32_t block, bool skipDeleted);
    void start(bool atBeginning = true, bool skipDeleted = true);
    bool done() const;
    void step(bool forward = true, bool skipDeleted = true);
    Acad::ErrorStatus getEntityId(AcDbObjectId& id) const;
    // Opens the entity in the given mode; the caller closes it, whereas getEntityId leaves it
    // closed.
    Acad::ErrorStatus getEntity(AcDbEntity*& entity, AcDb::OpenMode mode, bool openErased = false) const;

private:
    void skipErased();
    arx::DatabaseImpl* m_database;
    uint32_t m_block;
    size_t m_position = 0;
    bool m_skipDeleted = true;
};

class AcDbBlockTableRecord : public AcDbSymbolTableRecord {
public:
    ACRX_DECLARE_MEMBERS(AcDbBlockTableRecord)
    AcDbBlockTableRecord() = default;
    Acad::ErrorStatus newIterator(AcDbBlockTableRecordIterator*& iterator, bool atBeginning = true,
                                  bool skipDeleted = true) const;
    // Adds a new entity at the end of the block; the entity is then in the database, still open
    // for write, and the caller closes it.
    Acad::ErrorStatus appendAcDbEntity(AcDbObjectId& id, AcDbEntity* entity);
    // For callers that do not need the identifier at once; the entity's objectId() gives it later.
    Acad::ErrorStatus appendAcDbEntity(AcDbEntity* entity);
    // Tells model and paper space from ordinary block definitions.
    bool isLayout() const;
    // The base point, which a reference's insertion point places.
    AcGePoint3d origin() const;

private:
    uint32_t blockIndex() const;
};

class AcDbLayerTableRecord : public AcDbSymbolTableRecord {
public:
    ACRX_DECLARE_MEMBERS(AcDbLayerTableRecord)
    AcDbLayerTableRecord() = default;
    // The colour group also carries the on/off state in its sign: a layer of colour 3 holds 3 when
    // on and -3 when off, so the sign is no part of the colour.
    AcCmColor color() const;
    // Changes the colour and keeps the layer's on/off state (the sign of its colour group).
    Acad::ErrorStatus setColor(const AcCmColor& color);
    bool isOff() const;
    // Shares the colour group with setColor, so each of the two must keep the other's part of the
    // value.
    Acad::ErrorStatus setIsOff(bool off);
};

