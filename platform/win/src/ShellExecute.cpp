// The shell's "open" through the desktop's opener, xdg-open, and WinExec: both start their program
// by argument vector, so nothing in a path or a URL is ever read by a shell.
#include "shellapi.h"

#include "standin_os.h"

#include <ProcessLaunch.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdint>
#include <strings.h>

namespace {

// xdg-open ends at once when it cannot open the target; a program it starts may run on for as long
// as the user keeps it. So its answer counts while it comes quickly, and an opener still busy after
// this long has accepted the target.
constexpr std::chrono::milliseconds kOpenerAnswerTime(2000);

constexpr int kStarted = 42;

HINSTANCE Result(int code)
{
    return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(code));
}

// What a start that failed means to a caller of the shell.
int ShellCodeForStartError(int error)
{
    switch (error) {
    case ENOENT: return SE_ERR_NOASSOC;  // no opener: this is no desktop
    case EACCES:
    case EPERM: return SE_ERR_ACCESSDENIED;
    case ENOMEM: return SE_ERR_OOM;
    default: return 0;
    }
}

// xdg-open's documented exit codes.
int ShellCodeForOpenerStatus(int status)
{
    if (!WIFEXITED(status)) return SE_ERR_ASSOCINCOMPLETE;
    switch (WEXITSTATUS(status)) {
    case 0: return kStarted;
    case 2: return SE_ERR_FNF;      // the file does not exist
    case 3: return SE_ERR_NOASSOC;  // a tool it needs is missing: nothing can open the target
    default: return SE_ERR_ASSOCINCOMPLETE;
    }
}

bool IsFolder(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int Open(const char* operation, const std::string& target, const std::string& parameters, const std::string& directory)
{
    if (operation && *operation && ::strcasecmp(operation, "open") != 0 && ::strcasecmp(operation, "explore") != 0) {
        return SE_ERR_NOASSOC;
    }
    if (!parameters.empty()) return SE_ERR_NOASSOC;
    if (target.empty()) return SE_ERR_FNF;
    if (!directory.empty() && !IsFolder(directory)) return SE_ERR_PNF;
    cadposix::StartRequest request;
    // A target that starts with a dash would read as one of the opener's options.
    request.arguments = {"xdg-open", target.front() == '-' ? "./" + target : target};
    request.directory = directory;
    std::shared_ptr<cadposix::StartedProgram> opener;
    if (const int error = cadposix::StartProgram(request, opener)) return ShellCodeForStartError(error);
    const std::optional<int> status = opener->WaitForExit(kOpenerAnswerTime);
    return status ? ShellCodeForOpenerStatus(*status) : kStarted;
}

std::string Narrow(const wchar_t* text)
{
    return text ? cadtext::Utf8FromWide(text) : std::string();
}

std::string Narrow(const char* text)
{
    return text ? std::string(text) : std::string();
}

// WinExec's answers for a program that could not be started.
UINT WinExecCodeForStartError(int error)
{
    switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOEXEC: return ERROR_BAD_FORMAT;
    default: return 0;
    }
}

}  // namespace

HINSTANCE ShellExecuteA(HWND, const char* operation, const char* file, const char* parameters, const char* directory, int)
{
    return Result(Open(operation, Narrow(file), Narrow(parameters), Narrow(directory)));
}

HINSTANCE ShellExecuteW(HWND, const wchar_t* operation, const wchar_t* file, const wchar_t* parameters,
                        const wchar_t* directory, int)
{
    const std::string verb = Narrow(operation);
    return Result(Open(operation ? verb.c_str() : nullptr, Narrow(file), Narrow(parameters), Narrow(directory)));
}

UINT WinExec(const char* commandLine, UINT)
{
    cadposix::StartRequest request;
    // With these quotes every line can be read: an open quote runs to its end.
    request.arguments = cadposix::SplitCommandLine(commandLine ? commandLine : "", cadposix::Quoting::DoubleQuotes)
                            .value_or(std::vector<std::string>());
    if (request.arguments.empty()) return ERROR_FILE_NOT_FOUND;
    std::shared_ptr<cadposix::StartedProgram> program;
    if (const int error = cadposix::StartProgram(request, program)) return WinExecCodeForStartError(error);
    return HINSTANCE_ERROR + 1;
}
