#include "jobs/CommandLineCompare.h"

#include "jobs/CompareJob.h"
#include "module/ModuleStrings.h"
#include "settings/SettingsStore.h"

#include <aced.h>
#include <windows.h>

#include <utility>

namespace {

// One character more than a path may hold: a reply that fills it was cut by the host.
constexpr int kReplyBufferSize = kTextBufferSize + 1;

enum class Reply { kPath, kNone, kRefused };

// A cancelled prompt or an empty reply ends the command without a word. A path that names nothing,
// or is too long to be taken whole (cut, it would name another file), ends it saying so, as a
// failure.
Reply AskExistingPath(int promptId, TString& path)
{
    TCHAR reply[kReplyBufferSize] = {0};
    if (acedGetString(1, ModuleString(promptId).c_str(), reply, kReplyBufferSize) != RTNORM || !*reply) {
        return Reply::kNone;
    }
    if (_tcslen(reply) >= static_cast<size_t>(kTextBufferSize)) {
        acutPrintf(ModuleString(IDS_PATH_TOO_LONG).c_str());
        return Reply::kRefused;
    }
    if (!PathFileExists(reply)) {
        acutPrintf(ModuleString(IDS_DRAWING_MISSING).c_str(), reply);
        return Reply::kRefused;
    }
    path = reply;
    return Reply::kPath;
}

bool AskBothAndCompare()
{
    TString drawing1;
    TString drawing2;
    for (auto [promptId, path] : {std::pair{IDS_PROMPT_DRAWING1, &drawing1}, std::pair{IDS_PROMPT_DRAWING2, &drawing2}}) {
        const Reply reply = AskExistingPath(promptId, *path);
        if (reply != Reply::kPath) return reply == Reply::kNone;
    }
    return RunCompareJob(drawing1.c_str(), drawing2.c_str(), true);
}

}  // namespace

void CmdCompareCommandLine()
{
    // The job said why; a script that ran this learns that it failed.
    if (!AskBothAndCompare()) arx::ReportCommandFailure();
}
