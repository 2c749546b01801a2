// dd_rc: the resource compiler of the build. Reads a resource script (and the headers and images
// it names) and writes the C++ source that registers those resources in the module.
//   dd_rc SCRIPT.rc -o OUTPUT.cpp [-I FOLDER]... [--depfile FILE]
#include "RcCodeWriter.h"
#include "RcParser.h"
#include "RcSymbols.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::cerr << "usage: dd_rc SCRIPT.rc -o OUTPUT.cpp [-I FOLDER]... [--depfile FILE]\n";
    return 2;
}

// A path in a Makefile rule, with the characters that would split or end it escaped.
std::string MakePath(const std::string& path)
{
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#') out += '\\';
        if (c == '$') out += '$';
        out += c;
    }
    return out;
}

// Writes next to the target and renames, so that a failed run never leaves half a source.
bool WriteFileWhole(const std::string& path, const std::string& text)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out || !(out << text) || !out.flush()) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string input;
    std::string output;
    std::string depfile;
    std::vector<std::string> includeFolders;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else if (argument == "-I" && i + 1 < argc) {
            includeFolders.push_back(argv[++i]);
        } else if (argument == "--depfile" && i + 1 < argc) {
            depfile = argv[++i];
        } else if (!argument.empty() && argument[0] != '-' && input.empty()) {
            input = argument;
        } else {
            return Usage();
        }
    }
    if (input.empty() || output.empty()) return Usage();
    if (!rc::SymbolTableIsSorted()) {
        std::cerr << "dd_rc: internal error: the table of built-in names is not sorted\n";
        return 3;
    }

    rc::RcScript script;
    rc::RcError error;
    if (!rc::CompileScriptFile(input, includeFolders, script, error)) {
        std::cerr << error.Describe() << '\n';
        return 1;
    }
    std::ostringstream source;
    rc::WriteResourceSource(script, input.substr(input.find_last_of('/') + 1), source);
    if (!WriteFileWhole(output, source.str())) {
        std::cerr << "dd_rc: cannot write " << output << '\n';
        return 1;
    }
    if (!depfile.empty()) {
        std::string rule = MakePath(output) + ":";
        for (const std::string& file : script.inputs) rule += " \\\n  " + MakePath(file);
        if (!WriteFileWhole(depfile, rule + "\n")) {
            std::cerr << "dd_rc: cannot write " << depfile << '\n';
            return 1;
        }
    }
    return 0;
}
