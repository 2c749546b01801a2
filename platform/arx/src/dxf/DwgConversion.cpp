// The conversion step of the drawing reader: the DWG bytes go into a private temporary folder, the
// converter runs by argument vector with a time limit, and its DXF comes back as bytes. The folder
// is removed on every path out.
#include "dxf/DwgConversion.h"

#include <hostapp.h>

#include <ProcessLaunch.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#ifndef DWGDELTA_DWG2DXF_DIR
// Fallback for a build that does not define the folder. Being relative, it is resolved against the
// working directory of the process.
#define DWGDELTA_DWG2DXF_DIR "tools/dwg2dxf"
#endif
#ifndef DWGDELTA_SETUP_SCRIPT
#define DWGDELTA_SETUP_SCRIPT "scripts/setup.sh"
#endif

namespace dxf {
namespace {

// Applies when neither the caller nor the environment gives a positive number.
constexpr double kDefaultTimeLimitSeconds = 300;
constexpr const char* kInputPlaceholder = "{input}";
constexpr const char* kOutputPlaceholder = "{output}";
constexpr const char* kPackage = "@mlightcad/libredwg-web";

// Exit statuses of our own converter script (tools/dwg2dxf/dwg2dxf.mjs).
constexpr int kScriptDamaged = 2;
constexpr int kScriptUnknownRelease = 3;

// One instance for the whole process, made on first use. It holds just what SetDwgConverter
// stored; GetDwgConverter fills the gaps in a copy, so read the settings through that.
arx::DwgConverterSettings& Settings()
{
    static arx::DwgConverterSettings settings;
    return settings;
}

// An unset variable and an empty one both come back as "", and the callers take either as "not
// given".
std::string FromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string InstallHint() { return std::string("install it with: bash ") + DWGDELTA_SETUP_SCRIPT; }

ReadResult Failure(ReadStatus status, std::string message) { return {status, 0, std::move(message)}; }

bool IsExecutableFile(const std::string& path)
{
    // The regular-file test matters because a folder with search permission also passes access
    // with X_OK.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// A program named without a folder is looked up in PATH, as a shell would, but without one.
std::optional<std::string> FindProgram(const std::string& name)
{
    if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? std::optional(name) : std::nullopt;
    const std::string path = FromEnvironment("PATH");
    size_t start = 0;
    // The <= lets an empty last entry count: "/bin:" is tried as "/bin" and then ".". An unset
    // PATH therefore still gets one round, in the current folder.
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        // An empty entry stands for the current folder, by the old PATH convention.
        const std::string folder = end > start ? path.substr(start, end - start) : ".";
        const std::string candidate = folder + "/" + name;
        if (IsExecutableFile(candidate)) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

void ReplaceAll(std::string& word, const std::string& placeholder, const std::string& value)
{
    // The search goes on behind the inserted value, so a value that itself contains the
    // placeholder is not expanded again and the loop ends.
    for (size_t at = word.find(placeholder); at != std::string::npos; at = word.find(placeholder, at + value.size())) {
        word.replace(at, placeholder.size(), value);
    }
}

// What runs: the argument vector with the two paths filled in, or a failure that says why not.
struct Command {
    std::vector<std::string> argv;
    bool ourScript = false;  // LibreDWG through our script: its exit statuses mean more
    std::string name;        // for messages
};

ReadResult BuildCommand(const std::string& input, const std::string& output, const std::string& counts, Command& command)
{
    const arx::DwgConverterSettings settings = arx::GetDwgConverter();
    if (!settings.commandTemplate.empty()) {
        // Written as for a shell: quotes as a shell reads them, but no shell ever reads it.
        std::optional<std::vector<std::string>> split =
            cadposix::SplitCommandLine(settings.commandTemplate, cadposix::Quoting::ShellLike);
        if (!split || split->empty())
            return Failure(ReadStatus::IsDwg, "The DWG converter command \"" + settings.commandTemplate + "\" cannot be read (a quote is not closed, or it is empty).");
        std::vector<std::string>& words = *split;
        bool namesInput = false, namesOutput = false;
        for (const std::string& word : words) {
            namesInput = namesInput || word.find(kInputPlaceholder) != std::string::npos;
            namesOutput = namesOutput || word.find(kOutputPlaceholder) != std::string::npos;
        }
        if (!namesInput || !namesOutput)
            return Failure(ReadStatus::IsDwg, "The DWG converter command \"" + settings.commandTemplate + "\" must name both {input} and {output}.");
        command.name = words.front();
        const std::optional<std::string> program = FindProgram(words.front());
        if (!program) return Failure(ReadStatus::IsDwg, "The DWG converter \"" + command.name + "\" was not found or cannot be run.");
        words.front() = *program;
        for (std::string& word : words) {
            ReplaceAll(word, kInputPlaceholder, input);
            ReplaceAll(word, kOutputPlaceholder, output);
        }
        command.argv = std::move(words);
        return {};
    }

    // LibreDWG compiled to WebAssembly, run by Node.js with our small script.
    const std::string folder = settings.converterFolder;
    const std::optional<std::string> node = FindProgram("node");
    if (!node) return Failure(ReadStatus::IsDwg, "DWG files are converted with Node.js, which is not installed; " + InstallHint() + ".");
    std::error_code error;
    if (!std::filesystem::is_regular_file(folder + "/node_modules/" + kPackage + "/package.json", error))
        return Failure(ReadStatus::IsDwg, std::string("The DWG converter's package ") + kPackage + " is not installed in " + folder + "; " + InstallHint() + ".");
    const std::string script = folder + "/dwg2dxf.mjs";
    if (!std::filesystem::is_regular_file(script, error))
        return Failure(ReadStatus::IsDwg, "The DWG converter's script " + script + " is missing.");
    command.name = "LibreDWG";
    command.ourScript = true;
    command.argv = {*node, "--liftoff-only", script, input, output, counts};
    return {};
}

constexpr const char* kFolderPrefix = "dwgdelta-dwg-";
constexpr const char* kHostFile = "host";  // in each folder: "PID START" of the host that made it
// A folder without its host file is one being made right now, or one left by a host of before.
constexpr auto kUnclaimedAge = std::chrono::minutes(1);

// When the process started (clock ticks after boot, field 22 of /proc/PID/stat): with its id it
// names one process, whatever is given the id later. Empty when there is no such process.
std::string ProcessStart(pid_t pid)
{
    // Files of /proc tell no size: read as a stream.
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(file, stat)) return {};
    size_t at = stat.rfind(')');
    if (at == std::string::npos) return {};
    // Fields from the state on, after the name in parentheses: the start is the 20th of them.
    for (int field = 0; field < 20 && at != std::string::npos; ++field) at = stat.find(' ', at + 1);
    if (at == std::string::npos) return {};
    return stat.substr(at + 1, stat.find(' ', at + 1) - at - 1);
}

std::string HostMark(pid_t pid) { return std::to_string(pid) + " " + ProcessStart(pid) + "\n"; }

// Whether the host that made the folder has ended. A host killed outright leaves its conversion's
// folder, with the copy of the user's drawing in it, behind.
bool HostEnded(const std::string& folder, const struct stat& info)
{
    const auto unclaimedTooLong = [&] {
        const auto age = std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(info.st_mtime);
        return age > kUnclaimedAge;
    };
    std::string mark;
    if (ReadFileBytes(folder + "/" + kHostFile, mark).status != ReadStatus::Ok) return unclaimedTooLong();
    // A mark still being written (the file made, its line not yet whole) is no mark yet: another
    // host's conversion starting at this moment must keep its folder.
    if (mark.empty() || mark.back() != '\n') return unclaimedTooLong();
    char* end = nullptr;
    const long pid = std::strtol(mark.c_str(), &end, 10);
    if (end == mark.c_str() || pid <= 0) return true;
    return HostMark(static_cast<pid_t>(pid)) != mark;
}

// The folders of conversions whose host has ended go, where they are the user's own and no more
// than folders: a link or someone else's folder of that name is left alone.
void RemoveFoldersOfEndedHosts(const std::string& base)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(base, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kFolderPrefix, 0) != 0 || name.size() != std::strlen(kFolderPrefix) + 6) continue;
        const std::string folder = entry.path().string();
        struct stat info {};
        if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) continue;
        if (!HostEnded(folder, info)) continue;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

// mkdtemp makes the folder with mode 0700; it goes with everything in it when this goes. What
// hosts that ended before their conversion did left behind goes first.
class PrivateTemporaryFolder {
public:
    PrivateTemporaryFolder()
    {
        std::string base = FromEnvironment("TMPDIR");
        if (base.empty()) base = "/tmp";
        if (base.back() != '/') base += '/';
        RemoveFoldersOfEndedHosts(base);
        std::string pattern = base + kFolderPrefix + "XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            m_error = errno;
            return;
        }
        m_path = pattern;
        const std::string mark = HostMark(::getpid());
        const int fd = ::open((m_path + "/" + kHostFile).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ssize_t ignored = ::write(fd, mark.data(), mark.size());
            (void)ignored;
            ::close(fd);
        }
    }
    ~PrivateTemporaryFolder()
    {
        if (m_path.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    PrivateTemporaryFolder(const PrivateTemporaryFolder&) = delete;
    PrivateTemporaryFolder& operator=(const PrivateTemporaryFolder&) = delete;

    const std::string& path() const { return m_path; }
    int error() const { return m_error; }

private:
    std::string m_path;
    int m_error = 0;
};

// Creates the file for the owner alone and fails if the name already exists. True means that every
// byte was written and the close succeeded.
bool WriteNewFile(const std::string& path, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) break;
        done += static_cast<size_t>(wrote);
    }
    // close comes first in the condition so that the descriptor is released after a short write
    // too.
    return ::close(fd) == 0 && done == bytes.size();
}

std::string WithReason(std::string sentence, const std::string& output)
{
    const std::string line = LastOutputLine(output);
    if (!line.empty()) sentence += ": " + line;
    else sentence += ".";
    return sentence;
}

std::string Who(const Command& command)
{
    return command.ourScript ? "The DWG converter (LibreDWG)" : "The DWG converter \"" + command.name + "\"";
}

ReadResult Outcome(const Command& command, const cadposix::ProgramRun& run, double timeLimitSeconds)
{
    const std::string who = Who(command);
    switch (run.end) {
    case cadposix::ProgramRun::End::NotStarted:
        return Failure(ReadStatus::IsDwg, who + " could not be started: " + std::strerror(run.startError) + ".");
    case cadposix::ProgramRun::End::TimedOut: {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", timeLimitSeconds);
        return Failure(ReadStatus::IsDwg, who + " ran longer than its time limit of " + seconds + " s and was stopped.");
    }
    case cadposix::ProgramRun::End::Signalled:
        return Failure(ReadStatus::IsDwg, WithReason(who + " crashed (signal " + std::to_string(run.signal) + ", " +
                                                         strsignal(run.signal) + ")", run.output));
    case cadposix::ProgramRun::End::Exited: break;
    }
    if (run.exitStatus == 0) return {};
    if (command.ourScript && run.exitStatus == kScriptDamaged) {
        const std::string line = LastOutputLine(run.output);
        return Failure(ReadStatus::Damaged, line.empty() ? "LibreDWG could not read the DWG file; it may be damaged." : line);
    }
    if (command.ourScript && run.exitStatus == kScriptUnknownRelease) {
        const std::string line = LastOutputLine(run.output);
        return Failure(ReadStatus::IsDwg, line.empty() ? "The DWG file is of a release LibreDWG does not read." : line);
    }
    return Failure(ReadStatus::IsDwg, WithReason(who + " failed (exit status " + std::to_string(run.exitStatus) + ")", run.output));
}

// The script's counts: "TYPE READ CARRIED" a line. A file that does not read so is the script's
// fault, not the drawing's.
bool ReadCounts(const std::string& path, std::vector<DwgEntityCount>& counts)
{
    counts.clear();
    std::string text;
    if (ReadFileBytes(path, text).status != ReadStatus::Ok) return false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        char type[256];
        unsigned long read = 0, carried = 0;
        char rest = 0;
        if (std::sscanf(line.c_str(), "%255s %lu %lu %c", type, &read, &carried, &rest) != 3 || carried > read ||
            read > UINT32_MAX)
            return false;
        counts.push_back({type, static_cast<uint32_t>(read), static_cast<uint32_t>(carried)});
    }
    return true;
}

}  // namespace

std::vector<DwgEntityCount> LossesOf(const std::vector<DwgEntityCount>& counts)
{
    std::vector<DwgEntityCount> losses;
    for (const DwgEntityCount& count : counts)
        if (count.carried < count.read) losses.push_back(count);
    return losses;
}

ReadResult ConvertDwgToDxf(std::string_view dwgBytes, DwgConversion& conversion)
{
    conversion = DwgConversion{};
    std::string& dxfBytes = conversion.dxfBytes;
    PrivateTemporaryFolder folder;
    if (folder.path().empty())
        return Failure(ReadStatus::FileAccessError, std::string("No temporary folder for the DWG conversion could be made: ") + std::strerror(folder.error()) + ".");
    // The converter sees only our own names: no outside text on its command line.
    const std::string input = folder.path() + "/drawing.dwg";
    const std::string output = folder.path() + "/drawing.dxf";
    const std::string counts = folder.path() + "/drawing.counts";

    Command command;
    ReadResult built = BuildCommand(input, output, counts, command);
    if (built.status != ReadStatus::Ok) return built;
    if (!WriteNewFile(input, dwgBytes))
        return Failure(ReadStatus::FileAccessError, "The DWG file could not be copied into the temporary folder " + folder.path() + ".");

    // Within reason, so that the milliseconds fit.
    const double seconds = std::min(arx::GetDwgConverter().timeLimitSeconds, 1e7);
    const auto limit = std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000)));
    const cadposix::ProgramRun run = cadposix::RunProgram(command.argv, limit, cadposix::ErrorStream::IntoTheOutput);
    ReadResult outcome = Outcome(command, run, seconds);
    if (outcome.status != ReadStatus::Ok) return outcome;

    const std::string who = Who(command);
    struct stat info {};
    if (::lstat(output.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0)
        return Failure(ReadStatus::IsDwg, WithReason(who + " wrote no DXF file", run.output));
    ReadResult read = ReadFileBytes(output, dxfBytes);
    if (read.status != ReadStatus::Ok) {
        dxfBytes.clear();
        read.message = who + "'s DXF file cannot be read: " + read.message;
        return read;
    }
    if (command.ourScript) {
        // Without its counts nobody could tell what the DXF lacks.
        if (!ReadCounts(counts, conversion.counts)) {
            dxfBytes.clear();
            return Failure(ReadStatus::IsDwg, who + " wrote no count of the entities it read.");
        }
        conversion.counted = true;
    }
    return read;
}

std::string LastOutputLine(const std::string& output)
{
    constexpr size_t kLongest = 300;
    size_t end = output.size();
    while (end > 0) {
        const size_t start = output.find_last_of("\r\n", end - 1);
        const size_t from = start == std::string::npos ? 0 : start + 1;
        std::string line = output.substr(from, end - from);
        for (char& c : line) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
        }
        const size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos) {
            line = line.substr(first, line.find_last_not_of(' ') - first + 1);
            if (line.size() > kLongest) {
                size_t cut = kLongest;
                while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 characters
                line = line.substr(0, cut) + "...";
            }
            return line;
        }
        if (start == std::string::npos) break;
        end = start;
    }
    return {};
}

}  // namespace dxf

namespace arx {

void SetDwgConverter(const DwgConverterSettings& settings)
{
    dxf::Settings() = settings;
}

// Each setting is resolved on its own at every call: the stored value first, then the environment,
// then the default. The converter folder has no environment variable.
DwgConverterSettings GetDwgConverter()
{
    DwgConverterSettings settings = dxf::Settings();
    if (settings.commandTemplate.empty()) settings.commandTemplate = dxf::FromEnvironment("DWGDELTA_DWG_CONVERTER");
    if (settings.converterFolder.empty()) settings.converterFolder = DWGDELTA_DWG2DXF_DIR;
    // Written as a negation so that NaN gets the default too, along with zero and negative
    // numbers.
    if (!(settings.timeLimitSeconds > 0)) {
        const std::string text = dxf::FromEnvironment("DWGDELTA_DWG_TIMEOUT");
        char* end = nullptr;
        const double seconds = text.empty() ? 0 : std::strtod(text.c_str(), &end);
        // The whole text must be a number: "90" gives 90 s, while "90s" leaves end on the s and
        // gives the default of 300. Empty text leaves end null, which is tested before it is
        // dereferenced.
        settings.timeLimitSeconds = seconds > 0 && end && *end == 0 ? seconds : dxf::kDefaultTimeLimitSeconds;
    }
    return settings;
}

}  // namespace arx
