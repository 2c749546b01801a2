// cadhost: the stand-in host application. With --console it runs without windows, taking command
// lines from a script file or standard input and printing the command line to standard output.
#include "CommandProcessor.h"
#include "HostCommands.h"

#include <acdocman.h>
#include <rxregsvc.h>

#include <TextConversion.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

class StreamLines : public LineSource {
public:
    explicit StreamLines(std::istream& in) : m_in(in) {}
    bool nextLine(TString& line) override
    {
        std::string utf8;
        if (!std::getline(m_in, utf8)) return false;
        line = cadtext::FromUtf8(utf8);
        return true;
    }

private:
    std::istream& m_in;
};

void Usage()
{
    std::fprintf(stderr,
                 "usage: cadhost%d --console [--load MODULE]... [SCRIPT]\n"
                 "  --console      run without windows; command lines come from SCRIPT or standard input\n"
                 "  --load MODULE  load an application module before the first command\n",
                 CADPLATFORM_RELEASE);
}

}  // namespace

int main(int argc, char** argv)
{
    bool console = false;
    std::vector<std::string> modules;
    std::string script;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--console") console = true;
        else if (arg == "--load" && i + 1 < argc) modules.push_back(argv[++i]);
        else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else if (!arg.empty() && arg[0] != '-' && script.empty()) script = arg;
        else {
            Usage();
            return 2;
        }
    }
    if (!console) {
        std::fprintf(stderr, "cadhost: only --console is available in this build\n");
        Usage();
        return 2;
    }

    std::ifstream file;
    if (!script.empty()) {
        file.open(script);
        if (!file) {
            std::fprintf(stderr, "cadhost: cannot read script %s\n", script.c_str());
            return 2;
        }
    }
    StreamLines lines(script.empty() ? std::cin : file);
    CommandProcessor processor(lines, [](const std::string& text) { std::cout << text << std::flush; });
    RegisterHostCommands(&processor);
    for (const std::string& module : modules) HostLoadApplication(cadtext::FromUtf8(module));

    processor.runAll();
    const bool ok = !processor.hadErrors();

    acrxDynamicLinker->unloadAll();
    acDocManager->closeAll();
    RemoveHostCommands();
    return ok ? 0 : 1;
}
