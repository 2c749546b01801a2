// The headless host for one run: the command processor reading a line source, the host's commands
// and menus, and the modules loaded as APPLOAD loads them. When it ends, the modules unload and the
// documents close, as at the end of the host's console mode. What each command came to is kept as
// data, for callers that must know more than the command line's text.
#pragma once

#include "CommandProcessor.h"

#include <functional>
#include <string>
#include <vector>

class ConsoleSession {
public:
    ConsoleSession(LineSource& lines, std::function<void(const std::string&)> output);
    ~ConsoleSession();
    ConsoleSession(const ConsoleSession&) = delete;
    ConsoleSession& operator=(const ConsoleSession&) = delete;

    // Loads a module as APPLOAD does, with its messages; true when it is loaded. The loading is
    // an outcome of its own, named APPLOAD.
    bool loadModule(const std::string& path);
    // Runs every line of the source; true when the script ran to its end without a failed line.
    bool runAll();
    CommandProcessor& processor() { return m_processor; }

    // Every outcome so far, module loads included, in the order they ended.
    const std::vector<CommandOutcome>& outcomes() const { return m_outcomes; }
    // The last of them; null before the first.
    const CommandOutcome* lastOutcome() const { return m_outcomes.empty() ? nullptr : &m_outcomes.back(); }

private:
    std::vector<CommandOutcome> m_outcomes;  // before the processor, which tells it to the end
    CommandProcessor m_processor;
};
