// The editor: prompts and printing through the host's command line, the current view's system
// variables, and the reactors told of every command.
#include <acdocman.h>
#include <aced.h>
#include <hostapp.h>

#include "DatabaseImpl.h"
#include "HostServices.h"

#include <standin_os.h>

#include <FormatText.h>

#include <cstdarg>
#include <algorithm>
#include <iostream>
#include <map>
#include <utility>
#include <vector>

namespace {

// Answers prompts, printing, view variables, redraw requests and command notices from a few
// process-wide values and the document manager. The setters in arx fill those values: without a
// command line a prompt is cancelled and printed text goes to standard output. A read failure's
// reason waits in a single slot until the next non-empty print takes it. The view functions work
// on the current document and send changes through the document manager, which tells the host.
// Command notices go from the editor to its list of reactors.
arx::CommandLine* g_commandLine = nullptr;
AcDbDatabase* g_workingDatabase = nullptr;
std::map<const AcDbDatabase*, int> g_modified;
std::string g_readFailureNote;  // UTF-8

}  // namespace

namespace arx {

void SetCommandLine(CommandLine* commandLine)
{
    g_commandLine = commandLine;
}

CommandLine* GetCommandLine()
{
    return g_commandLine;
}

void SetWorkingDatabase(AcDbDatabase* database)
{
    g_workingDatabase = database;
}

// There is one slot: a second failure before any print replaces the first reason.
void NoteReadFailure(const std::string& reason)
{
    g_readFailureNote = reason;
}

void DropReadFailureNote()
{
    g_readFailureNote.clear();
}

std::string TakeReadFailureNote()
{
    // The exchange empties the slot as it is read, so one reason is never printed twice.
    return std::exchange(g_readFailureNote, std::string());
}

}  // namespace arx

AcDbDatabase* acdbCurDwg()
{
    if (AcApDocument* document = acDocManager->curDocument()) return document->database();
    // With no current document the database set from outside answers, and that may be null.
    return g_workingDatabase;
}

int acedGetString(int allowBlanks, const ACHAR* prompt, ACHAR* result, size_t bufferLength)
{
    if (!result || bufferLength == 0) return RTERROR;
    // The buffer is emptied before anything can fail, so after a cancelled prompt the caller finds
    // an empty string and not old contents.
    result[0] = 0;
    if (!g_commandLine) return RTCAN;
    std::basic_string<ACHAR> reply;
    int status = g_commandLine->readReply(prompt ? prompt : ACRX_T(""), allowBlanks != 0, reply);
    if (status != RTNORM) return status;
    cadtext::CopyToBuffer(reply, result, bufferLength);
    return RTNORM;
}

int acutPrintf(const ACHAR* format, ...)
{
    if (!format) return 0;
    va_list args;
    va_start(args, format);
    std::basic_string<ACHAR> text = cadposix::FormatText(format, args);
    va_end(args);
    // The caller tells that a drawing could not be read (as a plug-in does right after readDwgFile);
    // why follows on the next line.
    if (!g_readFailureNote.empty() && !text.empty()) {
        // Taken only when there is text to carry it: an empty print leaves the reason waiting.
        const std::basic_string<ACHAR> reason = cadtext::FromUtf8(arx::TakeReadFailureNote());
        // The message's own line ending is kept: "Failed\n" becomes "Failed\nreason\n", and
        // "Failed" becomes "Failed\nreason" with no new line at the end.
        text += text.back() == ACRX_T('\n') ? reason + ACRX_T("\n") : ACRX_T("\n") + reason;
    }
    if (g_commandLine) {
        g_commandLine->print(text);
    } else {
        std::cout << cadtext::ToUtf8(text) << std::flush;
    }
    // The count is in ACHAR units and includes a reason that was added.
    return static_cast<int>(text.size());
}

int acedGetVar(const ACHAR* name, resbuf* result)
{
    if (!name || !result) return RTERROR;
    AcApDocument* document = acDocManager->curDocument();
    if (!document) return RTERROR;
    const DocumentView& view = document->view();
    // Names are compared without regard to case; one that matches none of the three below gives
    // RTERROR and leaves the result untouched.
    const std::string variable = arx::FromAchar(name);
    if (arx::EqualsNoCase(variable, "VIEWCTR")) {
        result->restype = RT3DPOINT;
        result->resval.rpoint[0] = view.center.x;
        result->resval.rpoint[1] = view.center.y;
        result->resval.rpoint[2] = 0;
        return RTNORM;
    }
    if (arx::EqualsNoCase(variable, "VIEWSIZE")) {
        result->restype = RTREAL;
        result->resval.rreal = view.height;
        return RTNORM;
    }
    if (arx::EqualsNoCase(variable, "SCREENSIZE")) {
        result->restype = RTPOINT;
        result->resval.rpoint[0] = view.screenWidth;
        result->resval.rpoint[1] = view.screenHeight;
        result->resval.rpoint[2] = 0;
        return RTNORM;
    }
    return RTERROR;
}

Acad::ErrorStatus acedSetCurrentView(AcDbViewTableRecord* view, AcDbViewport*)
{
    if (!view) return Acad::eNullObjectPointer;
    AcApDocument* document = acDocManager->curDocument();
    if (!document) return Acad::eNoDatabase;
    // A view of a horizontal or vertical line has one side 0: the other side decides.
    if (!(view->height() >= 0) || !(view->width() >= 0) || (view->height() == 0 && view->width() == 0)) {
        // The tests are written as negations so that a size that is not a number is refused too.
        return Acad::eInvalidInput;
    }
    // Starting from the present view keeps the window's pixel size, which the table record does
    // not give.
    DocumentView next = document->view();
    next.center = view->centerPoint();
    // The window keeps its shape: the view shows at least the asked height and width.
    double aspect = next.screenHeight > 0 ? double(next.screenWidth) / next.screenHeight : 1.0;
    // In a window of 800 by 400 the aspect is 2: a view 10 high and 40 wide needs height 20, while
    // one 10 high and 15 wide keeps 10.
    next.height = std::max(view->height(), view->width() / aspect);
    acDocManager->setView(document, next);
    return Acad::eOk;
}

int acdbUcs2Wcs(const ads_point from, ads_point to, int)
{
    // User and world coordinates are taken as the same, so the values are copied as they are.
    for (int i = 0; i < 3; ++i) to[i] = from[i];
    return RTNORM;
}

int acedTrans(const ads_point point, const resbuf*, const resbuf*, int, ads_point result)
{
    for (int i = 0; i < 3; ++i) result[i] = point[i];
    return RTNORM;
}

int acedRedraw(const ads_name entity, int mode)
{
    if (!entity) return RTERROR;
    AcDbObjectId id;
    if (acdbGetObjectId(id, entity) != RTNORM) return RTERROR;
    // The entity's own drawing, also when another one is current.
    AcApDocument* document = acDocManager->document(id.database());
    if (!document) return RTERROR;
    if (mode == 3) document->highlighted().insert(id);
    else if (mode == 4) document->highlighted().erase(id);
    else if (mode != 1 && mode != 2) return RTERROR;
    // Modes 1 and 2 leave the highlighting alone and only reach this request.
    if (AcApDocumentHost* host = acDocManager->host()) host->redrawNeeded(document);
    return RTNORM;
}

int acdbSetDbmod(AcDbDatabase* database, int newValue)
{
    // The index operator adds a zero entry for a database not met before, so its first old value
    // is 0.
    int& flag = g_modified[database];
    int old = flag;
    flag = newValue;
    return old;
}

int acdbGetDbmod(AcDbDatabase* database)
{
    // Looked up with find, so that asking adds no entry.
    auto found = g_modified.find(database);
    return found == g_modified.end() ? 0 : found->second;
}

// ---- Editor reactors -----------------------------------------------------------------------------

AcEditor* AcEditor::cast(const AcRxObject* object)
{
    // Identity decides, not class: only the host services' own editor passes.
    return object == &arx::TheHostServices().editor ? &arx::TheHostServices().editor : nullptr;
}

void AcEditor::addReactor(AcEditorReactor* reactor)
{
    // A reactor added twice is kept once; otherwise it would hear of each command twice.
    if (reactor && std::find(m_reactors.begin(), m_reactors.end(), reactor) == m_reactors.end()) {
        m_reactors.push_back(reactor);
    }
}

void AcEditor::removeReactor(AcEditorReactor* reactor)
{
    std::erase(m_reactors, reactor);
}

// A reactor may remove itself while notified: walk a copy.
void AcEditor::sendCommandWillStart(const ACHAR* name)
{
    for (AcEditorReactor* r : std::vector<AcEditorReactor*>(m_reactors)) r->commandWillStart(name);
}

void AcEditor::sendCommandEnded(const ACHAR* name)
{
    // A reactor added during the walk is not in the copy and hears its first notice with the next
    // event.
    for (AcEditorReactor* r : std::vector<AcEditorReactor*>(m_reactors)) r->commandEnded(name);
}

void AcEditor::sendCommandCancelled(const ACHAR* name)
{
    for (AcEditorReactor* r : std::vector<AcEditorReactor*>(m_reactors)) r->commandCancelled(name);
}

void AcEditor::sendCommandFailed(const ACHAR* name)
{
    for (AcEditorReactor* r : std::vector<AcEditorReactor*>(m_reactors)) r->commandFailed(name);
}
