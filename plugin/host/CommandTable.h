// The plug-in's commands, all in one group.
#pragma once

#include <tchar.h>

#define COMMAND_GROUP _T("TREVALO_CMP")

// Registers the commands in table order; the results of the host's registration are not examined.
void RegisterCommands();
void RemoveCommands();
