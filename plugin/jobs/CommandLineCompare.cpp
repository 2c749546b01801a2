#include "jobs/CommandLineCompare.h"

#include "jobs/CompareJob.h"
#include "module/ModuleStrings.h"
#include "settings/SettingsStore.h"

#include <aced.h>
#include <windows.h>

namespace {

// A reply naming nothing that exists ends the command, silently, as a cancelled prompt does.
bool AskExistingPath(int promptId, TCHAR* reply)
{
    if (acedGetString(1, ModuleString(promptId).c_str(), reply, kTextBufferSize) != RTNORM) return false;
    return PathFileExists(reply) != FALSE;
}

}  // namespace

void CmdCompareCommandLine()
{
    TCHAR drawing1[kTextBufferSize] = {0};
    TCHAR drawing2[kTextBufferSize] = {0};
    if (!AskExistingPath(IDS_PROMPT_DRAWING1, drawing1)) return;
    if (!AskExistingPath(IDS_PROMPT_DRAWING2, drawing2)) return;
    RunCompareJob(drawing1, drawing2, true);
}
