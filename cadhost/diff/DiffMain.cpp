// dwgdelta-diff: the comparison for scripts and CI. Runs the real plug-in in the headless host on
// two drawings, prints the differences and what changed in each modified entity, and on request
// writes them as JSON and as an HTML report with pictures. Exit status: 0 the drawings do not
// differ, 1 they do, 2 something went wrong (the reason on standard error), or entities of a DWG
// file could not be read and were not compared, unless --accept-losses is given.
#include "ConsoleReport.h"
#include "DifferenceList.h"
#include "DifferencePictures.h"
#include "HtmlReport.h"
#include "JsonReport.h"
#include "PendingFile.h"
#include "PluginComparison.h"

#include "render/AciPalette.h"
#include "settings/SettingsStore.h"

#include <hostapp.h>

#include <QGuiApplication>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSame = 0;
constexpr int kDiffer = 1;
constexpr int kTrouble = 2;

// The three files of a result folder, as the plug-in's string table names them.
const char* const kResultFiles[] = {"compare1.dwg", "compare2.dwg", "cmp.txt"};

struct Options {
    std::string drawing1, drawing2;
    std::string json, html, keep, module;
    std::string match;  // "handle" or "geometry" for this run; empty: as the settings say
    size_t pictures = 200;
    bool verbose = false;
    bool acceptLosses = false;
    arx::DwgConverterSettings converter;
};

void Usage(std::FILE* to)
{
    std::fprintf(to,
                 "usage: dwgdelta-diff%d [OPTION]... DRAWING1 DRAWING2\n"
                 "Compares DRAWING1 (old) with DRAWING2 (new) with the dwgdelta plug-in in the headless host.\n"
                 "  --json FILE    write the differences as JSON (shape: docs/diff-json.md)\n"
                 "  --html FILE    write a self-contained HTML report with pictures\n"
                 "  --keep DIR     move the result folder's files (compare1.dwg, compare2.dwg, cmp.txt) into DIR\n"
                 "  --module PATH  the plug-in module (default: ../modules/dwgdelta%d.arx beside this program)\n"
                 "  --pictures N   draw pictures for the first N differences of the HTML report (default 200)\n"
                 "  --match HOW    pair entities by \"handle\" only or by \"geometry\" too, for this run\n"
                 "                 (default: MATCH of the plug-in's settings file)\n"
                 "  --verbose      copy the host's command line to standard error\n"
                 "  --dwg-converter TEMPLATE  convert DWG files with this command, {input} and {output} in it\n"
                 "                 (default: LibreDWG, or DWGDELTA_DWG_CONVERTER)\n"
                 "  --dwg-timeout SECONDS     stop a DWG converter that runs longer (default 300)\n"
                 "  --accept-losses  compare what the DWG converter could read: entities it could not\n"
                 "                 read are warned of, and the exit status says only whether the rest differs\n"
                 "Exit status: 0 no differences, 1 differences, 2 trouble, or entities of a DWG file that\n"
                 "could not be read and were not compared (unless --accept-losses).\n",
                 CADPLATFORM_RELEASE, CADPLATFORM_RELEASE);
}

int Fail(const std::string& why)
{
    std::fprintf(stderr, "dwgdelta-diff: %s\n", why.c_str());
    return kTrouble;
}

std::string Absolute(const std::string& path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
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

bool ParseArguments(int argc, char** argv, Options& options, std::string& why, bool& help)
{
    std::vector<std::string> drawings;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            drawings.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            help = true;
            return true;
        }
        if (arg == "--verbose" || arg == "--accept-losses") {
            (arg == "--verbose" ? options.verbose : options.acceptLosses) = true;
            continue;
        }
        std::string* value = arg == "--json" ? &options.json : arg == "--html" ? &options.html
                           : arg == "--keep" ? &options.keep : arg == "--module" ? &options.module
                           : arg == "--dwg-converter" ? &options.converter.commandTemplate
                           : arg == "--match" ? &options.match : nullptr;
        std::string pictures, timeout;
        if (arg == "--pictures") value = &pictures;
        if (arg == "--dwg-timeout") value = &timeout;
        if (!value) {
            why = "unknown option " + arg;
            return false;
        }
        if (i + 1 >= argc || std::string(argv[i + 1]).empty()) {
            why = arg + " needs a value";
            return false;
        }
        *value = argv[++i];
        if (value == &options.match && options.match != "handle" && options.match != "geometry") {
            why = "--match takes handle or geometry, not " + options.match;
            return false;
        }
        if (value == &pictures) {
            char* end = nullptr;
            const unsigned long long count = std::strtoull(pictures.c_str(), &end, 10);
            if (pictures[0] == '-' || !end || *end) {
                why = "--pictures needs a number, not " + pictures;
                return false;
            }
            options.pictures = static_cast<size_t>(count);
        }
        if (value == &timeout) {
            char* end = nullptr;
            options.converter.timeLimitSeconds = std::strtod(timeout.c_str(), &end);
            if (!(options.converter.timeLimitSeconds > 0) || !end || *end) {
                why = "--dwg-timeout needs a number of seconds above 0, not " + timeout;
                return false;
            }
        }
    }
    if (drawings.size() != 2) {
        why = "two drawings are needed, " + std::to_string(drawings.size()) + " given";
        return false;
    }
    options.drawing1 = Absolute(drawings[0]);
    options.drawing2 = Absolute(drawings[1]);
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
    if (!options.json.empty() && !options.html.empty() && SameFile(options.json, options.html)) {
        why = "--json and --html name the same file: " + options.json;
        return false;
    }
    for (const std::string* report : {&options.json, &options.html}) {
        if (report->empty()) continue;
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
        if (fs::exists(options.keep, error) && !fs::is_directory(options.keep, error)) {
            why = "--keep names something that is no folder: " + options.keep;
            return false;
        }
        if (HasLineBreak(options.keep)) {
            why = "the --keep folder holds a line break: " + options.keep;
            return false;
        }
    }
    return true;
}

// When the plug-in could not compare, the reason of the first drawing that cannot be read says most.
std::string WhyNotCompared(const Options& options, const PluginComparison& run)
{
    if (!run.moduleLoaded) return run.failure;
    for (const std::string* drawing : {&options.drawing2, &options.drawing1}) {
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
            if (!copy->open(to + "/" + name, why) || !CopyInto(from + name, *copy, why)) return false;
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
// may read a drawing more than once (twice where it is compared with itself).
std::vector<LossWarning> LossWarnings(const Options& options, const std::vector<arx::DwgEntityLoss>& notes)
{
    std::vector<LossWarning> warnings;
    for (const auto& [side, path] : {std::pair<const char*, const std::string&>{"old", options.drawing1}, {"new", options.drawing2}}) {
        for (const arx::DwgEntityLoss& note : notes) {
            if (!SameFile(note.drawing, path)) continue;
            bool said = false;
            for (const LossWarning& warning : warnings) said = said || (warning.drawing == side && warning.type == note.type);
            if (!said) warnings.push_back({side, path, note.type, note.read, note.carried, note.line});
        }
    }
    return warnings;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    std::string why;
    bool help = false;
    if (!ParseArguments(argc, argv, options, why, help)) {
        Usage(stderr);
        return Fail(why);
    }
    if (help) {
        Usage(stdout);
        return kSame;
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
    if (!options.json.empty() && !json.open(Absolute(options.json), why)) return Fail(why);
    if (!options.html.empty() && !html.open(Absolute(options.html), why)) return Fail(why);

    // The plug-in runs in this process and reads the pairing for one run from the environment.
    if (!options.match.empty()) setenv("DWGDELTA_MATCH", options.match.c_str(), 1);
    arx::SetDwgConverter(options.converter);
    arx::TakeDwgLossNotes();
    const PluginComparison run = RunPluginComparison(options.module, options.drawing1, options.drawing2, options.verbose);
    if (!run.done) return Fail(WhyNotCompared(options, run));
    const std::vector<arx::DwgEntityLoss> losses = arx::TakeDwgLossNotes();
    for (const PendingFile* report : {&json, &html}) {
        if (report->isOpen() && Inside(report->path(), run.resultFolder)) {
            return Fail("reports are not written into the result folder " + run.resultFolder + ": " + report->path());
        }
    }

    // The engine judges what changed by the options of the plug-in's own settings file, the one
    // beside the module.
    const std::string settings = fs::path(options.module).parent_path().string() + "/settings.ini";
    SetSettingsFilePath(cadtext::FromUtf8(settings).c_str());
    DifferenceList list;
    if (!ListDifferences(options.drawing1, options.drawing2, run.resultFolder, list, why)) return Fail(why);
    list.warnings = LossWarnings(options, losses);
    KeptFolder kept;
    if (!options.keep.empty()) {
        if (!kept.prepare(run.resultFolder, Absolute(options.keep), why)) return Fail(why);
        list.resultFolder = FolderText(Absolute(options.keep));
    }

    if (json.isOpen() && !json.write(JsonReport(list), why)) return Fail(why);
    if (html.isOpen()) {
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
        if (!html.write(page, why)) return Fail(why);
    }

    if (json.isOpen() && !json.commit(why)) return Fail(why);
    if (html.isOpen() && !html.commit(why)) return Fail(why);
    if (!kept.commit(why)) return Fail(why);

    const std::string text = ConsoleReport(list);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    if (!list.warnings.empty() && !options.acceptLosses)
        return Fail("entities of the drawings could not be read and were not compared, so whether the drawings differ is not known (--accept-losses compares what could be read)");
    return list.any() ? kDiffer : kSame;
}
