#include "engine/DrawingComparison.h"

#include "module/ArxGuards.h"
#include "engine/EntityComparison.h"
#include "engine/GeometricPairing.h"
#include "resultfile/ResultFile.h"
#include "settings/SettingsStore.h"

#include <dbdim.h>
#include <dbents.h>
#include <dbsymtb.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace {

// The handles of the old drawing's entities, gathered in the first walk and only looked up in the
// second: a list sorted once costs a fraction of a hashed set's memory and time.
class SeenHandles {
public:
    void reserve(size_t count) { m_handles.reserve(count); }
    void add(uint64_t handle) { m_handles.push_back(handle); }
    void seal()
    {
        // The model space usually gives its entities in handle order already.
        if (!std::is_sorted(m_handles.begin(), m_handles.end())) std::sort(m_handles.begin(), m_handles.end());
    }
    bool holds(uint64_t handle) const { return std::binary_search(m_handles.begin(), m_handles.end(), handle); }

private:
    std::vector<uint64_t> m_handles;
};

struct DifferenceCounters {
    int diff = 0;
    int deleted = 0;
    int added = 0;
};

// Whether every write of the result file took, and why the first that did not failed: the pass
// goes on after it, and what comes later must not change the reason the caller is given.
class WriteOutcome {
public:
    void note(bool written)
    {
        if (written || !m_written) return;
        m_written = false;
        m_error = GetLastError();
    }
    // The pass's answer, with the first failure's reason as the last error.
    bool answer()
    {
        if (!m_written) SetLastError(m_error);
        return m_written;
    }

private:
    bool m_written = true;
    DWORD m_error = ERROR_SUCCESS;
};

bool IsEnabled(const EnabledTypeSet& enabledTypes, int32_t typeCode)
{
    return enabledTypes.empty() || enabledTypes.count(typeCode) != 0;
}

bool WriteEntry(const TCHAR* section, int index, const AcDbHandle& handle, int32_t typeCode,
                const TCHAR* resultFilePath)
{
    ACHAR handleText[17];
    handle.getIntoAsciiBuffer(handleText, 17);
    return WriteResultEntry(section, index, handleText, EntityTypeName(typeCode), resultFilePath);
}

bool WritePair(uint64_t oldHandle, uint64_t newHandle, const TCHAR* resultFilePath)
{
    ACHAR oldText[17], newText[17];
    AcDbHandle(oldHandle).getIntoAsciiBuffer(oldText, 17);
    AcDbHandle(newHandle).getIntoAsciiBuffer(newText, 17);
    return WriteResultPair(oldText, newText, resultFilePath);
}

// An iterator over a database's model space, or null when its block table or model space
// cannot be opened.
std::unique_ptr<AcDbBlockTableRecordIterator> ModelSpaceIterator(AcDbDatabase* database)
{
    OpenObject<AcDbBlockTable> table;
    if (database->getSymbolTable(table.out(), AcDb::kForRead) != Acad::eOk) return nullptr;
    OpenObject<AcDbBlockTableRecord> modelSpace;
    if (table->getAt(ACRX_T("*Model_Space"), modelSpace.out(), AcDb::kForRead) != Acad::eOk) return nullptr;
    table.reset();
    AcDbBlockTableRecordIterator* iterator = nullptr;
    if (modelSpace->newIterator(iterator, true, true) != Acad::eOk) return nullptr;
    return std::unique_ptr<AcDbBlockTableRecordIterator>(iterator);
}

// One definition's entities take the colour, a dimension's overrides too; the definitions its
// references name join the work list unless they were met already. Closes the record.
void RecolourOneDefinition(AcDbBlockTableRecord* blockDefinition, Adesk::UInt16 colourIndex,
                           BlockDefinitionSet& met, std::vector<AcDbObjectId>& pending)
{
    OpenObject<AcDbBlockTableRecord> record(blockDefinition);
    AcDbBlockTableRecordIterator* raw = nullptr;
    record->newIterator(raw, true, true);
    record.reset();
    std::unique_ptr<AcDbBlockTableRecordIterator> iterator(raw);
    if (!iterator) return;
    AcCmColor colour;
    colour.setColorIndex(colourIndex);
    for (; !iterator->done(); iterator->step(true, true)) {
        OpenObject<AcDbEntity> entity;
        // An entity that cannot be opened keeps its colour; the rest of the block goes on.
        if (iterator->getEntity(entity.out(), AcDb::kForWrite, false) != Acad::eOk) continue;
        // A nested reference's attributes are its sub-entities and take the colour with it.
        entity->setColorIndex(colourIndex, true);
        if (AcDbDimension* dimension = AcDbDimension::cast(entity.get())) {
            // Its lines and text follow the overrides, whatever its style gives them.
            dimension->setDimclrd(colour);
            dimension->setDimclre(colour);
            dimension->setDimclrt(colour);
            continue;
        }
        AcDbBlockReference* reference = AcDbBlockReference::cast(entity.get());
        if (!reference) continue;
        const AcDbObjectId nested = reference->blockTableRecord();
        if (!nested.isNull() && met.insert(nested).second) pending.push_back(nested);
    }
}

// The new drawing's entity of the handle, when there is one, shows grey.
void GreyCounterpart(const AcDbHandle& handle, AcDbDatabase* newDatabase, BlockDefinitionSet& shownByBlock)
{
    AcDbObjectId id;
    if (newDatabase->getAcDbObjectId(id, false, handle, 0) != Acad::eOk) return;
    OpenObject<AcDbEntity> counterpart;
    if (acdbOpenAcDbEntity(counterpart.out(), id, AcDb::kForWrite, false) != Acad::eOk) return;
    RecolourEntity(counterpart.get(), kUnchangedColour, &shownByBlock);
}

size_t ModelSpaceCount(AcDbDatabase* database)
{
    size_t count = 0;
    std::unique_ptr<AcDbBlockTableRecordIterator> walk = ModelSpaceIterator(database);
    for (; walk && !walk->done(); walk->step(true, true)) ++count;
    return count;
}

// Reports progress about a hundred times in a comparison, however large. The end is reported by
// finish(), never by the destructor: a report allocates, and one that failed while an allocation
// failure unwinds the comparison would end the host.
class ProgressCounter {
public:
    ProgressCounter(CompareProgress* progress, AcDbDatabase* oldDatabase, AcDbDatabase* newDatabase)
        : m_progress(progress)
    {
        if (!m_progress) return;
        m_old = ModelSpaceCount(oldDatabase);
        m_total = m_old + ModelSpaceCount(newDatabase);
        m_every = std::max<size_t>(m_total / 100, 1000);
        m_progress->entitiesDone(0, m_total);
    }
    void finish()
    {
        if (m_progress) m_progress->entitiesDone(m_total, m_total);
    }
    void step()
    {
        if (m_progress && ++m_done % m_every == 0) m_progress->entitiesDone(m_done, m_total);
    }
    // Known when progress is shown: the number of handles the first walk gathers.
    size_t oldEntities() const { return m_old; }

private:
    CompareProgress* m_progress;
    size_t m_old = 0;
    size_t m_total = 0;
    size_t m_every = 1;
    size_t m_done = 0;
};

}  // namespace

// Every definition reached from this one takes the same colour, so each is walked once however
// many paths lead to it (a definition that inserts the next one twice, 30 deep, has 2^30), and one
// that holds a reference to itself is not entered again. The definitions still to walk wait in a
// list, not on the stack, so that a chain of any depth is walked in the same stack.
void RecolourBlockDefinition(AcDbBlockTableRecord* blockDefinition, Adesk::UInt16 colourIndex, BlockDefinitionSet* walked)
{
    if (!blockDefinition) return;
    // Held from here: the sets below allocate, and a failure must not leave it open.
    OpenObject<AcDbBlockTableRecord> held(blockDefinition);
    BlockDefinitionSet local;
    BlockDefinitionSet& met = walked ? *walked : local;
    // By identifier: the block records of a release-12 drawing have no handles.
    const AcDbObjectId first = held->objectId();
    if (walked && met.count(first)) return;
    met.insert(first);
    std::vector<AcDbObjectId> pending;
    RecolourOneDefinition(held.release(), colourIndex, met, pending);
    while (!pending.empty()) {
        const AcDbObjectId next = pending.back();
        pending.pop_back();
        AcDbBlockTableRecord* record = nullptr;
        if (acdbOpenObject(record, next, AcDb::kForRead) == Acad::eOk) {
            RecolourOneDefinition(record, colourIndex, met, pending);
        }
    }
}

// A block definition is shared by every reference to it, whatever their statuses, so its entities
// show by block and each reference carries its own status colour: one definition shows every
// reference in its own. Colour by block holds on any layer, so an entity of the block on a layer
// of its own or with a colour of its own shows the reference's status too, and one on a layer that
// is off stays hidden.
void RecolourEntity(AcDbEntity* entity, Adesk::UInt16 colourIndex, BlockDefinitionSet* shownByBlock)
{
    if (!entity) return;
    if (AcDbBlockReference* reference = AcDbBlockReference::cast(entity)) {
        std::unique_ptr<AcDbObjectIterator> attributes(reference->attributeIterator());
        for (attributes->start(); !attributes->done(); attributes->step(false, true)) {
            const AcDbObjectId id = attributes->objectId();
            if (id.isNull() || id.isErased()) continue;
            OpenObject<AcDbEntity> attribute;
            if (acdbOpenAcDbEntity(attribute.out(), id, AcDb::kForWrite) != Acad::eOk) continue;
            attribute->setColorIndex(colourIndex, true);
        }
        attributes.reset();
        // Itself only: an attribute that could not be opened above keeps its colour.
        reference->setColorIndex(colourIndex, false);
        AcDbBlockTableRecord* definition = nullptr;
        if (acdbOpenObject(definition, reference->blockTableRecord(), AcDb::kForRead) == Acad::eOk) {
            RecolourBlockDefinition(definition, AcDb::kColorByBlock, shownByBlock);
        }
        return;
    }
    if (AcDbDimension* dimension = AcDbDimension::cast(entity)) {
        // A dimension shows its status through its lines and text, and keeps its own colour.
        AcCmColor colour;
        colour.setColorIndex(colourIndex);
        dimension->setDimclrd(colour);
        dimension->setDimclre(colour);
        dimension->setDimclrt(colour);
        return;
    }
    entity->setColorIndex(colourIndex, true);
}

void RecolourLayers(AcDbDatabase* database, const AcCmColor& colour)
{
    if (!database) return;
    OpenObject<AcDbLayerTable> table;
    if (database->getSymbolTable(table.out(), AcDb::kForRead) != Acad::eOk) return;
    AcDbLayerTableIterator* raw = nullptr;
    table->newIterator(raw, true, true);
    table.reset();
    std::unique_ptr<AcDbLayerTableIterator> iterator(raw);
    if (!iterator) return;
    for (; !iterator->done(); iterator->step(true, true)) {
        OpenObject<AcDbLayerTableRecord> layer;
        if (iterator->getRecord(layer.out(), AcDb::kForWrite, false) != Acad::eOk) continue;
        layer->setColor(colour);
    }
}

int CompareWithCounterpart(AcDbEntity*& entity, const AcDbHandle& handle, int32_t typeCode,
                           AcDbDatabase* newDatabase, BlockDefinitionSet* shownByBlock)
{
    if (!entity || handle.isNull() || !newDatabase) return kCompareNotComparable;
    AcDbObjectId counterpartId;
    Acad::ErrorStatus found = newDatabase->getAcDbObjectId(counterpartId, false, handle, 0);
    if (found == Acad::eUnknownHandle) return kCompareDeleted;
    if (found != Acad::eOk) return kCompareNotComparable;

    // An erased object, or one that is no entity, means the entity is gone from the new drawing.
    AcDbEntity* counterpart = nullptr;
    if (acdbOpenAcDbEntity(counterpart, counterpartId, AcDb::kForWrite, false) != Acad::eOk) return kCompareDeleted;
    // Closed on every way out, a failed allocation's included, whatever the comparison reopened.
    const OpenThrough<AcDbEntity> counterpartHeld(counterpart);

    if (counterpart->isA() != entity->isA()) {
        RecolourEntity(counterpart, static_cast<Adesk::UInt16>(ReadSettingColour(SETTING_COLORMODIFY, kDefaultColorModify)),
                       shownByBlock);
        return kCompareModified;
    }

    const int result = CompareEntities(entity, counterpart, typeCode);
    if (!entity || !counterpart) return kCompareNotComparable;
    if (result == kCompareModified) {
        RecolourEntity(counterpart, static_cast<Adesk::UInt16>(ReadSettingColour(SETTING_COLORMODIFY, kDefaultColorModify)),
                       shownByBlock);
    } else {
        // Unchanged, or not to be told apart: no difference is recorded, so none may show.
        RecolourEntity(counterpart, kUnchangedColour, shownByBlock);
    }
    return result;
}

bool CompareDrawings(AcDbDatabase* oldDatabase, AcDbDatabase* newDatabase, const EnabledTypeSet& enabledTypes,
                     const TCHAR* resultFilePath, CompareProgress* progress)
{
    if (!oldDatabase || !newDatabase) return true;
    AcCmColor grey;
    grey.setColorIndex(kUnchangedColour);
    RecolourLayers(oldDatabase, grey);
    RecolourLayers(newDatabase, grey);

    std::unique_ptr<AcDbBlockTableRecordIterator> oldWalk = ModelSpaceIterator(oldDatabase);
    if (!oldWalk) return true;
    DeferredResultWrites deferred(resultFilePath);
    WriteOutcome written;

    // Pairing by geometry is asked for; by handle the walk finds each counterpart itself.
    std::unique_ptr<EntityPairing> pairing;
    if (ReadPairingMode() == kPairByGeometry) {
        pairing = std::make_unique<EntityPairing>(oldDatabase, newDatabase, enabledTypes);
    }
    ScopedPointerPairing pointers(pairing.get());

    SeenHandles seen;
    DifferenceCounters counters;
    ProgressCounter counter(progress, oldDatabase, newDatabase);
    seen.reserve(counter.oldEntities());
    const auto colourDelete = static_cast<Adesk::UInt16>(ReadSettingColour(SETTING_COLORDELETE, kDefaultColorDelete));
    const auto colourModify = static_cast<Adesk::UInt16>(ReadSettingColour(SETTING_COLORMODIFY, kDefaultColorModify));
    const auto colourAdd = static_cast<Adesk::UInt16>(ReadSettingColour(SETTING_COLORADD, kDefaultColorAdd));
    // Of both drawings: identifiers name their database.
    BlockDefinitionSet shownByBlock;

    for (; !oldWalk->done(); oldWalk->step(true, true)) {
        counter.step();
        AcDbEntity* entity = nullptr;
        if (oldWalk->getEntity(entity, AcDb::kForWrite, false) != Acad::eOk) continue;
        // Closed at the end of the step, a failed allocation's included, whatever the comparison
        // reopened it as.
        const OpenThrough<AcDbEntity> held(entity);
        AcDbHandle handle;
        entity->getAcDbHandle(handle);
        seen.add(handle.value());
        const int32_t typeCode = ClassifyEntity(entity);
        if (!IsEnabled(enabledTypes, typeCode)) {
            RecolourEntity(entity, kUnchangedColour, &shownByBlock);
            entity->close();
            entity = nullptr;
            // The second walk passes over its counterpart as seen, whatever its type.
            GreyCounterpart(handle, newDatabase, shownByBlock);
            continue;
        }
        AcDbHandle counterpart = handle;
        bool byGeometry = false;
        const int status = pairing && !pairing->counterpartOf(handle, counterpart, byGeometry)
                               ? kCompareDeleted
                               : CompareWithCounterpart(entity, counterpart, typeCode, newDatabase, &shownByBlock);
        if (!entity) continue;
        switch (status) {
        case kCompareModified:
            RecolourEntity(entity, colourModify, &shownByBlock);
            written.note(WriteEntry(RESULT_SECTION_DIFF, counters.diff++, handle, typeCode, resultFilePath));
            break;
        case kCompareDeleted:
            RecolourEntity(entity, colourDelete, &shownByBlock);
            written.note(WriteEntry(RESULT_SECTION_DELETE, counters.deleted++, handle, typeCode, resultFilePath));
            break;
        default:
            // Unchanged, or not to be told apart (its counterpart is grey too).
            RecolourEntity(entity, kUnchangedColour, &shownByBlock);
            break;
        }
    }
    oldWalk.reset();
    seen.seal();

    std::unique_ptr<AcDbBlockTableRecordIterator> newWalk = ModelSpaceIterator(newDatabase);
    if (!newWalk) {
        counter.finish();
        written.note(deferred.finish());
        return written.answer();
    }
    for (; !newWalk->done(); newWalk->step(true, true)) {
        counter.step();
        OpenObject<AcDbEntity> entity;
        if (newWalk->getEntity(entity.out(), AcDb::kForWrite, false) != Acad::eOk) continue;
        const int32_t typeCode = ClassifyEntity(entity.get());
        AcDbHandle handle;
        entity->getAcDbHandle(handle);
        if (!IsEnabled(enabledTypes, typeCode)) {
            RecolourEntity(entity.get(), kUnchangedColour, &shownByBlock);
        } else if (pairing ? !pairing->isPairedNew(handle) : !seen.holds(handle.value())) {
            RecolourEntity(entity.get(), colourAdd, &shownByBlock);
            written.note(WriteEntry(RESULT_SECTION_ADD, counters.added++, handle, typeCode, resultFilePath));
        }
        // Otherwise it is the counterpart of an old entity, coloured by the first walk already.
    }
    newWalk.reset();
    // Only a comparison that found entities on one side alone can be one of unrelated drawings;
    // told before the progress ends, which says it after its own line.
    if (!pairing && progress && counters.deleted + counters.added > 0 && DrawingsLookUnrelated(oldDatabase, newDatabase)) {
        progress->drawingsLookUnrelated();
    }
    counter.finish();
    written.note(WriteResultCounts(counters.diff, counters.deleted, counters.added, resultFilePath));
    written.note(ForgetResultPairs(resultFilePath));
    if (pairing) {
        for (const auto& [oldHandle, newHandle] : pairing->geometricPairs()) {
            written.note(WritePair(oldHandle, newHandle, resultFilePath));
        }
    }
    written.note(deferred.finish());
    return written.answer();
}
