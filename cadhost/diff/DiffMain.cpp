// dwgdelta-diff: the comparison for scripts, CI and git. Runs the real plug-in in the headless host
// on two drawings, prints the differences and what changed in each modified entity, and on request
// writes them as JSON and as an HTML report with pictures. Exit status: 0 the drawings do not
// differ, 1 they do, 2 something went wrong (the reason on standard error), or entities of a DWG
// file could not be read and were not compared, unless --accept-losses is given; as git's external
// diff 0 whenever it could compare. --textconv prints one drawing as text for git's textconv driver.
#include "ConsoleReport.h"
#include "DifferenceList.h"
#include "DifferencePictures.h"
#include "DrawingText.h"
#include "EmptyDrawing.h"
#include "FolderRun.h"
#include "GitDiff.h"
#include "HtmlReport.h"
#include "Interruption.h"
#include "JsonReport.h"
#include "PendingFile.h"
#include "PluginComparison.h"
#include "RunFolder.h"
#include "RunSettings.h"
#include "ToolExit.h"

#include "jobs/CompareJob.h"
#include "render/AciPalette.h"
#include "settings/SettingsStore.h"

#include <hostapp.h>

#include <QGuiApplication>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#define DIFF_TEXT_OF(x) #x
#define DIFF_TEXT(x) DIFF_TEXT_OF(x)

namespace {

namespace fs = std::filesystem;

using tool::Absolute;
using tool::Fail;
using tool::kDiffer;
using tool::kSame;
using tool::kTrouble;

// The three files of a result folder, as the plug-in's string table names them.
const char* const kResultFiles[] = {"compare1.dwg", "compare2.dwg", "cmp.txt"};

// The product's version, as the plug-in's About box gives it.
constexpr char kVersion[] = "2.00";
// A report named so goes to standard output.
constexpr char kStandardOutput[] = "-";

struct Options {
    std::vector<std::string> words;  // what is not an option: the two drawings, or git's words
    std::string json, html, keep, module, textconv;
    size_t pictures = 200;
    bool verbose = false;
    bool brief = false;
    bool git = false;
    bool help = false;
    bool version = false;
    bool acceptLosses = false;
    arx::DwgConverterSettings converter;
    RunChoices choices;
    FolderJob folders;                                       // -r, --pairs, --merge and their kin
    std::vector<std::pair<std::string, std::string>> taken;  // each option as given, for the runs of the pairs

    // From the words.
    std::string drawing1, drawing2;  // absolute, or /dev/null
    std::string name1, name2;        // as the brief line names them
    bool gitForm = false;
    GitPair pair;
};

// One option: its names, the name of its value (none for a switch), what it does, and how it is
// taken. The usage is made from this table.
struct OptionRow {
    const char* name;
    const char* shortName;
    const char* value;
    const char* help;
    bool (*take)(Options& options, const std::string& value, std::string& why);
};

bool TakeCount(const std::string& text, size_t& count, const char* option, std::string& why)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (text[0] == '-' || !end || *end || errno == ERANGE) {
        why = std::string(option) + " needs a number, not " + text;
        return false;
    }
    count = static_cast<size_t>(value);
    return true;
}

const OptionRow kOptions[] = {
    {"--json", nullptr, "FILE", "write the differences as JSON (shape: docs/diff-json.md); - for standard output",
     [](Options& o, const std::string& v, std::string&) { o.json = v; return true; }},
    {"--html", nullptr, "FILE", "write a self-contained HTML report with pictures; - for standard output",
     [](Options& o, const std::string& v, std::string&) { o.html = v; return true; }},
    {"--keep", nullptr, "DIR", "move the result folder's files (compare1.dwg, compare2.dwg, cmp.txt) into DIR",
     [](Options& o, const std::string& v, std::string&) { o.keep = v; return true; }},
    {"--module", nullptr, "PATH", "the plug-in module (default: ../modules/dwgdelta" DIFF_TEXT(CADPLATFORM_RELEASE) ".arx beside this program)",
     [](Options& o, const std::string& v, std::string&) { o.module = v; return true; }},
    {"--pictures", nullptr, "N", "draw pictures for N differences of the HTML report, shared by status (default 200)",
     [](Options& o, const std::string& v, std::string& why) { return TakeCount(v, o.pictures, "--pictures", why); }},
    {"--ignore", nullptr, "LIST", "ignore for this run exactly these: layer,textheight,zaxis,color,linetype (or all, none)",
     [](Options& o, const std::string& v, std::string& why) {
         o.choices.ignoreGiven = true;
         return ParseIgnoreList(v, o.choices.ignore, why);
     }},
    {"--types", nullptr, "LIST", "compare only entities of these types in this run (LINE,ARC,...)",
     [](Options& o, const std::string& v, std::string& why) { return ParseTypeList(v, o.choices.types, why); }},
    {"--match", nullptr, "HOW", "pair entities by handle only, or by geometry too (renumbered drawings), in this run",
     [](Options& o, const std::string& v, std::string& why) {
         if (v != "handle" && v != "geometry") {
             why = "--match takes handle or geometry, not " + v;
             return false;
         }
         o.choices.match = v == "geometry" ? 1 : 0;
         return true;
     }},
    {"--brief", "-q", nullptr, "say only \"Drawings A and B differ\" when they do",
     [](Options& o, const std::string&, std::string&) { return o.brief = true; }},
    {"--git", nullptr, nullptr, "take git's external diff words (also when git runs it, or given 7 words)",
     [](Options& o, const std::string&, std::string&) { return o.git = true; }},
    {"--textconv", nullptr, "FILE", "print the drawing FILE as text, one block per entity (git's textconv)",
     [](Options& o, const std::string& v, std::string&) { o.textconv = v; return true; }},
    {"--dwg-converter", nullptr, "TEMPLATE", "convert DWG files with this command, {input} and {output} in it (default: LibreDWG, or DWGDELTA_DWG_CONVERTER)",
     [](Options& o, const std::string& v, std::string&) { o.converter.commandTemplate = v; return true; }},
    {"--dwg-timeout", nullptr, "SECONDS", "stop a DWG converter that runs longer (default 300)",
     [](Options& o, const std::string& v, std::string& why) {
         char* end = nullptr;
         o.converter.timeLimitSeconds = std::strtod(v.c_str(), &end);
         if (!(o.converter.timeLimitSeconds > 0) || !end || *end) {
             why = "--dwg-timeout needs a number of seconds above 0, not " + v;
             return false;
         }
         return true;
     }},
    {"--accept-losses", nullptr, nullptr, "compare what the DWG converter could read: entities it could not read are warned of, and the exit status says only whether the rest differs",
     [](Options& o, const std::string&, std::string&) { return o.acceptLosses = true; }},
    {"--recursive", "-r", nullptr, "compare two folder trees DIR1 DIR2: each drawing (*.dwg, *.dxf) of DIR1 with the file of its relative path in DIR2, found without regard to case; drawings only in one are listed",
     [](Options& o, const std::string&, std::string&) { return o.folders.recursive = true; }},
    {"--jobs", "-j", "N", "compare N pairs at a time, each in a process of its own (default: one per core)",
     [](Options& o, const std::string& v, std::string& why) {
         o.folders.jobsGiven = true;
         return TakeCount(v, o.folders.jobs, "--jobs", why);
     }},
    {"--pairs", nullptr, "FILE", "compare the pairs of a list, NAME<tab>OLD<tab>NEW a line as --list-pairs prints; - for standard input",
     [](Options& o, const std::string& v, std::string&) { o.folders.pairsFile = v; return true; }},
    {"--list-pairs", nullptr, nullptr, "print the pairs of -r (and the drawings only in one folder) instead of comparing them",
     [](Options& o, const std::string&, std::string&) { return o.folders.listPairs = true; }},
    {"--shard", nullptr, "K/N", "take only the K-th of N parts of the pairs (item i goes to part i mod N + 1)",
     [](Options& o, const std::string& v, std::string&) { o.folders.shard = v; return true; }},
    {"--merge", nullptr, "OUT", "join the parts' JSON (the words: --shard runs' --json) into OUT, as one run of all writes it",
     [](Options& o, const std::string& v, std::string&) { o.folders.merge = v; return true; }},
    {"--verbose", nullptr, nullptr, "the host's command line and the result folder on standard error",
     [](Options& o, const std::string&, std::string&) { return o.verbose = true; }},
    {"--version", nullptr, nullptr, "print the version",
     [](Options& o, const std::string&, std::string&) { return o.version = true; }},
    {"--help", "-h", nullptr, "print this help",
     [](Options& o, const std::string&, std::string&) { return o.help = true; }},
};

void Usage(std::FILE* to)
{
    std::fprintf(to,
                 "usage: dwgdelta-diff%d [OPTION]... DRAWING1 DRAWING2\n"
                 "       dwgdelta-diff%d [OPTION]... PATH OLD-FILE OLD-HEX OLD-MODE NEW-FILE NEW-HEX NEW-MODE\n"
                 "       dwgdelta-diff%d --textconv DRAWING\n"
                 "       dwgdelta-diff%d [OPTION]... -r DIR1 DIR2 | --pairs FILE   (folders; -j, --shard, --list-pairs)\n"
                 "       dwgdelta-diff%d --merge OUT PART...\n"
                 "Compares DRAWING1 (old) with DRAWING2 (new) with the dwgdelta plug-in in the headless host;\n"
                 "/dev/null is a drawing without entities. The second form is git's external diff.\n",
                 CADPLATFORM_RELEASE, CADPLATFORM_RELEASE, CADPLATFORM_RELEASE, CADPLATFORM_RELEASE, CADPLATFORM_RELEASE);
    for (const OptionRow& row : kOptions) {
        std::string names = row.shortName ? std::string(row.shortName) + ", " + row.name : std::string("    ") + row.name;
        if (row.value) names += std::string(" ") + row.value;
        std::fprintf(to, "  %-20s %s\n", names.c_str(), row.help);
    }
    std::fprintf(to, "Exit status: 0 no differences, 1 differences, 2 trouble, or entities of a DWG file that could not be\n"
                     "read and were not compared (unless --accept-losses); 0 as git's external diff.\n");
}

// The same file for two names, also where one does not exist yet (a report to be written).
bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    const fs::path first = fs::weakly_canonical(a, error);
    if (error) return Absolute(a) == Absolute(b);
    const fs::path second = fs::weakly_canonical(b, error);
    if (error) return Absolute(a) == Absolute(b);
    return first == second;
}

bool Inside(const std::string& path, const std::string& folder)
{
    std::error_code error;
    const fs::path parent = fs::weakly_canonical(fs::path(Absolute(path)).parent_path(), error);
    if (error) return false;
    const fs::path canonicalFolder = fs::weakly_canonical(folder, error);
    return !error && parent == canonicalFolder;
}

std::string ProgramFolder()
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : self.parent_path().string();
}

const OptionRow* FindOption(const std::string& name)
{
    for (const OptionRow& row : kOptions) {
        if (name == row.name || (row.shortName && name == row.shortName)) return &row;
    }
    return nullptr;
}

bool ParseArguments(int argc, char** argv, Options& options, std::string& why)
{
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == kStandardOutput) {
            options.words.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // "--json=FILE" as well as "--json FILE".
        const size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        const std::string name = arg.substr(0, equals);
        const OptionRow* row = FindOption(name);
        if (!row) {
            why = "unknown option " + arg;
            return false;
        }
        std::string value;
        if (row->value) {
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
            } else if (i + 1 < argc) {
                value = argv[++i];
            }
            if (value.empty()) {
                why = name + " needs a value";
                return false;
            }
        } else if (equals != std::string::npos) {
            why = name + " takes no value";
            return false;
        }
        if (!row->take(options, value, why)) return false;
        options.taken.emplace_back(row->name, value);
    }
    return true;
}

bool IsStandardOutput(const std::string& report)
{
    return report == kStandardOutput;
}

// The words as two drawings or as git's, and the options that go together.
bool ReadWords(Options& options, std::string& why)
{
    if (!options.textconv.empty()) {
        if (!options.words.empty() || !options.json.empty() || !options.html.empty() || !options.keep.empty() ||
            options.brief || options.git || options.choices.any()) {
            why = "--textconv prints one drawing: it takes no other drawing, report or comparison option";
            return false;
        }
        return true;
    }
    if (LooksLikeGit(options.words, options.git)) {
        if (!ReadGitPair(options.words, options.pair, why)) return false;
        options.gitForm = true;
        options.drawing1 = options.pair.oldFile;
        options.drawing2 = options.pair.newFile;
        options.name1 = GitSideName(options.pair, false);
        options.name2 = GitSideName(options.pair, true);
    } else {
        if (options.words.size() != 2) {
            why = "two drawings are needed, " + std::to_string(options.words.size()) + " given";
            return false;
        }
        options.drawing1 = options.name1 = options.words[0];
        options.drawing2 = options.name2 = options.words[1];
    }
    for (std::string* drawing : {&options.drawing1, &options.drawing2}) {
        if (*drawing != kNoDrawing) *drawing = Absolute(*drawing);
    }
    // Standard output carries one thing: the lines (git's diff, or the brief one), or a report.
    const int writers = (IsStandardOutput(options.json) ? 1 : 0) + (IsStandardOutput(options.html) ? 1 : 0) +
                        (options.brief || options.gitForm ? 1 : 0);
    if (writers > 1) {
        why = "only one of --json -, --html -, --brief and git's diff can write standard output";
        return false;
    }
    if (options.module.empty()) options.module = ProgramFolder() + "/../modules/dwgdelta" + std::to_string(CADPLATFORM_RELEASE) + ".arx";
    options.module = Absolute(options.module);
    return true;
}

bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

// What can be told before the comparison runs.
bool CheckOptions(const Options& options, std::string& why)
{
    for (const std::string* drawing : {&options.drawing1, &options.drawing2}) {
        if (*drawing == kNoDrawing) continue;
        // The host's prompt takes one line: a path with a line break cannot be given to it.
        if (HasLineBreak(*drawing)) {
            why = "a drawing path holds a line break: " + *drawing;
            return false;
        }
        struct stat info {};
        if (::stat(drawing->c_str(), &info) != 0) {
            why = "no drawing " + *drawing;
            return false;
        }
        if (!S_ISREG(info.st_mode)) {
            why = "not a drawing file: " + *drawing;
            return false;
        }
        if (::access(drawing->c_str(), R_OK) != 0) {
            why = "cannot read drawing " + *drawing;
            return false;
        }
    }
    if (HasLineBreak(options.module) || ::access(options.module.c_str(), R_OK) != 0) {
        why = "no plug-in module " + options.module + " (--module names another)";
        return false;
    }
    if (!options.json.empty() && !options.html.empty() && !IsStandardOutput(options.json) && SameFile(options.json, options.html)) {
        why = "--json and --html name the same file: " + options.json;
        return false;
    }
    for (const std::string* report : {&options.json, &options.html}) {
        if (report->empty() || IsStandardOutput(*report)) continue;
        if (SameFile(*report, options.drawing1) || SameFile(*report, options.drawing2)) {
            why = "a report would overwrite a drawing: " + *report;
            return false;
        }
        std::error_code error;
        if (fs::is_directory(*report, error)) {
            why = "a report names a folder: " + *report;
            return false;
        }
        if (!options.keep.empty()) {
            for (const char* name : kResultFiles) {
                if (SameFile(*report, options.keep + "/" + name)) {
                    why = "a report would overwrite a kept result file: " + *report;
                    return false;
                }
            }
        }
    }
    if (!options.keep.empty()) {
        std::error_code error;
        // The result is never written through a link: the folder, or a file in it of the result's
        // names, that is a link (or no plain file) leads where whoever made it chose.
        if (fs::is_symlink(options.keep, error)) {
            why = "--keep names a link, which is never followed: " + options.keep;
            return false;
        }
        if (fs::exists(options.keep, error) && !fs::is_directory(options.keep, error)) {
            why = "--keep names something that is no folder: " + options.keep;
            return false;
        }
        for (const char* name : kResultFiles) {
            const fs::path kept = fs::path(options.keep) / name;
            const fs::file_status status = fs::symlink_status(kept, error);
            if (fs::exists(status) && !fs::is_regular_file(status)) {
                why = "the --keep folder holds a " + std::string(name) +
                      " that is a link or no plain file, which is never written through: " + kept.string();
                return false;
            }
        }
        if (HasLineBreak(options.keep)) {
            why = "the --keep folder holds a line break: " + options.keep;
            return false;
        }
    }
    return true;
}

// When the plug-in could not compare, the reason of the first drawing that cannot be read says most.
std::string WhyNotCompared(const std::string& drawing1, const std::string& drawing2, const PluginComparison& run)
{
    if (!run.moduleLoaded) return run.failure;
    for (const std::string* drawing : {&drawing2, &drawing1}) {
        AcDbDatabase database(false, true);
        const Acad::ErrorStatus status = database.readDwgFile(cadtext::FromUtf8(*drawing).c_str(), 0x40, false);
        if (status != Acad::eOk) return "cannot read drawing " + *drawing + ": " + acadErrorStatusText(status) + " (" + run.failure + ")";
    }
    return run.failure;
}

// Moves the result folder's three files into the folder the user keeps it in: copies first, the
// originals go only once every copy is in place; then the emptied folder, as the cleanup removes it.
class KeptFolder {
public:
    bool prepare(const std::string& from, const std::string& to, std::string& why)
    {
        m_from = from;
        std::error_code error;
        if (fs::equivalent(from, to, error)) return true;  // the result is there already
        for (const char* name : kResultFiles) {
            auto copy = std::make_unique<PendingFile>();
            if (!copy->openPlain(to + "/" + name, why) || !CopyInto(from + name, *copy, why)) return false;
            m_copies.push_back(std::move(copy));
        }
        return true;
    }
    bool commit(std::string& why)
    {
        for (auto& copy : m_copies) {
            if (!copy->commit(why)) return false;
        }
        if (m_copies.empty()) return true;
        for (const char* name : kResultFiles) ::unlink((m_from + name).c_str());
        ::rmdir(m_from.c_str());  // stays when it holds something else
        return true;
    }

private:
    std::string m_from;
    std::vector<std::unique_ptr<PendingFile>> m_copies;
};

bool g_verbose = false;

// Qt's notes about its own set-up (no runtime folder, fonts) are no concern of a diff's reader.
void QtMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg || (type == QtWarningMsg && !g_verbose)) return;
    std::fprintf(stderr, "dwgdelta-diff: %s\n", message.toLocal8Bit().constData());
}

std::string FolderText(const std::string& folder)
{
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

// The host's notes of what it could not read of the two drawings, each said once: the comparison
// may read a drawing more than once (twice where it is compared with itself). The notes name the
// files as the host read them; the warnings, as the user gave them.
std::vector<LossWarning> LossWarnings(const std::string* const compared[2], const std::string* const given[2],
                                      const std::vector<arx::DwgEntityLoss>& notes)
{
    std::vector<LossWarning> warnings;
    const char* const sides[2] = {"old", "new"};
    for (int s = 0; s < 2; ++s) {
        for (const arx::DwgEntityLoss& note : notes) {
            if (!SameFile(note.drawing, *compared[s])) continue;
            bool said = false;
            for (const LossWarning& warning : warnings) said = said || (warning.drawing == sides[s] && warning.type == note.type);
            if (!said) warnings.push_back({sides[s], *given[s], note.type, note.read, note.carried, note.line});
        }
    }
    return warnings;
}

// Writes all of it to standard output; false with the reason when it does not all go (a full disk,
// a closed pipe).
bool WriteStandardOutput(const std::string& text, std::string& why)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = std::string("cannot write to standard output: ") + std::strerror(errno);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// --textconv: the drawing as text, or trouble.
int PrintDrawingText(const Options& options)
{
    std::string text, why;
    const std::string path = options.textconv == kNoDrawing ? options.textconv : Absolute(options.textconv);
    arx::SetDwgConverter(options.converter);
    arx::TakeDwgLossNotes();
    if (!DrawingText(path, text, why)) return Fail(why);
    // The text shows what could be read; what could not is said beside it, not in it.
    std::vector<std::string> said;
    for (const arx::DwgEntityLoss& note : arx::TakeDwgLossNotes()) {
        if (std::find(said.begin(), said.end(), note.line) != said.end()) continue;
        said.push_back(note.line);
        std::fprintf(stderr, "dwgdelta-diff: warning: %s\n", note.line.c_str());
    }
    if (!WriteStandardOutput(text, why)) return Fail(why);
    return kSame;
}

// Where a drawing that is /dev/null is given to the comparison: an empty drawing of the other
// side's release, named as the other side, so that the result folder is named as that drawing's.
bool StandIn(const std::string& drawing, const std::string& other, const char* folderName, RunFolder& folder,
             std::string& compared, std::string& why)
{
    compared = drawing;
    if (drawing != kNoDrawing) return true;
    const std::string name = other == kNoDrawing ? std::string("empty.dxf") : fs::path(other).filename().string();
    std::string made;
    return folder.makeFolder(folderName, made, why) &&
           folder.write(std::string(folderName) + "/" + name, EmptyDrawingBytes(ReleaseOf(other)), compared, why);
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    std::string why;
    if (!ParseArguments(argc, argv, options, why)) {
        Usage(stderr);
        return Fail(why);
    }
    if (options.help) {
        Usage(stdout);
        return kSame;
    }
    if (options.version) {
        std::printf("dwgdelta-diff%d %s (host API release %d, JSON report version %d)\n", CADPLATFORM_RELEASE, kVersion,
                    CADPLATFORM_RELEASE, kJsonReportVersion);
        return std::fflush(stdout) == 0 ? kSame : Fail(std::string("cannot write to standard output: ") + std::strerror(errno));
    }
    if (options.folders.wanted()) {
        FolderJob& job = options.folders;
        job.words = options.words;
        job.json = options.json;
        job.html = options.html;
        job.keep = options.keep;
        job.module = options.module;
        job.brief = options.brief;
        job.verbose = options.verbose;
        // The comparison's own options go to each pair's run as they came.
        for (const auto& [name, value] : options.taken) {
            for (const char* forwarded : {"--ignore", "--types", "--pictures", "--dwg-converter", "--dwg-timeout", "--accept-losses"}) {
                if (name != forwarded) continue;
                job.forward.push_back(name);
                if (!value.empty()) job.forward.push_back(value);
            }
        }
        interruption::RemoveOnSignal();
        return RunFolderJob(job);
    }
    if (!ReadWords(options, why)) {
        Usage(stderr);
        return Fail(why);
    }
    interruption::RemoveOnSignal();
    if (!options.textconv.empty()) return PrintDrawingText(options);
    if (options.gitForm && options.pair.unmerged) {
        // git shows an unmerged file so; there is no pair of drawings to compare yet.
        return WriteStandardOutput("* Unmerged path " + options.pair.path + "\n", why) ? kSame : Fail(why);
    }
    if (!CheckOptions(options, why)) return Fail(why);

    // The folder to keep the result in comes first: reports may go into it.
    if (!options.keep.empty()) {
        std::error_code error;
        fs::create_directories(options.keep, error);
        if (error) return Fail("cannot make the folder " + options.keep + ": " + error.message());
    }
    // The report files are made now, beside their names, so that a folder that cannot take them is
    // known before the comparison runs; they get their names only once all is written.
    PendingFile json, html;
    if (!options.json.empty() && !IsStandardOutput(options.json) && !json.open(Absolute(options.json), why)) return Fail(why);
    if (!options.html.empty() && !IsStandardOutput(options.html) && !html.open(Absolute(options.html), why)) return Fail(why);

    RunFolder runFolder;
    std::string compared1, compared2;
    if (!StandIn(options.drawing1, options.drawing2, "1", runFolder, compared1, why)) return Fail(why);
    if (!StandIn(options.drawing2, options.drawing1, "2", runFolder, compared2, why)) return Fail(why);
    // As git's diff the result folder is of no use after the run: it is made in the run's folder,
    // goes with it, and never overwrites one the user keeps of the same drawing.
    std::string resultBase;
    if (options.gitForm) {
        if (!runFolder.makeFolder("results", resultBase, why)) return Fail(why);
        const std::string label = cadtext::ToUtf8(ResultLabelFor(cadtext::FromUtf8(compared1).c_str()));
        runFolder.expect("results/compare_" + label, true);
        for (const char* name : kResultFiles) runFolder.expect("results/compare_" + label + "/" + name, false);
        options.choices.resultBase = resultBase + "/";
    }
    std::string module = options.module;
    if (options.choices.any() && !PrepareRunModule(options.module, options.choices, runFolder, module, why)) return Fail(why);

    arx::SetDwgConverter(options.converter);
    arx::TakeDwgLossNotes();
    const PluginComparison run = RunPluginComparison(module, compared1, compared2, options.verbose);
    if (!run.done) return Fail(WhyNotCompared(compared1, compared2, run));
    const std::vector<arx::DwgEntityLoss> losses = arx::TakeDwgLossNotes();
    for (const PendingFile* report : {&json, &html}) {
        if (report->isOpen() && Inside(report->path(), run.resultFolder)) {
            return Fail("reports are not written into the result folder " + run.resultFolder + ": " + report->path());
        }
    }

    // The engine judges what changed by the options of the plug-in's own settings file, the one
    // beside the module it loaded.
    const std::string settings = fs::path(module).parent_path().string() + "/settings.ini";
    SetSettingsFilePath(cadtext::FromUtf8(settings).c_str());
    DifferenceList list;
    if (!ListDifferences(compared1, compared2, run.resultFolder, list, why)) return Fail(why);
    list.oldDrawing = options.drawing1;
    list.newDrawing = options.drawing2;
    list.types = ComparedTypes();
    const std::string* const compared[2] = {&compared1, &compared2};
    const std::string* const given[2] = {&options.drawing1, &options.drawing2};
    list.warnings = LossWarnings(compared, given, losses);
    KeptFolder kept;
    if (!options.keep.empty()) {
        if (!kept.prepare(run.resultFolder, Absolute(options.keep), why)) return Fail(why);
        list.resultFolder = FolderText(Absolute(options.keep));
    } else if (options.gitForm) {
        list.resultFolder.clear();
    }

    std::string standardOutput;
    if (!options.json.empty()) {
        const std::string text = JsonReport(list);
        if (IsStandardOutput(options.json)) standardOutput = text;
        else if (!json.write(text, why)) return Fail(why);
    }
    if (!options.html.empty()) {
        // Pictures are drawn offscreen: this program never shows a window.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        g_verbose = options.verbose;
        qInstallMessageHandler(&QtMessages);
        int qtArgc = 1;
        char name[] = "dwgdelta-diff";
        char* qtArgv[] = {name, nullptr};
        QGuiApplication application(qtArgc, qtArgv);
        DifferencePictures pictures;
        if (!pictures.open(run.oldResultDrawing, run.newResultDrawing, why)) return Fail(why);
        HtmlReportStyle style;
        style.deletedRgb = aci::Rgb(ReadSettingColour(SETTING_COLORDELETE, kDefaultColorDelete));
        style.modifiedRgb = aci::Rgb(ReadSettingColour(SETTING_COLORMODIFY, kDefaultColorModify));
        style.addedRgb = aci::Rgb(ReadSettingColour(SETTING_COLORADD, kDefaultColorAdd));
        style.maxPictures = options.pictures;
        const std::string page = HtmlReport(list, style, [&](size_t i) { return pictures.picture(list.differences[i]); });
        if (IsStandardOutput(options.html)) standardOutput = page;
        else if (!html.write(page, why)) return Fail(why);
    }

    if (json.isOpen() && !json.commit(why)) return Fail(why);
    if (html.isOpen() && !html.commit(why)) return Fail(why);
    if (!kept.commit(why)) return Fail(why);

    if (options.brief) {
        standardOutput = BriefReport(list, options.name1, options.name2);
    } else if (options.gitForm) {
        standardOutput = GitHeader(options.pair) + ConsoleReport(list);
    } else if (options.json != kStandardOutput && options.html != kStandardOutput) {
        standardOutput = ConsoleReport(list);
    }
    if (options.verbose && !list.resultFolder.empty()) {
        std::fprintf(stderr, "Result folder: %s\n", list.resultFolder.c_str());
    }
    if (!WriteStandardOutput(standardOutput, why)) return Fail(why);
    // git takes no status but 0: there the warnings in the lines say it.
    if (options.gitForm) return kSame;
    if (!list.warnings.empty() && !options.acceptLosses)
        return Fail("entities of the drawings could not be read and were not compared, so whether the drawings differ is not known (--accept-losses compares what could be read)");
    return list.any() ? kDiffer : kSame;
}
