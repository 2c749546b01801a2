// The walk through a drawing's model space, or another block: open the block table, open the
// block, iterate over its entities, and give their ids or each entity opened. Only the drawing
// database's API and nothing of the test framework, so that the benchmarks walk the same way.
#pragma once

#include <dbmain.h>
#include <dbsymtb.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace fixtures {

inline const ACHAR* const kModelSpace = ACRX_T("*Model_Space");

// The entities of an open block, in the order it holds them.
inline std::vector<AcDbObjectId> EntityIdsOf(const AcDbBlockTableRecord& block)
{
    std::vector<AcDbObjectId> ids;
    AcDbBlockTableRecordIterator* raw = nullptr;
    if (block.newIterator(raw) != Acad::eOk || !raw) return ids;
    std::unique_ptr<AcDbBlockTableRecordIterator> it(raw);
    for (; !it->done(); it->step()) {
        AcDbObjectId id;
        if (it->getEntityId(id) == Acad::eOk) ids.push_back(id);
    }
    return ids;
}

// The block of that name (model space unless told), opened for read through the block table; null
// when the table or the block cannot be opened, with the status in why. The caller closes it.
inline AcDbBlockTableRecord* OpenBlock(AcDbDatabase& db, const ACHAR* blockName, Acad::ErrorStatus& why)
{
    AcDbBlockTable* table = nullptr;
    why = db.getSymbolTable(table, AcDb::kForRead);
    if (why != Acad::eOk) return nullptr;
    AcDbBlockTableRecord* block = nullptr;
    why = table->getAt(blockName, block, AcDb::kForRead);
    table->close();
    return why == Acad::eOk ? block : nullptr;
}

// The entities of the block of that name (model space unless told), in order; empty when it cannot
// be opened, and then why, where given, holds the status.
inline std::vector<AcDbObjectId> BlockEntityIds(AcDbDatabase& db, const ACHAR* blockName = kModelSpace,
                                                Acad::ErrorStatus* why = nullptr)
{
    Acad::ErrorStatus status = Acad::eOk;
    AcDbBlockTableRecord* block = OpenBlock(db, blockName, status);
    if (why) *why = status;
    if (!block) return {};
    std::vector<AcDbObjectId> ids = EntityIdsOf(*block);
    block->close();
    return ids;
}

inline std::vector<uint64_t> HandleValues(const std::vector<AcDbObjectId>& ids)
{
    std::vector<uint64_t> handles;
    handles.reserve(ids.size());
    for (const AcDbObjectId& id : ids) handles.push_back(id.handle().value());
    return handles;
}

// Opens every entity of the block (model space unless told) in turn, in the mode, hands it to
// visit and closes it again; an entity that cannot be opened is passed over. The walk goes on
// past entities that visit erases. The status of opening the block (eOk once walked).
template <class Visit>
Acad::ErrorStatus ForEachEntity(AcDbDatabase& db, AcDb::OpenMode mode, Visit&& visit,
                                const ACHAR* blockName = kModelSpace)
{
    Acad::ErrorStatus status = Acad::eOk;
    AcDbBlockTableRecord* block = OpenBlock(db, blockName, status);
    if (!block) return status;
    AcDbBlockTableRecordIterator* raw = nullptr;
    status = block->newIterator(raw);
    block->close();
    if (status != Acad::eOk) return status;
    if (!raw) return Acad::eNullObjectPointer;
    std::unique_ptr<AcDbBlockTableRecordIterator> it(raw);
    for (; !it->done(); it->step()) {
        AcDbEntity* entity = nullptr;
        if (it->getEntity(entity, mode) != Acad::eOk) continue;
        visit(entity);
        entity->close();
    }
    return Acad::eOk;
}

}  // namespace fixtures
