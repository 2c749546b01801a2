// The host's own commands: OPEN, CLOSE, ZOOM, APPLOAD, ARX and QUIT.
#pragma once

class CommandProcessor;

#define HOST_COMMAND_GROUP _T("CADHOST")

void RegisterHostCommands(CommandProcessor* processor);
void RemoveHostCommands();

#include <standin_os.h>

// Loads a module as APPLOAD does, with the same messages (the --load option).
void HostLoadApplication(const TString& path);
