// The comparison itself, as a user runs it: the plug-in module loaded into the headless host as
// APPLOAD loads it, and -CMPDWG given the two drawings at its prompts. Whether it compared, and
// where its result folder is, come from the command's outcome as the host saw it, never from the
// text it printed: the job opens its two result drawings, the old one first, once both are saved,
// and only then.
#pragma once

#include <string>

struct CommandOutcome;

struct PluginComparison {
    bool done = false;
    bool moduleLoaded = false;
    std::string resultFolder;  // ending in "/"
    std::string oldResultDrawing;  // compare1.dwg, as the plug-in named it
    std::string newResultDrawing;  // compare2.dwg
    std::string hostOutput;    // the command line, as the console would have shown it
    std::string failure;       // why not, when not done: what the command said
};

// drawing1 and drawing2 are absolute paths without line breaks. With echo, the command line goes to
// standard error as it is printed.
PluginComparison RunPluginComparison(const std::string& modulePath, const std::string& drawing1,
                                     const std::string& drawing2, bool echo);

// What -CMPDWG's outcome tells: done when the command ended with two result drawings open, both in
// one folder, which is the result folder; else the failure, with the lines the command printed.
PluginComparison ReadComparisonOutcome(const CommandOutcome& outcome);
