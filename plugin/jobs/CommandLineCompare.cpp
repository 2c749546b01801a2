#include "jobs/CommandLineCompare.h"

#include "jobs/CompareJob.h"
#include "settings/SettingsStore.h"

#include <aced.h>
#include <windows.h>

namespace {

// A reply naming nothing that exists ends the command, silently, as a cancelled prompt does.
bool AskExistingPath(const TCHAR* prompt, TCHAR* reply)
{
    if (acedGetString(1, prompt, reply, kTextBufferSize) != RTNORM) return false;
    return PathFileExists(reply) != FALSE;
}

}  // namespace

void CmdCompareCommandLine()
{
    TCHAR drawing1[kTextBufferSize] = {0};
    TCHAR drawing2[kTextBufferSize] = {0};
    if (!AskExistingPath(_T("\nPath of drawing 1:"), drawing1)) return;
    if (!AskExistingPath(_T("\nPath of drawing 2:"), drawing2)) return;
    RunCompareJob(drawing1, drawing2, true);
}
