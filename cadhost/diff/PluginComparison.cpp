/*
 * Queues the command and both paths as script lines, runs them in a console session and turns the
 * recorded outcome into a PluginComparison. RunPluginComparison loads the module, notes how many
 * outcomes there are by then, runs the lines and hands the first new outcome to
 * ReadComparisonOutcome. Each way of failing leaves done false and fills failure, and the host's
 * output is kept in all cases.
 */
#include "PluginComparison.h"

#include "ConsoleSession.h"

#include <iostream>
#include <vector>

namespace {

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    // The slash is kept; a name without one gives an empty text, which ReadComparisonOutcome takes
    // as a failure.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The command's messages on one line, as the reason of a failure.
std::string Said(const CommandOutcome& outcome)
{
    std::string text;
    for (const std::string& line : outcome.messages) {
        if (!text.empty()) text += ' ';
        text += line;
    }
    return text;
}

}  // namespace

PluginComparison ReadComparisonOutcome(const CommandOutcome& outcome)
{
    PluginComparison run;
    run.moduleLoaded = true;
    const std::vector<std::string>& opened = outcome.openedDocuments;
    // The count is tested before the elements are read. "/r/compare1.dwg" and "/r/compare2.dwg"
    // pass, as both give "/r/".
    if (outcome.end != CommandOutcome::kEnded || opened.size() != 2 || FolderOf(opened[0]).empty() ||
        FolderOf(opened[0]) != FolderOf(opened[1])) {
        const std::string said = Said(outcome);
        run.failure = "the comparison did not finish" + (said.empty() ? std::string(".") : ": " + said);
        return run;
    }
    run.done = true;
    run.oldResultDrawing = opened[0];
    run.newResultDrawing = opened[1];
    run.resultFolder = FolderOf(opened[0]);
    return run;
}

PluginComparison RunPluginComparison(const std::string& modulePath, const std::string& drawing1,
                                     const std::string& drawing2, bool echo)
{
    // Declared before the session, because the session's output callback refers to it.
    std::string hostOutput;
    ScriptLines lines({"-CMPDWG", drawing1, drawing2});
    ConsoleSession session(lines, [&](const std::string& text) {
        hostOutput += text;
        if (echo) std::cerr << text << std::flush;
    });
    PluginComparison run;
    if (!session.loadModule(modulePath)) {
        run.failure = "cannot load the plug-in: " + Said(*session.lastOutcome());
        run.hostOutput = hostOutput;
        return run;
    }
    // The script's first command is the comparison; whatever its lines left over ran after it.
    const size_t first = session.outcomes().size();
    session.runAll();
    if (session.outcomes().size() > first) {
        run = ReadComparisonOutcome(session.outcomes()[first]);
    } else {
        run.moduleLoaded = true;
        run.failure = "the comparison did not run.";
    }
    // Set last, since the assignment from ReadComparisonOutcome replaces the whole struct.
    run.hostOutput = hostOutput;
    return run;
}
