// The database's face: reading and saving drawings, tables, handle look-up, new entities.
#include "DatabaseImpl.h"
#include "PendingObject.h"

#include <dbents.h>
#include <dbsymtb.h>
#include <hostapp.h>

#include <cstdlib>
#include <utility>

using arx::DatabaseImpl;
using arx::kNone;

namespace {

// An empty drawing of release 2000: layer 0, model and paper space, an empty entity section.
const char kEmptyDrawing[] =
    "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$DWGCODEPAGE\n  3\nANSI_1252\n"
    "  9\n$HANDSEED\n  5\n20\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nTABLES\n"
    "  0\nTABLE\n  2\nLAYER\n  5\n2\n330\n0\n100\nAcDbSymbolTable\n 70\n1\n"
    "  0\nLAYER\n  5\n10\n330\n2\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n  2\n0\n 70\n0\n 62\n7\n"
    "  6\nContinuous\n  0\nENDTAB\n"
    "  0\nTABLE\n  2\nBLOCK_RECORD\n  5\n1\n330\n0\n100\nAcDbSymbolTable\n 70\n2\n"
    "  0\nBLOCK_RECORD\n  5\n1F\n330\n1\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n  2\n*Model_Space\n"
    "  0\nBLOCK_RECORD\n  5\n1B\n330\n1\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n  2\n*Paper_Space\n"
    "  0\nENDTAB\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nBLOCKS\n"
    "  0\nBLOCK\n  5\n1C\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockBegin\n  2\n*Model_Space\n 70\n0\n"
    " 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\n*Model_Space\n  1\n\n"
    "  0\nENDBLK\n  5\n1D\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockEnd\n"
    "  0\nBLOCK\n  5\n1E\n330\n1B\n100\nAcDbEntity\n 67\n1\n  8\n0\n100\nAcDbBlockBegin\n  2\n*Paper_Space\n 70\n0\n"
    " 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\n*Paper_Space\n  1\n\n"
    "  0\nENDBLK\n  5\n1A\n330\n1B\n100\nAcDbEntity\n 67\n1\n  8\n0\n100\nAcDbBlockEnd\n"
    "  0\nENDSEC\n"
    "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n"
    "  0\nEOF\n";

// The group code alone decides how the text is converted. Handles are read as hexadecimal, so code
// 330 with "1F" gives handle 31, while whole numbers are read as decimal. Text without a leading
// number becomes 0, because the strto functions report no error here.
dxf::Tag TagFromText(dxf::Drawing& drawing, int code, const std::string& text)
{
    switch (dxf::KindOfGroupCode(code)) {
    case dxf::ValueKind::Real: return dxf::MakeRealTag(drawing, code, std::strtod(text.c_str(), nullptr));
    case dxf::ValueKind::Int16:
    case dxf::ValueKind::Int32:
    case dxf::ValueKind::Int64:
    case dxf::ValueKind::Bool: return dxf::MakeIntTag(drawing, code, std::strtoll(text.c_str(), nullptr, 10));
    case dxf::ValueKind::Handle: return dxf::MakeHandleTag(drawing, code, std::strtoull(text.c_str(), nullptr, 16));
    case dxf::ValueKind::Binary: return dxf::MakeBinaryTag(drawing, code, text);
    case dxf::ValueKind::Text: break;
    }
    return dxf::MakeTextTag(drawing, code, text);
}

// The losses of a drawing as the user is told them, the drawing named as it was read.
std::vector<arx::DwgEntityLoss> LossesOf(const DatabaseImpl& impl)
{
    std::vector<arx::DwgEntityLoss> losses;
    const std::string path = arx::FromAchar(impl.fileName.c_str());
    for (const dxf::DwgEntityCount& count : impl.drawing.dwgLosses) {
        const unsigned lost = count.read - count.carried;
        arx::DwgEntityLoss loss{path, count.type, count.read, count.carried, {}};
        loss.line = std::to_string(lost) + " " + count.type + (lost == 1 ? " entity of " : " entities of ") + path +
                    (lost == 1 ? " could not be read and is not compared" : " could not be read and are not compared");
        losses.push_back(std::move(loss));
    }
    return losses;
}

constexpr size_t kKeptLossNotes = 1000;
std::vector<arx::DwgEntityLoss> g_lossNotes;

}  // namespace

namespace arx {

void DatabaseImpl::BuildEmpty()
{
    drawing = dxf::Drawing();
    // The array's size counts its terminating zero byte, so one is taken off to end the text right
    // after the EOF group.
    dxf::ReadDrawingBytes(std::string(kEmptyDrawing, sizeof kEmptyDrawing - 1), drawing);
    // Indexing has to follow the parse, since it works on the objects just read into the drawing.
    Index();
}

// Turns a pending entity into tags, places them in the file order, then registers a record and
// attaches the entity to it. Returns the record's index, or kNone if the block is out of range,
// the entity has nothing pending or no insertion point exists. Those checks all come before
// TakeHandle, so a refused call uses up no handle and leaves the drawing unchanged.
uint32_t DatabaseImpl::AppendEntity(uint32_t block, AcDbEntity& entity)
{
    if (block >= blocks.size() || !entity.m_pending) return kNone;
    BlockInfo& info = blocks[block];
    // Where the new object goes in the file: before the block's ENDBLK, or at the end of the
    // entity section for model and paper space.
    uint32_t before = kNone;
    if (info.isModelSpace || info.isPaperSpace) before = entitiesEnd;
    else if (info.end != kNone) before = records[info.end].object;
    if (before == kNone) return kNone;

    const PendingObject& pending = *entity.m_pending;
    // Drawings up to 1009 take neither the owner group nor the subclass markers. A version of 0 is
    // treated like the newer releases.
    const bool hasMarkers = drawing.version == 0 || drawing.version > 1009;
    const uint64_t handle = TakeHandle();
    // Tells saveAs that the header's handle seed has to be brought up to date.
    handlesTaken = true;

    std::vector<dxf::Tag> tags;
    tags.push_back(dxf::MakeTextTag(drawing, 0, pending.typeName));
    tags.push_back(dxf::MakeHandleTag(drawing, 5, handle));
    std::string layer = "0";
    // The layer must be known before the groups are written in order, because it belongs to the
    // common entity part. If several 8 groups are pending the last one wins; with none, the entity
    // goes on layer 0.
    for (const auto& group : pending.groups) {
        if (group.first == 8) layer = group.second;
    }
    if (hasMarkers) {
        if (info.record != kNone && !records[info.record].is(kSynthetic)) {
            tags.push_back(dxf::MakeHandleTag(drawing, 330, records[info.record].handle));
        }
        tags.push_back(dxf::MakeTextTag(drawing, 100, "AcDbEntity"));
    }
    // Model and paper space entities share one section, so this flag is what tells them apart in
    // the file.
    if (info.isPaperSpace) tags.push_back(dxf::MakeIntTag(drawing, 67, 1));
    tags.push_back(dxf::MakeTextTag(drawing, 8, layer));
    // Colour is also common entity data and has to stand ahead of the class's own marker. The
    // later loop skips 8 and 62 so that neither is written twice.
    for (const auto& group : pending.groups) {
        if (group.first == 62) tags.push_back(TagFromText(drawing, 62, group.second));
    }
    if (hasMarkers) tags.push_back(dxf::MakeTextTag(drawing, 100, entity.isA()->nameUtf8()));
    for (const auto& group : pending.groups) {
        if (group.first == 8 || group.first == 62) continue;
        tags.push_back(TagFromText(drawing, group.first, group.second));
    }

    // The new object takes the section of its insertion point: a block definition's ENDBLK gives
    // Blocks, the end of the entity section gives Entities.
    const uint32_t section = drawing.objects[before].section == dxf::SectionKind::Blocks ? 1 : 0;
    uint32_t object = drawing.AddObject(std::move(tags), section ? dxf::SectionKind::Blocks : dxf::SectionKind::Entities);
    // Only positions in the order list shift; object indices held by records and by entitiesEnd
    // keep their meaning. With order 4, 7, 9, before 9 and new object 12, the result is 4, 7, 12,
    // 9. The break is essential, as the next step would meet the same object again and insert
    // without end.
    for (size_t i = 0; i < drawing.order.size(); ++i) {
        if (drawing.order[i] == before) {
            drawing.order.insert(drawing.order.begin() + static_cast<std::ptrdiff_t>(i), object);
            break;
        }
    }

    ObjectRecord record;
    record.handle = handle;
    record.objectClass = entity.isA();
    record.object = object;
    record.owner = info.record;
    record.flags = kIsEntity | kHandleInFile;
    // Read before the push below, so it equals the entity's own position in entitySequence: with
    // five entries already there, it is 5.
    record.sequence = static_cast<uint32_t>(entitySequence.size());
    // Matches the kForWrite attachment below: the entity is open for writing when this method
    // returns.
    record.writer = true;
    const uint32_t index = static_cast<uint32_t>(records.size());
    records.push_back(record);
    entitySequence.push_back(index);
    info.entities.push_back(index);
    // Index() is not run again after an append, so the new handle is entered here by hand.
    addedHandles[handle] = index;
    // Comes last because the entity is given an index that must already exist in records.
    entity.attachToRecord(this, index, AcDb::kForWrite, record.objectClass);
    return index;
}

}  // namespace arx

// Every database here is without a document until the document manager opens one on it.
AcDbDatabase::AcDbDatabase(bool buildDefaultDrawing, bool /*noDocument*/) : m_impl(std::make_unique<DatabaseImpl>())
{
    // The back pointer belongs to the implementation object, so readDwgFile has to set it again on
    // each replacement.
    m_impl->owner = this;
    if (buildDefaultDrawing) m_impl->BuildEmpty();
}

AcDbDatabase::~AcDbDatabase() = default;

#ifdef CAD_UNICODE
Acad::ErrorStatus AcDbDatabase::readDwgFile(const ACHAR* fileName, int, bool, const wchar_t*)
#else
Acad::ErrorStatus AcDbDatabase::readDwgFile(const ACHAR* fileName, int, bool)
#endif
{
    arx::DropReadFailureNote();
    if (!fileName || !*fileName) return Acad::eInvalidInput;
    // A database reads one drawing; reading again starts afresh.
    const std::string path = arx::FromAchar(fileName);
    std::unique_ptr<DatabaseImpl> fresh = DatabaseImpl::FromSavedFile(path);
    if (!fresh) {
        fresh = std::make_unique<DatabaseImpl>();
        fresh->owner = this;
        Acad::ErrorStatus status = fresh->Load(path);
        if (status != Acad::eOk) return status;
    }
    fresh->owner = this;
    m_impl = std::move(fresh);
    // What the converter could not carry is said where the user reads, never left to look absent.
    for (arx::DwgEntityLoss& loss : LossesOf(*m_impl)) {
        if (arx::CommandLine* commandLine = arx::GetCommandLine()) commandLine->print(arx::ToAchar(loss.line + "\n"));
        // A host that never takes them keeps the latest only.
        if (g_lossNotes.size() >= kKeptLossNotes) g_lossNotes.erase(g_lossNotes.begin());
        g_lossNotes.push_back(std::move(loss));
    }
    return Acad::eOk;
}

#ifdef CAD_UNICODE
Acad::ErrorStatus AcDbDatabase::saveAs(const ACHAR* fileName, const void*)
#else
Acad::ErrorStatus AcDbDatabase::saveAs(const ACHAR* fileName)
#endif
{
    if (!fileName || !*fileName) return Acad::eInvalidInput;
    dxf::Drawing& drawing = m_impl->drawing;
    if (drawing.objects.empty()) return Acad::eNoDatabase;
    // With no handle left above the largest, the file's seed stays as it was: none is right.
    if (m_impl->handlesTaken && m_impl->nextHandle != 0) {
        // Handles given to new objects must not be given again by the next program that opens it.
        for (uint32_t objectIndex : drawing.order) {
            if (drawing.objects[objectIndex].section != dxf::SectionKind::Header) continue;
            auto& tags = drawing.EditTags(objectIndex);
            for (size_t i = 0; i + 1 < tags.size(); ++i) {
                if (tags[i].code == 9 && drawing.Bytes(tags[i]) == "$HANDSEED" && tags[i + 1].code == 5) {
                    tags[i + 1] = dxf::MakeHandleTag(drawing, 5, m_impl->nextHandle);
                }
            }
            break;
        }
    }
    // A drawing that reads back as itself remembers the file it wrote, so that a document opened
    // on that file once this database is gone takes the drawing instead of parsing the file.
    const bool readsBack = m_impl->ReadsBackAsSaved();
    m_impl->saved = false;
    const std::string path = arx::FromAchar(fileName);
    if (!dxf::WriteDrawingFile(drawing, path, 0, 0, &m_impl->savedFile)) return Acad::eFileAccessErr;
    m_impl->saved = readsBack;
    m_impl->savedAtChange = m_impl->changeCount;
    if (readsBack) m_impl->HoldSavedFile(path);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::getSymbolTable(AcDbBlockTable*& table, AcDb::OpenMode mode)
{
    // Cleared first, so the caller never keeps an old pointer when the call fails.
    table = nullptr;
    if (m_impl->blockTable == kNone) return Acad::eNoDatabase;
    // The table index leads to a record, and the record to an id that is opened in the requested
    // mode. On success the caller has to close the table.
    return acdbOpenObject(table, m_impl->IdOf(m_impl->tables[m_impl->blockTable].record), mode);
}

Acad::ErrorStatus AcDbDatabase::getSymbolTable(AcDbLayerTable*& table, AcDb::OpenMode mode)
{
    table = nullptr;
    if (m_impl->layerTable == kNone) return Acad::eNoDatabase;
    return acdbOpenObject(table, m_impl->IdOf(m_impl->tables[m_impl->layerTable].record), mode);
}

// Every object of a loaded drawing has its id already, so there is nothing to create.
Acad::ErrorStatus AcDbDatabase::getAcDbObjectId(AcDbObjectId& id, bool /*createIfNotFound*/, const AcDbHandle& handle,
                                                uint32_t)
{
    // Every failure below leaves a null id, while the status tells a null handle from one that no
    // record carries.
    id = AcDbObjectId::kNull;
    if (handle.isNull()) return Acad::eNullHandle;
    uint32_t record = m_impl->FindHandle(handle.value());
    if (record == kNone) return Acad::eUnknownHandle;
    id = m_impl->IdOf(record);
    return Acad::eOk;
}

AcDbObjectId AcDbDatabase::currentSpaceId() const
{
    // Model space stands for the current space; a drawing without one gives a null id.
    if (m_impl->modelSpace == kNone) return AcDbObjectId::kNull;
    return AcDbObjectId(m_impl.get(), m_impl->blocks[m_impl->modelSpace].record);
}

const ACHAR* AcDbDatabase::originalFileName() const
{
    // The text belongs to the implementation, so the pointer lasts no longer than the next
    // successful readDwgFile or the database itself.
    return m_impl->fileName.c_str();
}

int AcDbDatabase::dxfRelease() const
{
    return m_impl->drawing.version;
}

std::string arx::DwgReleaseOf(const AcDbDatabase* database)
{
    return database && database->impl() ? database->impl()->drawing.dwgRelease : std::string();
}

std::vector<arx::DwgEntityLoss> arx::DwgLossesOf(const AcDbDatabase* database)
{
    return database && database->impl() ? LossesOf(*database->impl()) : std::vector<arx::DwgEntityLoss>();
}

std::vector<arx::DwgEntityLoss> arx::TakeDwgLossNotes()
{
    return std::exchange(g_lossNotes, {});
}

unsigned long long arx::DatabaseChangeCount(const AcDbDatabase* database)
{
    // A null database also gives 0, so 0 alone does not show that a database exists.
    return database && database->impl() ? database->impl()->changeCount : 0;
}
