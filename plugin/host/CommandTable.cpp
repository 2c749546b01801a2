/*
 * Puts the plug-in's commands on the host's command stack under a single group name, so that
 * unloading can take them off by that name without going through the table.
 */
#include "host/CommandTable.h"

#include "dialogs/AboutCommand.h"
#include "jobs/CommandLineCompare.h"
#include "jobs/CompareDialogCommand.h"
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

// In table order.
const CommandEntry kCommands[] = {
    {_T("CMPDWG"), &CmdCompareDialog},
    {_T("-CMPDWG"), &CmdCompareCommandLine},
    {_T("CMPSHOW"), &CmdShowResult},
    {_T("CMPABOUT"), &CmdAbout},
};

}  // namespace

void RegisterCommands()
{
    AcEdCommandStack* commands = acedRegCmds;
    if (!commands) return;
    for (const CommandEntry& entry : kCommands) {
        // The same word serves as global and local name, so a command is typed alike in every
        // language of the host.
        commands->addCommand(COMMAND_GROUP, entry.name, entry.name, kCommandFlags, entry.handler, nullptr, -1,
                             nullptr, nullptr);
    }
}

// The stack holds pointers to handlers in this module, so the group has to go before the module's
// code does.
void RemoveCommands()
{
    if (AcEdCommandStack* commands = acedRegCmds) commands->removeGroup(COMMAND_GROUP);
}
