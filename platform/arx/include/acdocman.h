// Documents: the drawings open in the host, each with its database and its view, and the manager
// that opens, activates, locks and lists them.
#pragma once

#include "AdAChar.h"
#include "acadstrc.h"
#include "aced.h"
#include "dbmain.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class CDocument;

namespace AcAp {
enum DocLockMode {
    kNone = 0x00,
    kAutoWrite = 0x01,
    kNotLocked = 0x02,
    kWrite = 0x04,
    kProtectedAutoWrite = 0x14,
    kRead = 0x20,
    kXWrite = 0x40,
};
}  // namespace AcAp

// The view of a document's drawing window: centre and height in drawing units, the window's size
// in pixels (the width in drawing units follows from them).
struct DocumentView {
    AcGePoint2d center{0, 0};
    double height = 100;
    int screenWidth = 1280;
    int screenHeight = 800;
    double width() const { return screenHeight > 0 ? height * screenWidth / screenHeight : height; }
};

class AcApDocument {
public:
    AcApDocument(std::unique_ptr<AcDbDatabase> database, std::basic_string<ACHAR> fileName);
    ~AcApDocument();
    AcDbDatabase* database() const { return m_database.get(); }
    const ACHAR* fileName() const { return m_fileName.c_str(); }
    // The window framework's document of this drawing (its windows), null in console mode.
    CDocument* cDoc() const { return m_frameworkDocument; }
    void setCDoc(CDocument* document) { m_frameworkDocument = document; }

    DocumentView& view() { return m_view; }
    const DocumentView& view() const { return m_view; }
    std::vector<DocumentView>& previousViews() { return m_previousViews; }
    std::set<AcDbObjectId>& highlighted() { return m_highlighted; }
    AcAp::DocLockMode lockMode() const { return m_lockMode; }
    int lockCount() const { return m_lockCount; }
    void lock(AcAp::DocLockMode mode) { m_lockMode = mode; ++m_lockCount; }
    bool unlock();
    // Its place among the documents opened in this process, 1 for the first: what a command
    // opened is what came after the count when it started (the host's use).
    unsigned long long openNumber() const { return m_openNumber; }

private:
    friend class AcApDocManager;
    std::unique_ptr<AcDbDatabase> m_database;
    std::basic_string<ACHAR> m_fileName;
    CDocument* m_frameworkDocument = nullptr;
    DocumentView m_view;
    std::vector<DocumentView> m_previousViews;
    std::set<AcDbObjectId> m_highlighted;
    AcAp::DocLockMode m_lockMode = AcAp::kNone;
    int m_lockCount = 0;
    unsigned long long m_openNumber = 0;
};

class AcApDocumentIterator {
public:
    explicit AcApDocumentIterator(std::vector<AcApDocument*> documents) : m_documents(std::move(documents)) {}
    bool done() const { return m_position >= m_documents.size(); }
    void step() { ++m_position; }
    AcApDocument* document() const { return done() ? nullptr : m_documents[m_position]; }

private:
    std::vector<AcApDocument*> m_documents;
    size_t m_position = 0;
};

// What the host application does when documents come and go (windows, redraws). The console host
// leaves these empty.
class AcApDocumentHost {
public:
    virtual ~AcApDocumentHost() = default;
    virtual void documentOpened(AcApDocument* /*document*/) {}
    virtual void documentActivated(AcApDocument* /*document*/) {}
    virtual void documentToBeClosed(AcApDocument* /*document*/) {}
    virtual void viewChanged(AcApDocument* /*document*/) {}
    virtual void redrawNeeded(AcApDocument* /*document*/) {}
    // The area that document windows share (the drawing area's client rectangle, its windows
    // first maximised and then cascaded, as tiling them by hand starts); false without windows.
    virtual bool documentWindowArea(int& /*left*/, int& /*top*/, int& /*right*/, int& /*bottom*/) { return false; }
    // Moves a document's window there (with repaint) and activates it.
    virtual void moveDocumentWindow(AcApDocument* /*document*/, int /*left*/, int /*top*/, int /*width*/,
                                    int /*height*/) {}
    // Closes the document's windows as their close boxes do; the console host closes the document.
    virtual void closeDocumentWindows(AcApDocument* document);
    // Maximises the active document window, if any.
    virtual void maximizeActiveWindow() {}
};

typedef void (*AcApApplicationCallback)(void* data);

class AcApDocManager {
public:
    AcApDocument* curDocument() const { return m_current; }
    AcApDocument* mdiActiveDocument() const { return m_active; }
    int documentCount() const { return static_cast<int>(m_documents.size()); }

    // True while no command runs: the host's own loop, where documents may be opened and closed.
    bool isApplicationContext() const { return m_commandDepth == 0; }
    // Runs the function in the application context and returns when it is done; a running command
    // is suspended meanwhile.
    void executeInApplicationContext(AcApApplicationCallback function, void* data);
    // Opens a drawing as a new document and makes it current and active. Only in the application
    // context, as the host requires.
    Acad::ErrorStatus appContextOpenDocument(const ACHAR* fileName);
    Acad::ErrorStatus activateDocument(AcApDocument* document, bool passScript = false);
    Acad::ErrorStatus setCurDocument(AcApDocument* document, AcAp::DocLockMode mode = AcAp::kNone,
                                     bool activate = false);
    Acad::ErrorStatus lockDocument(AcApDocument* document, AcAp::DocLockMode mode = AcAp::kWrite,
                                   const ACHAR* globalCommandName = nullptr, const ACHAR* localCommandName = nullptr,
                                   bool prompt = true);
    Acad::ErrorStatus unlockDocument(AcApDocument* document);
    AcApDocumentIterator* newAcApDocumentIterator() const;
    // Closes a document without saving; its database goes with it.
    Acad::ErrorStatus closeDocument(AcApDocument* document);
    bool isDocument(const AcApDocument* document) const;
    AcApDocument* document(const AcDbDatabase* database) const;

    // The module whose resources (templates, strings) are found first until the matching pop.
    void pushResourceHandle(void* resourceModule);
    void popResourceHandle();
    void* currentResourceModule() const;

    // ---- For the host application ----
    void setHost(AcApDocumentHost* host) { m_host = host; }
    AcApDocumentHost* host() const { return m_host; }
    void enterCommand() { ++m_commandDepth; }
    // How many documents were opened so far (closed ones included).
    unsigned long long openedCount() const { return m_openedCount; }
    void leaveCommand();
    void closeAll();
    // Fits the view to the drawing's extents (ZOOM Extents and a newly opened drawing).
    void zoomExtents(AcApDocument* document);
    void setView(AcApDocument* document, const DocumentView& view, bool remember = true);

private:
    std::vector<std::unique_ptr<AcApDocument>> m_documents;
    AcApDocument* m_current = nullptr;
    AcApDocument* m_active = nullptr;
    AcApDocumentHost* m_host = nullptr;
    int m_commandDepth = 0;
    unsigned long long m_openedCount = 0;
};

AcApDocManager* acDocManagerPtr();
#define acDocManager acDocManagerPtr()

// The working database: the current document's, else the one a host tool made current.
AcDbDatabase* acdbCurDwg();
