// The documents open in the host and the manager that opens, activates and closes them.
#include <acdocman.h>
#include <afxresource.h>

#include "DatabaseImpl.h"
#include "EntityExtents.h"
#include "dxf/Chunks.h"

#include <dbents.h>
#include <dbobjptr.h>
#include <dbsymtb.h>

#include <algorithm>
#include <memory>
#include <vector>

// Keeps the list of open documents, each owning its database, and two pointers into that list: the
// active document, which the host is told about, and the current one, which may differ from it.
// Opening reads the database first and adds a document only on success; closing picks a successor
// for whichever pointer is lost. View changes go through setView, which records the old view and
// notifies the host. Calls that take a document first look its pointer up in the list, so one that
// is not open is refused or ignored.
AcApDocument::AcApDocument(std::unique_ptr<AcDbDatabase> database, std::basic_string<ACHAR> fileName)
    : m_database(std::move(database)), m_fileName(std::move(fileName))
{
}

AcApDocument::~AcApDocument() = default;

bool AcApDocument::unlock()
{
    // An unlock without a matching lock is refused and leaves the count at zero; unlockDocument
    // reports it as eNotApplicable.
    if (m_lockCount == 0) return false;
    // The mode outlives inner unlocks: after two locks, the first unlock leaves count 1 and the
    // mode as it was, and only the second resets it.
    if (--m_lockCount == 0) m_lockMode = AcAp::kNone;
    return true;
}

void AcApDocumentHost::closeDocumentWindows(AcApDocument* document)
{
    acDocManager->closeDocument(document);
}

AcApDocManager* acDocManagerPtr()
{
    static AcApDocManager manager;
    return &manager;
}

void AcApDocManager::executeInApplicationContext(AcApApplicationCallback function, void* data)
{
    // The running command waits while the function runs in the application context, and goes on
    // when it returns.
    if (!function) return;
    // The command's depth comes back however the function ends, a thrown failure included;
    // otherwise the command would go on as if in the application context.
    struct Resume {
        int& depth;
        const int suspended;
        ~Resume() { depth = suspended; }
    } resume{m_commandDepth, m_commandDepth};
    m_commandDepth = 0;
    function(data);
}

void AcApDocManager::leaveCommand()
{
    if (m_commandDepth > 0) --m_commandDepth;
    // A read failure's reason that no message of the command took belongs to no later one.
    if (m_commandDepth == 0) {
        arx::DropReadFailureNote();
        arx::DropSavedDrawings();
    }
}

Acad::ErrorStatus AcApDocManager::appContextOpenDocument(const ACHAR* fileName)
{
    if (!isApplicationContext()) return Acad::eNotApplicable;
    if (!fileName || !*fileName) return Acad::eInvalidInput;
    auto database = std::make_unique<AcDbDatabase>(false, false);
    Acad::ErrorStatus status = database->readDwgFile(fileName);
    if (status != Acad::eOk) return status;
    m_documents.push_back(std::make_unique<AcApDocument>(std::move(database), fileName));
    AcApDocument* document = m_documents.back().get();
    document->m_openNumber = ++m_openedCount;
    zoomExtents(document);
    document->previousViews().clear();
    m_current = m_active = document;
    if (m_host) {
        m_host->documentOpened(document);
        m_host->documentActivated(document);
    }
    return Acad::eOk;
}

bool AcApDocManager::isDocument(const AcApDocument* document) const
{
    return document && std::any_of(m_documents.begin(), m_documents.end(),
                                   [document](const auto& owned) { return owned.get() == document; });
}

AcApDocument* AcApDocManager::document(const AcDbDatabase* database) const
{
    for (const auto& owned : m_documents) {
        if (owned->database() == database) return owned.get();
    }
    return nullptr;
}

Acad::ErrorStatus AcApDocManager::activateDocument(AcApDocument* document, bool)
{
    if (!isDocument(document)) return Acad::eInvalidInput;
    m_active = m_current = document;
    if (m_host) m_host->documentActivated(document);
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::setCurDocument(AcApDocument* document, AcAp::DocLockMode mode, bool activate)
{
    if (!isDocument(document)) return Acad::eInvalidInput;
    // Without activate, only the current document changes: the active one stays, and the host
    // hears nothing.
    m_current = document;
    // A lock taken here adds to the document's count and needs its own unlockDocument later; kNone
    // takes no lock.
    if (mode != AcAp::kNone) document->lock(mode);
    if (activate) return activateDocument(document);
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::lockDocument(AcApDocument* document, AcAp::DocLockMode mode, const ACHAR*,
                                               const ACHAR*, bool)
{
    if (!isDocument(document)) return Acad::eInvalidInput;
    // One thread and one user: a lock only counts, as nested locks must balance.
    document->lock(mode);
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::unlockDocument(AcApDocument* document)
{
    if (!isDocument(document)) return Acad::eInvalidInput;
    return document->unlock() ? Acad::eOk : Acad::eNotApplicable;
}

AcApDocumentIterator* AcApDocManager::newAcApDocumentIterator() const
{
    std::vector<AcApDocument*> documents;
    // The iterator gets a snapshot of plain pointers: documents opened later are not in it, and it
    // does not keep its documents open.
    for (const auto& owned : m_documents) documents.push_back(owned.get());
    return new AcApDocumentIterator(std::move(documents));
}

Acad::ErrorStatus AcApDocManager::closeDocument(AcApDocument* document)
{
    auto it = std::find_if(m_documents.begin(), m_documents.end(),
                           [document](const auto& owned) { return owned.get() == document; });
    if (it == m_documents.end()) return Acad::eInvalidInput;
    // The host is told while the document is still in the list, so its handler can still use it
    // with the manager.
    if (m_host) m_host->documentToBeClosed(document);
    // Holds the document past its removal from the list; it is destroyed with its database only on
    // return, after the pointers have moved on and the host has heard of the successor.
    std::unique_ptr<AcApDocument> closing = std::move(*it);
    m_documents.erase(it);
    if (m_current == document) m_current = nullptr;
    if (m_active == document) m_active = nullptr;
    // When the active document goes, the last one in the list takes over as both active and
    // current, even if another open document was current.
    if (!m_active && !m_documents.empty()) {
        m_active = m_current = m_documents.back().get();
        if (m_host) m_host->documentActivated(m_active);
    }
    // Reached with no current document when only that one was closed: the active one steps in.
    // With an empty list both stay null.
    if (!m_current) m_current = m_active;
    return Acad::eOk;
}

void AcApDocManager::closeAll()
{
    while (!m_documents.empty()) closeDocument(m_documents.back().get());
}

void AcApDocManager::setView(AcApDocument* document, const DocumentView& view, bool remember)
{
    if (!isDocument(document)) return;
    if (remember) {
        auto& previous = document->previousViews();
        // The old view must be stored before it is overwritten below; an eleventh entry pushes out
        // the oldest.
        previous.push_back(document->view());
        if (previous.size() > 10) previous.erase(previous.begin());  // the host keeps the last ten
    }
    DocumentView next = view;
    // Written as a negation so that a NaN height, like zero or a negative one, falls back to the
    // present height.
    if (!(next.height > 0)) next.height = document->view().height;
    document->view() = next;
    if (m_host) m_host->viewChanged(document);
}

void AcApDocManager::zoomExtents(AcApDocument* document)
{
    if (!isDocument(document)) return;
    AcDbExtents all;
    AcDbBlockTable* rawTable = nullptr;
    if (document->database()->getSymbolTable(rawTable, AcDb::kForRead) == Acad::eOk) {
        // Held, so that a failed allocation on the way closes and frees what was opened.
        AcDbObjectPointer<AcDbBlockTable> table;
        table.acquire(rawTable);
        AcDbBlockTableRecord* rawSpace = nullptr;
        table->getAt(ACRX_T("*Model_Space"), rawSpace, AcDb::kForRead);
        table.close();
        AcDbObjectPointer<AcDbBlockTableRecord> space;
        space.acquire(rawSpace);
        AcDbBlockTableRecordIterator* rawIterator = nullptr;
        if (space) {
            space->newIterator(rawIterator);
            space.close();
        }
        const std::unique_ptr<AcDbBlockTableRecordIterator> it(rawIterator);
        // What opening each entity for read and asking its extents gives, without opening: the
        // entities that would open, measured side by side (a union of boxes in any order).
        std::vector<uint32_t> entities;
        arx::DatabaseImpl* db = nullptr;
        for (; it && !it->done(); it->step()) {
            AcDbObjectId id;
            if (it->getEntityId(id) != Acad::eOk || !id.impl() || id.record() >= id.impl()->records.size()) continue;
            db = id.impl();
            const arx::ObjectRecord& r = db->records[id.record()];
            if (r.writer || r.is(arx::kErased) || !r.objectClass || !r.objectClass->isDerivedFrom(AcDbEntity::desc()))
                continue;
            entities.push_back(id.record());
        }
        const size_t runs = dxf::ChunkCount(entities.size(), 20000);
        std::vector<AcDbExtents> boxes(runs);
        dxf::RunChunks(runs, [&](size_t run) {
            for (size_t i = entities.size() * run / runs; i < entities.size() * (run + 1) / runs; ++i) {
                arx::geometry::ExtentsCollector collector;
                if (arx::AddEntityExtents(*db, entities[i], collector)) boxes[run].addExt(collector.box());
            }
        });
        for (const AcDbExtents& box : boxes)
            if (box.isValid()) all.addExt(box);
    }
    DocumentView view = document->view();
    if (all.isValid()) {
        const double w = std::max(all.maxPoint().x - all.minPoint().x, 1e-9);
        const double h = std::max(all.maxPoint().y - all.minPoint().y, 1e-9);
        const double aspect = view.screenHeight > 0 ? double(view.screenWidth) / view.screenHeight : 1.0;
        view.center = AcGePoint2d((all.minPoint().x + all.maxPoint().x) / 2, (all.minPoint().y + all.maxPoint().y) / 2);
        view.height = std::max(h, w / aspect) * 1.05;  // a small margin, as the host leaves one
    }
    setView(document, view);
}

// The window framework keeps the resource stack: templates and strings are found through it.
void AcApDocManager::pushResourceHandle(void* resourceModule)
{
    CadPushResourceHandle(static_cast<HINSTANCE>(resourceModule));
}

void AcApDocManager::popResourceHandle()
{
    CadPopResourceHandle();
}

void* AcApDocManager::currentResourceModule() const
{
    return AfxGetResourceHandle();
}
