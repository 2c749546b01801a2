// What the host application gives the platform: the command line that prompts read from and that
// printing goes to. Only the host application includes this.
#pragma once

#include "AdAChar.h"

class AcDbDatabase;

#include <string>

namespace arx {

class CommandLine {
public:
    virtual ~CommandLine() = default;
    // Shows the prompt and waits for a reply: RTNORM with the reply, RTCAN on Esc or end of input.
    virtual int readReply(const std::basic_string<ACHAR>& prompt, bool allowBlanks, std::basic_string<ACHAR>& reply) = 0;
    virtual void print(const std::basic_string<ACHAR>& text) = 0;
};

// The command line in use (null: printing goes to standard output, prompts are cancelled).
void SetCommandLine(CommandLine* commandLine);
CommandLine* GetCommandLine();

// Makes a database the working one for data-list look-ups when no document is current.
void SetWorkingDatabase(AcDbDatabase* database);

// The host's main window (a QMainWindow), for the framework to parent its docking bars to; null in
// the console host.
void SetMainWindow(void* qMainWindow);
void* MainWindow();

// Moves on whenever an object of the database is changed (closed after an open for write), so that
// what was drawn from it can tell whether it is still current.
unsigned long long DatabaseChangeCount(const AcDbDatabase* database);

}  // namespace arx
