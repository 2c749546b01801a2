// The headless host for one run: the command processor reading a line source, the host's commands
// and menus, and the modules loaded as APPLOAD loads them. When it ends, the modules unload and the
// documents close, as at the end of the host's console mode.
#pragma once

#include "CommandProcessor.h"

#include <functional>
#include <string>

class ConsoleSession {
public:
    ConsoleSession(LineSource& lines, std::function<void(const std::string&)> output);
    ~ConsoleSession();
    ConsoleSession(const ConsoleSession&) = delete;
    ConsoleSession& operator=(const ConsoleSession&) = delete;

    // Loads a module as APPLOAD does, with its messages; true when it is loaded.
    bool loadModule(const std::string& path);
    // Runs every line of the source; true when the script ran to its end without a failed line.
    bool runAll();
    CommandProcessor& processor() { return m_processor; }

private:
    CommandProcessor m_processor;
};
