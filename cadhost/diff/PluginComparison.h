// The comparison itself, as a user runs it: the plug-in module loaded into the headless host as
// APPLOAD loads it, and -CMPDWG given the two drawings at its prompts. What the plug-in leaves is its
// result folder, found through the two result drawings it opened as documents.
#pragma once

#include <string>

struct PluginComparison {
    bool done = false;
    bool moduleLoaded = false;
    std::string resultFolder;  // ending in "/"
    std::string oldResultDrawing;  // compare1.dwg, as the plug-in named it
    std::string newResultDrawing;  // compare2.dwg
    std::string hostOutput;    // the command line, as the console would have shown it
    std::string failure;       // why not, when not done
};

// drawing1 and drawing2 are absolute paths without line breaks. With echo, the command line goes to
// standard error as it is printed.
PluginComparison RunPluginComparison(const std::string& modulePath, const std::string& drawing1,
                                     const std::string& drawing2, bool echo);
