// cadhost: the stand-in host application. Without options it opens its main window; with --console
// it runs without windows, taking command lines from a script file or standard input and printing
// the command line to standard output.
#include "CommandProcessor.h"
#include "ConsoleSession.h"
#include "HostCommands.h"
#include "HostIcon.h"
#include "HostWindow.h"

#include <acdocman.h>
#include <hostapp.h>
#include <rxregsvc.h>

#include <standin_os.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Feeds a session from any input stream, held by reference, so the stream must outlive this
// object. A last line without a line break is still delivered; at the end, or on a read error,
// line is left untouched.
class StreamLines : public LineSource {
public:
    explicit StreamLines(std::istream& in) : m_in(in) {}
    Status nextLine(TString& line) override
    {
        std::string utf8;
        if (!std::getline(m_in, utf8)) return kEnded;
        line = cadtext::FromUtf8(utf8);
        return kLine;
    }

private:
    std::istream& m_in;
};

// Goes to standard error even for --help; the caller picks the status, 0 for help and 2 for
// refused arguments.
void Usage()
{
    std::fprintf(stderr,
                 "usage: cadhost%d [OPTION]... [DRAWING]...\n"
                 "       cadhost%d --console [OPTION]... [SCRIPT]\n"
                 "  --console                 run without windows; command lines come from SCRIPT or standard input\n"
                 "  --load MODULE             load an application module before the first command\n"
                 "  --dwg-converter TEMPLATE  convert DWG files with this command instead of LibreDWG, run without\n"
                 "                            a shell; {input} and {output} stand for the DWG and the DXF file,\n"
                 "                            e.g. \"dwg2dxf -y -o {output} {input}\" (or DWGDELTA_DWG_CONVERTER)\n"
                 "  --dwg-timeout SECONDS     stop a DWG conversion that runs longer (default 300, or\n"
                 "                            DWGDELTA_DWG_TIMEOUT)\n",
                 CADPLATFORM_RELEASE, CADPLATFORM_RELEASE);
}

// Returns 2 when the script cannot be opened, before any module is loaded, otherwise 0 or 1 by
// what runAll reports.
int RunConsole(const std::vector<std::string>& modules, const std::string& script)
{
    // Declared outside the branch because the line source below keeps a reference to it for the
    // whole session.
    std::ifstream file;
    if (!script.empty()) {
        file.open(script);
        if (!file) {
            std::fprintf(stderr, "cadhost: cannot read script %s\n", script.c_str());
            return 2;
        }
    }
    StreamLines lines(script.empty() ? std::cin : file);
    // Flushed after each piece, so that a program reading through a pipe sees the output as it is
    // made.
    ConsoleSession session(lines, [](const std::string& text) { std::cout << text << std::flush; });
    for (const std::string& module : modules) session.loadModule(module);
    return session.runAll() ? 0 : 1;
}

// argc is taken by reference because QApplication keeps a reference to it, which must stay valid
// as long as the application object; main's own variable does.
int RunWindowed(int& argc, char** argv, const std::vector<std::string>& modules, const std::vector<std::string>& drawings)
{
    QApplication application(argc, argv);
    // Every window of the host carries its icon, dialogs and message boxes too.
    QApplication::setWindowIcon(HostIcon());
    HostWindow window;
    window.resize(1280, 860);
    window.show();
    // Modules are loaded before the drawings are opened, so they are already there when the first
    // OPEN runs.
    for (const std::string& module : modules) HostLoadApplication(cadtext::FromUtf8(module));
    for (const std::string& drawing : drawings) window.runCommandLine(QStringLiteral("OPEN ") + QString::fromStdString(drawing));
    const int status = application.exec();
    // Modules go while the window they may have put bars into is still there.
    acrxDynamicLinker->unloadAll();
    return status;
}

}  // namespace

// The plain arguments are drawings in windowed mode and the script in console mode, which is known
// only once all are read, so their number is checked after the loop. An option that lacks its
// value, such as a final --load, falls through to the last branch and ends with the usage and
// status 2.
int main(int argc, char** argv)
{
    bool console = false;
    std::vector<std::string> modules;
    std::vector<std::string> files;
    arx::DwgConverterSettings converter;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--console") console = true;
        else if (arg == "--load" && i + 1 < argc) modules.push_back(argv[++i]);
        else if (arg == "--dwg-converter" && i + 1 < argc) converter.commandTemplate = argv[++i];
        else if (arg == "--dwg-timeout" && i + 1 < argc) {
            char* end = nullptr;
            converter.timeLimitSeconds = std::strtod(argv[++i], &end);
            // Written as a negated comparison so that NaN is refused as well as zero and negative
            // numbers. The end check refuses trailing text: "2.5" passes, "30s" does not.
            if (!(converter.timeLimitSeconds > 0) || *end != 0) {
                Usage();
                return 2;
            }
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else if (!arg.empty() && arg[0] != '-') files.push_back(arg);
        else {
            Usage();
            return 2;
        }
    }
    // Set before either mode starts, so that it already holds for the first drawing opened.
    arx::SetDwgConverter(converter);
    if (!console) return RunWindowed(argc, argv, modules, files);
    if (files.size() > 1) {
        Usage();
        return 2;
    }
    // An empty name makes RunConsole read standard input.
    return RunConsole(modules, files.empty() ? std::string() : files.front());
}
