// A desktop of the test's own: the search path holds only the test's programs (an opener in place of
// xdg-open, an answer in place of xdg-mime, browsers), and the desktop entries come from the test's
// data folders. Each program writes its arguments to a log, so a test sees exactly what was started
// and with what; no real opener or browser is ever reached. The environment is restored at the end.
#pragma once

#include "ScratchFolder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fixtures {

class FakeDesktop {
public:
    explicit FakeDesktop(const ScratchFolder& scratch)
        : m_bin(scratch.File("desktop-bin")), m_data(scratch.File("desktop-data")), m_systemData(scratch.File("desktop-system"))
    {
        std::filesystem::create_directories(m_bin);
        std::filesystem::create_directories(m_data + "/applications");
        std::filesystem::create_directories(m_systemData + "/applications");
        for (const char* name : {"PATH", "XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
            const char* value = std::getenv(name);
            m_saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
        }
        ::setenv("PATH", m_bin.c_str(), 1);
        ::setenv("XDG_DATA_HOME", m_data.c_str(), 1);
        ::setenv("XDG_DATA_DIRS", m_systemData.c_str(), 1);
    }
    ~FakeDesktop()
    {
        for (const auto& [name, value] : m_saved) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }
    FakeDesktop(const FakeDesktop&) = delete;
    FakeDesktop& operator=(const FakeDesktop&) = delete;

    // A program on the search path that logs its arguments (one a line, after a "call" line) and
    // then runs the shell text given (exit 2, sleep and the like; absolute paths only).
    void AddProgram(const std::string& name, const std::string& then = "exit 0")
    {
        const std::string path = m_bin + "/" + name;
        WriteBytes(path, "#!/bin/sh\n"
                         "{ printf 'call\\n'; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } >> '" + LogOf(name) + "'\n" +
                             then + "\n");
        ::chmod(path.c_str(), 0755);
    }
    // The desktop's opener, ending with the status given.
    void AddOpener(int status) { AddProgram("xdg-open", "exit " + std::to_string(status)); }
    // xdg-mime naming the desktop entry of the http handler.
    void AddMimeAnswer(const std::string& desktopId) { AddProgram("xdg-mime", "printf '%s\\n' '" + desktopId + "'"); }
    // A desktop entry in the user's data folder (or the system's).
    void AddDesktopEntry(const std::string& fileName, const std::string& text, bool system = false)
    {
        const std::string path = (system ? m_systemData : m_data) + "/applications/" + fileName;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteBytes(path, text);
    }

    // Each start of the program, with its arguments; empty when it never ran.
    std::vector<std::vector<std::string>> Calls(const std::string& name) const
    {
        std::vector<std::vector<std::string>> calls;
        const std::string log = ReadBytes(LogOf(name));
        size_t start = 0;
        while (start < log.size()) {
            const size_t end = log.find('\n', start);
            const std::string line = log.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (line == "call") {
                calls.emplace_back();
            } else if (!calls.empty()) {
                calls.back().push_back(line);
            }
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return calls;
    }

    const std::string& Bin() const { return m_bin; }

private:
    std::string LogOf(const std::string& name) const { return m_bin + "/" + name + ".log"; }

    std::string m_bin;
    std::string m_data;
    std::string m_systemData;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

}  // namespace fixtures
