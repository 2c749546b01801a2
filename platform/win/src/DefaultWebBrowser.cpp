// The desktop's web browser: xdg-mime names the desktop entry that handles http links, and the
// entry's Exec line is the command that opens a page.
#include "standin_os.h"

#include <ProcessLaunch.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::chrono::milliseconds kQueryTime(5000);

// Where desktop entries live: the user's data folder, then the system's, each with "applications".
std::vector<std::string> ApplicationFolders()
{
    std::vector<std::string> folders;
    const char* home = std::getenv("XDG_DATA_HOME");
    if (home && *home == '/') {
        folders.push_back(home);
    } else if (const char* user = std::getenv("HOME"); user && *user == '/') {
        folders.push_back(std::string(user) + "/.local/share");
    }
    const char* system = std::getenv("XDG_DATA_DIRS");
    std::string list = system && *system ? system : "/usr/local/share/:/usr/share/";
    size_t start = 0;
    while (start <= list.size()) {
        const size_t end = std::min(list.find(':', start), list.size());
        const std::string folder = list.substr(start, end - start);
        // Relative entries are ignored, as the XDG base directory rules say.
        if (!folder.empty() && folder.front() == '/') folders.push_back(folder);
        start = end + 1;
    }
    for (std::string& folder : folders) {
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        folder += "/applications/";
    }
    return folders;
}

// A desktop file id is a file name: one that leaves the folder is no id.
bool IsDesktopId(const std::string& id)
{
    const std::string suffix = ".desktop";
    return id.size() > suffix.size() && id.compare(id.size() - suffix.size(), suffix.size(), suffix) == 0 &&
           id.find('/') == std::string::npos && id.front() != '.';
}

// The id of an entry in a subfolder has the folders joined by dashes ("kde-browser.desktop" can be
// kde/browser.desktop): the file name as it is, then with its first dash as a folder.
std::vector<std::string> FileNamesOf(const std::string& id)
{
    std::vector<std::string> names{id};
    const size_t dash = id.find('-');
    if (dash != std::string::npos && dash > 0) names.push_back(id.substr(0, dash) + "/" + id.substr(dash + 1));
    return names;
}

// The value's escapes of the desktop entry format: \s \n \t \r \\. The Exec line's own quoting
// (a backslash inside double quotes) is the command line's, read when it is started.
std::string Unescaped(const std::string& value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (const char next = value[++i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default:
            out += '\\';
            out += next;
            break;
        }
    }
    return out;
}

// Keeps the URL's and the files' field codes and "%%"; the others (icon, name, entry's location and
// the deprecated ones) say nothing about where the URL goes and are dropped with their blank.
std::string WithUrlFieldCodesOnly(const std::string& exec)
{
    std::string out;
    for (size_t i = 0; i < exec.size(); ++i) {
        if (exec[i] != '%' || i + 1 == exec.size()) {
            out += exec[i];
            continue;
        }
        const char code = exec[++i];
        if (code == 'u' || code == 'U' || code == 'f' || code == 'F' || code == '%') {
            out += '%';
            out += code;
        } else if (i + 1 < exec.size() && exec[i + 1] == ' ') {
            ++i;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The Exec key of the [Desktop Entry] group; empty when there is none.
std::string ExecOf(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    bool inEntry = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry || line.compare(0, 4, "Exec") != 0) continue;
        size_t at = 4;
        while (at < line.size() && line[at] == ' ') ++at;
        if (at == line.size() || line[at] != '=') continue;  // "ExecSomething=", or "Exec[de]=" and the like
        ++at;
        while (at < line.size() && line[at] == ' ') ++at;
        return Unescaped(line.substr(at));
    }
    return {};
}

std::string BrowserCommand()
{
    const cadposix::ProgramRun query =
        cadposix::RunProgram({"xdg-mime", "query", "default", "x-scheme-handler/http"}, kQueryTime, cadposix::ErrorStream::Ours);
    if (!query.Succeeded()) return {};
    std::string id = query.output.substr(0, query.output.find_first_of("\r\n"));
    while (!id.empty() && id.back() == ' ') id.pop_back();
    if (!IsDesktopId(id)) return {};
    for (const std::string& folder : ApplicationFolders()) {
        for (const std::string& name : FileNamesOf(id)) {
            const std::string exec = ExecOf(folder + name);
            if (!exec.empty()) return WithUrlFieldCodesOnly(exec);
        }
    }
    return {};
}

template <typename Char>
BOOL CopyCommand(const std::basic_string<Char>& command, Char* buffer, DWORD size)
{
    if (!buffer || size == 0) return FALSE;
    buffer[0] = 0;
    if (command.empty() || command.size() >= size) return FALSE;
    command.copy(buffer, command.size());
    buffer[command.size()] = 0;
    return TRUE;
}

}  // namespace

BOOL GetDefaultWebBrowserCommandA(char* buffer, DWORD size)
{
    return CopyCommand(BrowserCommand(), buffer, size);
}

BOOL GetDefaultWebBrowserCommandW(wchar_t* buffer, DWORD size)
{
    return CopyCommand(cadtext::WideFromUtf8(BrowserCommand()), buffer, size);
}
