#include "PluginComparison.h"

#include "ConsoleSession.h"

#include <acdocman.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

class ScriptLines : public LineSource {
public:
    explicit ScriptLines(std::vector<std::string> lines) : m_lines(std::move(lines)) {}
    Status nextLine(TString& line) override
    {
        if (m_next >= m_lines.size()) return kEnded;
        line = cadtext::FromUtf8(m_lines[m_next++]);
        return kLine;
    }

private:
    std::vector<std::string> m_lines;
    size_t m_next = 0;
};

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The lines of the command line that tell what went wrong: the plug-in reports a drawing it cannot
// read or a save that failed there; prompts, echoes and progress say nothing of it.
std::string Complaints(const std::string& output)
{
    std::istringstream in(output);
    std::string line, text;
    while (std::getline(in, line)) {
        const size_t cr = line.find_last_of('\r');
        if (cr != std::string::npos) line = line.substr(cr + 1);  // a progress line rewritten in place
        if (line.empty() || line.rfind("Command:", 0) == 0 || line.rfind("Path of drawing", 0) == 0) continue;
        if (line.find("Comparing, please wait") != std::string::npos || line.find("successfully loaded") != std::string::npos) continue;
        if (!text.empty()) text += ' ';
        text += line;
    }
    return text;
}

}  // namespace

PluginComparison RunPluginComparison(const std::string& modulePath, const std::string& drawing1,
                                     const std::string& drawing2, bool echo)
{
    PluginComparison run;
    ScriptLines lines({"-CMPDWG", drawing1, drawing2});
    ConsoleSession session(lines, [&](const std::string& text) {
        run.hostOutput += text;
        if (echo) std::cerr << text << std::flush;
    });
    if (!session.loadModule(modulePath)) {
        run.failure = "cannot load the plug-in: " + Complaints(run.hostOutput);
        return run;
    }
    run.moduleLoaded = true;
    session.runAll();

    // The job opens its two result drawings, the old one first, when both are saved.
    std::vector<std::string> opened;
    std::unique_ptr<AcApDocumentIterator> it(acDocManager->newAcApDocumentIterator());
    for (; it && !it->done(); it->step()) opened.push_back(cadtext::ToUtf8(it->document()->fileName()));
    if (opened.size() != 2 || FolderOf(opened[0]).empty() || FolderOf(opened[0]) != FolderOf(opened[1])) {
        const std::string complaints = Complaints(run.hostOutput);
        run.failure = "the comparison did not finish" + (complaints.empty() ? std::string(".") : ": " + complaints);
        return run;
    }
    run.done = true;
    run.oldResultDrawing = opened[0];
    run.newResultDrawing = opened[1];
    run.resultFolder = FolderOf(opened[0]);
    return run;
}
