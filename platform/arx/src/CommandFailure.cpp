// A command's own report that it failed, handed to the host's command line.
#include "aced.h"
#include "hostapp.h"

void arx::ReportCommandFailure()
{
    if (CommandLine* commandLine = GetCommandLine()) commandLine->noteCommandFailure();
}
