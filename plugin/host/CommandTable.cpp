#include "host/CommandTable.h"

#include "jobs/CommandLineCompare.h"
#include "results/ShowResultCommand.h"

#include <accmd.h>
#include <rxregsvc.h>

namespace {

struct CommandEntry {
    const TCHAR* name;
    AcRxFunctionPtr handler;
};

// Transparent, and may use the pick-first selection.
constexpr int32_t kCommandFlags = ACRX_CMD_TRANSPARENT | ACRX_CMD_USEPICKSET;

// In table order. The dialog command and the About box join the table with their dialogs.
const CommandEntry kCommands[] = {
    {_T("-CMPDWG"), &CmdCompareCommandLine},
    {_T("CMPSHOW"), &CmdShowResult},
};

}  // namespace

void RegisterCommands()
{
    AcEdCommandStack* commands = acedRegCmds;
    if (!commands) return;
    for (const CommandEntry& entry : kCommands) {
        commands->addCommand(COMMAND_GROUP, entry.name, entry.name, kCommandFlags, entry.handler, nullptr, -1,
                             nullptr, nullptr);
    }
}

void RemoveCommands()
{
    if (AcEdCommandStack* commands = acedRegCmds) commands->removeGroup(COMMAND_GROUP);
}
