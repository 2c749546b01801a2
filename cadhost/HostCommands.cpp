/*
 * Implements the host's built-in commands and enters them in the command registry from one table.
 * Each command prompts for text, parses it and acts through the document manager or the module
 * linker, reporting errors through the shared command processor. That processor is set by
 * RegisterHostCommands and cleared by RemoveHostCommands, so the commands and HostLoadApplication
 * belong between those two calls.
 */
#include "HostCommands.h"

#include "CommandProcessor.h"

#include <accmd.h>
#include <acdocman.h>
#include <aced.h>
#include <hostapp.h>
#include <rxregsvc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwctype>

namespace {

// Not owned, and used without a null check.
CommandProcessor* g_processor = nullptr;
constexpr size_t kReply = 1024;

TString Reply(const TCHAR* prompt, bool allowBlanks, bool& ok)
{
    // Starts empty, so a prompt that ends without writing gives an empty string; ok tells that
    // apart from a plain Enter.
    TCHAR buffer[kReply] = {0};
    ok = acedGetString(allowBlanks ? 1 : 0, prompt, buffer, kReply) == RTNORM;
    return buffer;
}

// A prompt for a point: typed as x,y, or picked in the drawing.
TString PointReply(const TCHAR* prompt, bool& ok)
{
    TString reply;
    // HostWindow sends a click as "x,y" text, so picked and typed points are parsed alike. The
    // reply can also be a keyword, which ZOOM relies on.
    ok = g_processor->readPoint(prompt, reply) == RTNORM;
    return reply;
}

TString Upper(TString text)
{
    // Changes only a to z, which is enough for keywords; other letters stay as typed.
    for (TCHAR& c : text) {
        if (c >= _T('a') && c <= _T('z')) c = static_cast<TCHAR>(c - _T('a') + _T('A'));
    }
    return text;
}

bool ParsePoint(const TString& text, double& x, double& y)
{
    std::string utf8 = cadtext::ToUtf8(text);
    char* end = nullptr;
    x = std::strtod(utf8.c_str(), &end);
    // The comma must directly follow the first number: "3,4" and "3, 4" pass, "3 ,4" does not.
    // Text after the second number is ignored.
    if (end == utf8.c_str() || *end != ',') return false;
    const char* second = end + 1;
    y = std::strtod(second, &end);
    return end != second;
}

bool ParseNumber(const TString& text, double& value, TString& suffix)
{
    std::string utf8 = cadtext::ToUtf8(text);
    char* end = nullptr;
    value = std::strtod(utf8.c_str(), &end);
    if (end == utf8.c_str()) return false;
    // What follows the number comes back in capitals: "2xp" gives 2 and "XP", "40" gives 40 and an
    // empty suffix.
    suffix = Upper(cadtext::FromUtf8(end));
    return true;
}

// Carries the path in and the status out through the single untyped pointer the callback receives.
struct OpenRequest {
    TString path;
    Acad::ErrorStatus status = Acad::eOk;
};

void OpenInApplicationContext(void* data)
{
    auto* request = static_cast<OpenRequest*>(data);
    request->status = acDocManager->appContextOpenDocument(request->path.c_str());
}

void CmdOpen()
{
    bool ok = false;
    TString path = Reply(_T("\nEnter name of drawing to open: "), true, ok);
    if (!ok || path.empty()) return;
    OpenRequest request{path};
    // The request lives on this stack frame and its status is read next, so the callback must have
    // finished when this returns.
    acDocManager->executeInApplicationContext(&OpenInApplicationContext, &request);
    if (request.status != Acad::eOk) {
        TString message = TString(_T("Cannot open drawing \"")) + path + _T("\": ") +
                          cadtext::FromUtf8(acadErrorStatusText(request.status));
        const std::string reason = arx::TakeReadFailureNote();
        if (!reason.empty()) message += _T("\n") + cadtext::FromUtf8(reason);
        g_processor->reportError(message);
    }
}

void CmdClose()
{
    AcApDocument* document = acDocManager->curDocument();
    if (!document) {
        g_processor->reportError(_T("No drawing is open."));
        return;
    }
    acDocManager->closeDocument(document);
}

void CmdZoom()
{
    AcApDocument* document = acDocManager->curDocument();
    if (!document) {
        g_processor->reportError(_T("No drawing is open."));
        return;
    }
    bool ok = false;
    // Asked as a point prompt so that a click, or a typed x,y, can start a window without the
    // Window keyword.
    TString option = Upper(PointReply(_T("\nSpecify corner of window, enter a scale factor (nX or nXP), or\n"
                                         "[All/Center/Extents/Previous/Window] <real time>: "), ok));
    if (!ok) return;
    DocumentView view = document->view();
    double x = 0, y = 0, value = 0;
    TString suffix;
    if (option.empty()) return;  // real time: nothing to do without a mouse
    if (option == _T("E") || option == _T("EXTENTS") || option == _T("A") || option == _T("ALL")) {
        acDocManager->zoomExtents(document);
        return;
    }
    if (option == _T("P") || option == _T("PREVIOUS")) {
        auto& previous = document->previousViews();
        if (previous.empty()) {
            acutPrintf(_T("\nNo previous view saved."));
            return;
        }
        // Copied before the pop, which destroys the stored element.
        DocumentView back = previous.back();
        previous.pop_back();
        acDocManager->setView(document, back, false);
        return;
    }
    if (option == _T("C") || option == _T("CENTER")) {
        TString centre = PointReply(_T("\nSpecify center point: "), ok);
        if (!ok) return;
        if (!ParsePoint(centre, x, y)) {
            g_processor->reportError(_T("Requires a point as x,y."));
            return;
        }
        TString height = Reply(_T("\nEnter magnification or height: "), false, ok);
        if (!ok) return;
        view.center = AcGePoint2d(x, y);
        // With a height of 100, "2x" gives 50 and "40" gives 40. A reply that is no positive
        // number keeps the height and only moves the centre.
        if (ParseNumber(height, value, suffix) && value > 0) view.height = suffix == _T("X") ? view.height / value : value;
        acDocManager->setView(document, view);
        return;
    }
    bool window = option == _T("W") || option == _T("WINDOW");
    double x1 = 0, y1 = 0;
    // Tried before the scale factor, because "2,3" also begins with a number.
    if (!window && ParsePoint(option, x1, y1)) window = true;  // a first corner typed at once
    else if (window) {
        TString first = PointReply(_T("\nSpecify first corner: "), ok);
        if (!ok) return;
        if (!ParsePoint(first, x1, y1)) {
            g_processor->reportError(_T("Requires a point as x,y."));
            return;
        }
    }
    if (window) {
        TString second = PointReply(_T("\nSpecify opposite corner: "), ok);
        if (!ok) return;
        double x2 = 0, y2 = 0;
        // Equal corners would give a height of zero. A window flat in one direction passes, as the
        // other still gives a height.
        if (!ParsePoint(second, x2, y2) || (x1 == x2 && y1 == y2)) {
            g_processor->reportError(_T("Requires a window of two different corners."));
            return;
        }
        const double aspect = view.screenHeight > 0 ? double(view.screenWidth) / view.screenHeight : 1.0;
        view.center = AcGePoint2d((x1 + x2) / 2, (y1 + y2) / 2);
        // Takes the larger need so the whole window fits, whichever way the corners were given.
        // For 200 by 50 units in an 800 by 400 view, the aspect is 2 and the height max(50, 100) =
        // 100.
        view.height = std::max(std::abs(y2 - y1), std::abs(x2 - x1) / aspect);
        acDocManager->setView(document, view);
        return;
    }
    if (ParseNumber(option, value, suffix) && value > 0 && (suffix.empty() || suffix == _T("X") || suffix == _T("XP"))) {
        view.height = suffix.empty() ? view.height / value : view.height / value;
        acDocManager->setView(document, view);
        return;
    }
    // Zero or negative factors and unknown suffixes end here too.
    g_processor->reportError(_T("Invalid option keyword: ") + option);
}

void LoadApplication(const TString& path)
{
    TString why;
    if (acrxDynamicLinker->loadModule(path.c_str(), why)) {
        acutPrintf(_T("\n%s successfully loaded."), path.c_str());
    } else {
        g_processor->reportError(TString(_T("Unable to load ")) + path + _T(": ") + why);
    }
}

void UnloadApplication(const TString& name)
{
    TString why;
    if (acrxDynamicLinker->unloadModule(name.c_str(), why)) {
        acutPrintf(_T("\n%s successfully unloaded."), name.c_str());
    } else {
        g_processor->reportError(TString(_T("Unable to unload ")) + name + _T(": ") + why);
    }
}

void CmdAppload()
{
    bool ok = false;
    TString path = Reply(_T("\nApplication to load: "), true, ok);
    if (ok && !path.empty()) LoadApplication(path);
}

void ListCommands()
{
    AcEdCommandStack* commands = acedRegCmds;
    for (const TString& group : commands->groupNames()) {
        acutPrintf(_T("\nGroup %s:"), group.c_str());
        for (const AcEdCommand* command : commands->commandsOf(group.c_str())) {
            acutPrintf(_T(" %s"), command->globalCmdName());
        }
    }
}

void CmdArx()
{
    bool ok = false;
    TString option = Upper(Reply(_T("\nEnter an option [?/Load/Unload/Commands]: "), false, ok));
    if (!ok) return;
    if (option == _T("?")) {
        for (const TString& path : acrxDynamicLinker->loadedModules()) acutPrintf(_T("\n%s"), path.c_str());
    } else if (option == _T("L") || option == _T("LOAD")) {
        TString path = Reply(_T("\nApplication to load: "), true, ok);
        if (ok && !path.empty()) LoadApplication(path);
    } else if (option == _T("U") || option == _T("UNLOAD")) {
        TString name = Reply(_T("\nApplication to unload: "), true, ok);
        if (ok && !name.empty()) UnloadApplication(name);
    } else if (option == _T("C") || option == _T("COMMANDS")) {
        ListCommands();
    } else {
        g_processor->reportError(_T("Invalid option keyword: ") + option);
    }
}

void CmdQuit()
{
    // Only leaves a request: HostWindow checks it after the line has run and then closes the
    // window.
    g_processor->requestQuit();
}

struct HostCommand {
    const TCHAR* name;
    AcRxFunctionPtr function;
    int32_t flags;
};

// ZOOM is transparent so that it can run inside another command's prompt, as 'zoom. OPEN and CLOSE
// are session commands because they change which documents are open.
const HostCommand kHostCommands[] = {
    {_T("OPEN"), &CmdOpen, ACRX_CMD_MODAL | ACRX_CMD_SESSION},
    {_T("CLOSE"), &CmdClose, ACRX_CMD_MODAL | ACRX_CMD_SESSION},
    {_T("ZOOM"), &CmdZoom, ACRX_CMD_TRANSPARENT},
    {_T("APPLOAD"), &CmdAppload, ACRX_CMD_MODAL},
    {_T("ARX"), &CmdArx, ACRX_CMD_MODAL},
    {_T("QUIT"), &CmdQuit, ACRX_CMD_MODAL},
};

}  // namespace

void RegisterHostCommands(CommandProcessor* processor)
{
    // Set before the first command is added, so none can run without a processor.
    g_processor = processor;
    for (const HostCommand& command : kHostCommands) {
        acedRegCmds->addCommand(HOST_COMMAND_GROUP, command.name, command.name, command.flags, command.function);
    }
}

void RemoveHostCommands()
{
    // The commands go first; after that the pointer they use can be cleared.
    acedRegCmds->removeGroup(HOST_COMMAND_GROUP);
    g_processor = nullptr;
}

void HostLoadApplication(const TString& path)
{
    // A failed load is reported through g_processor, so the commands must be registered before
    // this is called.
    LoadApplication(path);
}
