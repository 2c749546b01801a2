#include "jobs/CommandLineCompare.h"

#include "jobs/CompareJob.h"
#include "module/ModuleStrings.h"
#include "settings/SettingsStore.h"

#include <aced.h>
#include <windows.h>

namespace {

// One character more than a path may hold: a reply that fills it was cut by the host.
constexpr int kReplyBufferSize = kTextBufferSize + 1;

// A reply naming nothing that exists ends the command, silently, as a cancelled prompt does. One
// too long for a path ends it with a word: cut, it would name another file.
bool AskExistingPath(int promptId, TString& path)
{
    TCHAR reply[kReplyBufferSize] = {0};
    if (acedGetString(1, ModuleString(promptId).c_str(), reply, kReplyBufferSize) != RTNORM) return false;
    if (_tcslen(reply) >= static_cast<size_t>(kTextBufferSize)) {
        acutPrintf(ModuleString(IDS_PATH_TOO_LONG).c_str());
        return false;
    }
    if (!PathFileExists(reply)) return false;
    path = reply;
    return true;
}

}  // namespace

void CmdCompareCommandLine()
{
    TString drawing1;
    TString drawing2;
    if (!AskExistingPath(IDS_PROMPT_DRAWING1, drawing1)) return;
    if (!AskExistingPath(IDS_PROMPT_DRAWING2, drawing2)) return;
    RunCompareJob(drawing1.c_str(), drawing2.c_str(), true);
}
