// dwgdelta-diff's options for scripts and CI, each on its own: the brief answer, the JSON on standard
// output, the result folder on standard error, the version, the ignore options and entity types of
// one run (which never reach the settings file), bad values, writes that fail, and a run that a
// signal interrupts.
#include "DiffRun.h"

#include "../engine/EngineFixtures.h"
#include "render/AciPalette.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <signal.h>

#include <cstring>
#include <filesystem>
#include <thread>

using namespace difftool;
using fixtures::ScratchFolder;

namespace {

// The two differ by 9 modified, 1 deleted and 2 added entities. The summary line and the count of
// 12 entries expected further down both rest on that.
const std::string kRev1 = SamplePath("plan-rev1.dxf");
const std::string kRev2 = SamplePath("plan-rev2.dxf");

QJsonObject JsonFromText(const std::string& text)
{
    QJsonParseError error;
    // The size is passed along, so the whole text is parsed. Anything after the closing brace is a
    // parse error, which is how the callers prove that nothing else was printed with the JSON.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text.data(), static_cast<qsizetype>(text.size())), &error);
    // ASSERT macros return without a value and cannot be used in a function that returns one.
    // After a failed parse the caller gets an empty object and its own comparison fails too.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << text;
    return document.object();
}

// What the folder holds, by name, sorted.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // A folder that cannot be opened gives an empty list and no exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The run folders a run of the tool leaves in the temporary folder: none, once it has ended.
std::vector<std::string> RunFolders(const std::string& temporary)
{
    std::vector<std::string> found;
    for (const std::string& name : Names(temporary)) {
        if (name.rfind("dwgdelta-diff-", 0) == 0) found.push_back(name);
    }
    return found;
}

TEST(DiffCi, BriefSaysOnlyThatTheDrawingsDifferAsDiffDoes)
{
    ScratchFolder dir;
    // Equal drawings give status 0 and silence, different ones status 1 and one line that names
    // them in the order given. /dev/null stands for an empty drawing, so it differs from the plan.
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out;
    } cases[] = {
        {{"-q", kRev1, kRev1}, 0, ""},
        {{"--brief", kRev1, kRev1}, 0, ""},
        {{"-q", kRev1, kRev2}, 1, "Drawings " + kRev1 + " and " + kRev2 + " differ\n"},
        {{"--brief", kRev2, kRev1}, 1, "Drawings " + kRev2 + " and " + kRev1 + " differ\n"},
        {{"-q", "/dev/null", kRev2}, 1, "Drawings /dev/null and " + kRev2 + " differ\n"},
    };
    for (const Case& c : cases) {
        // The trace reads three words, so a case added here needs at least three arguments.
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1] + " " + c.arguments[2]);
        const ProgramRun run = RunTool(dir.Path(), c.arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }
}

TEST(DiffCi, JsonGoesToStandardOutputAloneWhenItsFileIsAMinus)
{
    ScratchFolder dir;
    const ProgramRun file = RunTool(dir.Path(), {"--json", dir.File("diff.json"), kRev1, kRev2});
    ASSERT_EQ(file.status, 1) << file.err;
    // The report written to a file is the reference for the runs below. JSON objects are compared
    // by content, so differences in layout would not show here.
    const QJsonObject written = ReadJson(dir.File("diff.json"));
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--json", "-", kRev1, kRev2}, std::vector<std::string>{"--json=-", kRev1, kRev2}}) {
        SCOPED_TRACE(arguments[0]);
        const ProgramRun run = RunTool(dir.Path(), arguments);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(JsonFromText(run.out), written) << "the same report, and nothing else on standard output";
    }
    // A name that is no file, such as standard output's own, is written straight: the JSON, then
    // the lines.
    const ProgramRun device = RunTool(dir.Path(), {"--json", "/dev/stdout", kRev1, kRev2});
    EXPECT_EQ(device.status, 1) << device.err;
    // The first brace alone at the start of a line closes the outermost object, since nested ones
    // are indented. The match begins at the newline before the brace, so end + 3 is the first
    // character after the JSON, and the 32 characters compared there are the summary line with its
    // newline.
    const size_t end = device.out.find("\n}\n");
    ASSERT_NE(end, std::string::npos) << device.out;
    EXPECT_EQ(JsonFromText(device.out.substr(0, end + 3)), written);
    EXPECT_EQ(device.out.substr(end + 3, 32), "9 modified, 1 deleted, 2 added.\n");
}

TEST(DiffCi, TheResultFolderIsNamedOnStandardErrorAndOnlyWithVerbose)
{
    ScratchFolder dir;
    const std::string folder = DefaultResultFolder(dir.Path(), "plan-rev1.dxf");
    // The quiet run comes first as the reference: --verbose may add to standard error but must
    // leave standard output exactly the same.
    const ProgramRun quiet = RunTool(dir.Path(), {kRev1, kRev2});
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(quiet.err, "");
    EXPECT_FALSE(Holds(quiet.out, folder)) << quiet.out;
    const ProgramRun verbose = RunTool(dir.Path(), {"--verbose", kRev1, kRev2});
    EXPECT_EQ(verbose.status, 1);
    // The folder has to be the last line, after the host's own echo, so a script can pick it up
    // from there.
    EXPECT_EQ(Lines(verbose.err).back(), "Result folder: " + folder) << verbose.err;
    EXPECT_TRUE(Holds(verbose.err, "-CMPDWG")) << "the host's command line too";
    EXPECT_EQ(verbose.out, quiet.out);
}

TEST(DiffCi, VersionIsTheProductsAsItsAboutBoxGivesIt)
{
    const std::string resources = fixtures::ReadBytes(std::string(DWGDELTA_SOURCE_DIR) + "/plugin/resources/dwgdelta.rc");
    // The version is read from the resource source, so the test follows a new release without an
    // edit. The pattern takes the first digits.digits that follow a space and stand directly
    // before a written-out \r\n: a text starting "Name 4.2\r\n" would give 4.2.
    const QRegularExpressionMatch about =
        QRegularExpression("IDS_ABOUT_TEXT\\s+\"[^\"]*? ([0-9]+\\.[0-9]+)\\\\r\\\\n").match(QString::fromStdString(resources));
    ASSERT_TRUE(about.hasMatch());
    ScratchFolder dir;
    const ProgramRun run = RunTool(dir.Path(), {"--version"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "dwgdelta-diff" + std::to_string(kRelease) + " " + about.captured(1).toStdString() + " (host API release " +
                           std::to_string(kRelease) + ", JSON report version 1)\n");
}

// The line's layer, and the circle's colour, as the base drawing has them and as edited.
const std::pair<std::string, std::string> kLayerEdit = {"  5 40\n330 1F\n100 AcDbEntity\n  8 0\n",
                                                        "  5 40\n330 1F\n100 AcDbEntity\n  8 NOTES\n"};
// The line after the colour is part of the text to find, which ties the edit to the circle. A bare
// " 62 1" could match another entity. The layer edit is tied to its line by the handle 40 in the
// same way.
const std::pair<std::string, std::string> kColourEdit = {" 62 1\n100 AcDbCircle", " 62 3\n100 AcDbCircle"};

TEST(DiffCi, IgnoreOptionsOfOneRunGoOverTheSettingsFileAndNeverIntoIt)
{
    ScratchFolder dir;
    // A module of its own beside a settings file that ignores the layer and colours added entities 5.
    std::filesystem::create_directories(dir.File("module"));
    const std::string module = dir.File("module/dwgdelta.arx");
    // The tool is pointed at this copy with --module, so the settings file read is the one written
    // next to it and the build's own module folder stays out of the test.
    std::filesystem::copy_file(ModulePath(), module);
    const std::string settings = "[CMP]\nLAYER=1\nCOLORADD=5\n";
    fixtures::WriteBytes(dir.File("module/settings.ini"), settings);
    const std::string pairs = engine::Drawing(engine::kLine40 + engine::kCircle41);
    fixtures::WriteBytes(dir.File("old.dxf"), fixtures::DxfFromPairs(pairs));

    // --ignore replaces the whole set from the settings and does not add to it. With LAYER=1 in
    // the file and only the colour named, the flags are 00010, the layer edit counts again and the
    // status is 1.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> edits;
        std::vector<std::string> ignore;  // the option and its value; none: as the settings have it
        int status;
        const char* ignored;  // the JSON's ignore flags: layer, text height, z axis, colour, linetype
    } cases[] = {
        {"the settings ignore the layer", {kLayerEdit}, {}, 0, "10000"},
        {"none ignored for the run", {kLayerEdit}, {"--ignore", "none"}, 1, "00000"},
        {"the layer named", {kLayerEdit}, {"--ignore", "layer"}, 0, "10000"},
        {"only the colour named", {kLayerEdit}, {"--ignore", "color"}, 1, "00010"},
        {"the colour, spelt so", {kColourEdit}, {"--ignore=colour"}, 0, "00010"},
        {"the colour edited, the layer named", {kColourEdit}, {"--ignore", "LAYER"}, 1, "10000"},
        {"both edited, both named", {kLayerEdit, kColourEdit}, {"--ignore", "layer, color"}, 0, "10010"},
        {"all", {kLayerEdit, kColourEdit}, {"--ignore", "all"}, 0, "11111"},
        {"text height and z", {kColourEdit}, {"--ignore", "textheight,zaxis"}, 1, "01100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The new drawing is made afresh from the unedited pairs for each case, so edits do not
        // pile up from one case to the next.
        fixtures::WriteBytes(dir.File("new.dxf"), fixtures::DxfFromPairs(engine::Edited(pairs, c.edits)));
        std::vector<std::string> arguments = {"--module", module, "--json", dir.File("diff.json"), "--html", dir.File("diff.html")};
        // A case without an ignore option inserts nothing here, which leaves the settings file in
        // charge.
        arguments.insert(arguments.end(), c.ignore.begin(), c.ignore.end());
        arguments.insert(arguments.end(), {dir.File("old.dxf"), dir.File("new.dxf")});
        const ProgramRun run = RunTool(dir.Path(), arguments);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        const QJsonObject ignore = ReadJson(dir.File("diff.json"))["ignore"].toObject();
        std::string flags;
        // The order of the keys gives the order of the digits: 10010 means layer and colour. A key
        // the report lacks reads as false and shows as 0.
        for (const char* key : {"LAYER", "TEXTHEIGHT", "ZAXIS", "COLOR", "LINETYPE"}) flags += ignore[key].toBool() ? '1' : '0';
        EXPECT_EQ(flags, c.ignored);
        // The user's other settings still hold for the run: the colour of added entities.
        char added[32];
        // The colour index 5 is COLORADD from the settings file, turned into the six hex digits
        // the style sheet should hold. The longest expected text is 23 characters, well within the
        // buffer.
        std::snprintf(added, sizeof added, ".ADD{background:#%06x}", aci::Rgb(5));
        EXPECT_TRUE(Holds(fixtures::ReadBytes(dir.File("diff.html")), added));
        // The settings file is as it was, and nothing was put beside it.
        EXPECT_EQ(fixtures::ReadBytes(dir.File("module/settings.ini")), settings);
        // The exact list also catches a temporary or backup file left beside the settings.
        EXPECT_EQ(Names(dir.File("module")), (std::vector<std::string>{"dwgdelta.arx", "settings.ini"}));
        EXPECT_EQ(RunFolders(dir.Path()), std::vector<std::string>());
    }
}

TEST(DiffCi, EntityTypesOfOneRunAreTheOnlyOnesTheComparisonTakes)
{
    ScratchFolder dir;
    const std::string beside = std::string(DWGDELTA_BINARY_DIR) + "/modules/settings.ini";
    // The settings file may not exist at all. An empty optional records that, so the comparison at
    // the end also fails if a run creates one.
    const std::optional<std::string> before = fixtures::TryReadBytes(beside);
    // The types may be typed in lower case and in any order. For "text,circle" the JSON names
    // CIRCLE before TEXT, so the order is not the one typed. ARC matches no difference between the
    // two plans, which makes them equal for that run.
    struct Case {
        const char* types;
        std::vector<std::string> entries;
        std::vector<std::string> named;  // the JSON's types
    } cases[] = {
        {"LINE", {"111 LINE DIFF"}, {"LINE"}},
        {"text,circle", {"142 TEXT DIFF", "132 CIRCLE DELETE", "203 TEXT ADD"}, {"CIRCLE", "TEXT"}},
        {"ARC", {}, {"ARC"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.types);
        // The kept folder is the same for every case, so each run has to replace the result file
        // the one before it left there.
        const ProgramRun run = RunTool(dir.Path(), {"--types", c.types, "--keep", dir.File("kept"), "--json", dir.File("diff.json"), kRev1, kRev2});
        // The status follows from what was compared: no entries is 0 even though the drawings
        // differ in other types.
        EXPECT_EQ(run.status, c.entries.empty() ? 0 : 1) << run.err;
        const QJsonObject json = ReadJson(dir.File("diff.json"));
        EXPECT_EQ(JsonEntries(json), c.entries);
        // The plug-in itself compared only these: its result file says so.
        EXPECT_EQ(ReadResultFile(dir.File("kept/cmp.txt")).entries(), c.entries);
        std::vector<std::string> named;
        for (const QJsonValue& type : json["types"].toArray()) named.push_back(Text(type));
        EXPECT_EQ(named, c.named);
        EXPECT_EQ(RunFolders(dir.Path()), std::vector<std::string>());
    }
    // Without --types every type takes part.
    const ProgramRun all = RunTool(dir.Path(), {"--json", dir.File("diff.json"), kRev1, kRev2});
    EXPECT_EQ(all.status, 1);
    // Null means no restriction, as opposed to an array that names the types.
    EXPECT_TRUE(ReadJson(dir.File("diff.json"))["types"].isNull());
    EXPECT_EQ(JsonEntries(ReadJson(dir.File("diff.json"))).size(), 12u);
    EXPECT_EQ(fixtures::TryReadBytes(beside), before) << "the settings beside the module are left alone";
}

TEST(DiffCi, OptionsWithBadValuesAreTroubleBeforeAnythingRuns)
{
    ScratchFolder dir;
    // Empty values are refused as well: "layer,,color" has an empty word between its commas,
    // reported as not "", and "--json=" counts as having no value. The --git cases cover too few
    // words and a change that has no drawing on either side.
    struct Case {
        std::vector<std::string> arguments;
        std::string says;
    } cases[] = {
        {{"--ignore", "layers", kRev1, kRev2}, "--ignore takes layer, textheight, zaxis, color, linetype (or all, or none), not \"layers\""},
        {{"--ignore", "layer,,color", kRev1, kRev2}, "not \"\""},
        {{"--types", "LINE,BOGUS", kRev1, kRev2}, "--types takes the entity types 3DFACE, 3DSOLID"},
        {{"--types", "UNKOWN", kRev1, kRev2}, "not \"UNKOWN\""},
        {{"--pictures", "-1", kRev1, kRev2}, "--pictures needs a number, not -1"},
        {{"--pictures", "12x", kRev1, kRev2}, "--pictures needs a number, not 12x"},
        {{"--json=", kRev1, kRev2}, "--json needs a value"},
        {{"--brief=yes", kRev1, kRev2}, "--brief takes no value"},
        {{"-x", kRev1, kRev2}, "unknown option -x"},
        {{"-q", "--json", "-", kRev1, kRev2}, "only one of --json -, --html -, --brief and git's diff can write standard output"},
        {{"--json", "-", "--html", "-", kRev1, kRev2}, "can write standard output"},
        {{"--textconv", kRev1, kRev2}, "--textconv prints one drawing"},
        {{"--textconv", kRev1, "--types", "LINE"}, "--textconv prints one drawing"},
        {{"--git", kRev1, kRev2, kRev1}, "git gives an external diff 7 words"},
        {{"--git", "p", "/dev/null", ".", ".", "/dev/null", ".", "."}, "git gave /dev/null for both sides of p"},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& word : c.arguments) trace += word + " ";
        SCOPED_TRACE(trace);
        const ProgramRun run = RunTool(dir.Path(), c.arguments);
        EXPECT_EQ(run.status, 2) << run.out << run.err;
        EXPECT_TRUE(Holds(run.err, c.says)) << run.err;
        // Nothing may reach standard output, even where an argument asked for the JSON there; a
        // script reading it would otherwise get part of an answer.
        EXPECT_EQ(run.out, "");
    }
    // The scratch folder is empty at the start and has to be empty after all cases, so not even a
    // result folder was made.
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>()) << "nothing ran";
}

TEST(DiffCi, AWriteThatFailsIsTroubleWithTheReasonAndLeavesNoReport)
{
    ScratchFolder dir;
    // On /dev/full each write fails for lack of space. Where the report itself goes there,
    // standard output is sent to /dev/null, so the report's write is the only one that can fail.
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string output;  // where standard output goes
        std::string says;
    } cases[] = {
        {"the lines", {kRev1, kRev2}, "/dev/full", "cannot write to standard output: No space left on device"},
        {"the brief line", {"-q", kRev1, kRev2}, "/dev/full", "cannot write to standard output: No space left on device"},
        {"the JSON on standard output", {"--json", "-", kRev1, kRev2}, "/dev/full", "cannot write to standard output: No space left on device"},
        {"the JSON to a full device", {"--json", "/dev/full", kRev1, kRev2}, "/dev/null", "cannot write /dev/full: No space left on device"},
        {"the HTML to a full device", {"--html", "/dev/full", kRev1, kRev2}, "/dev/null", "cannot write /dev/full: No space left on device"},
        {"the drawing text", {"--textconv", kRev1}, "/dev/full", "cannot write to standard output: No space left on device"},
        {"the version", {"--version"}, "/dev/full", "cannot write to standard output: No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> words = {ToolPath()};
        words.insert(words.end(), c.arguments.begin(), c.arguments.end());
        const ProgramRun run = RunProgramWritingTo(words, {{"TMPDIR", dir.Path()}}, c.output);
        EXPECT_EQ(run.status, 2) << run.err;
        // The whole of standard error is compared, so the failure has to be told once, in one
        // line. The status is 2 although the drawings differ, because the answer did not reach its
        // reader.
        EXPECT_EQ(run.err, "dwgdelta-diff: " + c.says + "\n");
        EXPECT_EQ(RunFolders(dir.Path()), std::vector<std::string>());
    }
}

// A converter that takes its time, so that the run is surely still going when the signal comes.
const char kSlowConverter[] = "sleep 2\nprintf '  0\\nSECTION\\n  2\\nENTITIES\\n  0\\nENDSEC\\n  0\\nEOF\\n' >\"$2\"\n";

TEST(DiffCi, ARunEndedBySignalLeavesNoPartOfAReportAndNoFolderOfItsOwn)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        ScratchFolder dir;
        fixtures::WriteBytes(dir.File("slow.sh"), kSlowConverter);
        // The file starts with a DWG version tag, so the tool has to call the converter. The rest
        // can be zeros, because the script does not read its input.
        fixtures::WriteBytes(dir.File("old.dwg"), std::string("AC1015") + std::string(64, '\0'));
        // An earlier JSON report exists but no HTML one, so both outcomes are checked: an old
        // report kept as it was and a new one not left behind.
        fixtures::WriteBytes(dir.File("diff.json"), "{\"earlier\": true}\n");
        // Naming something to ignore gives the run settings of its own, and with them the folder
        // of its own that has to be gone afterwards.
        const std::vector<std::string> words = {ToolPath(), "--ignore", "layer", "--json", dir.File("diff.json"), "--html",
                                                dir.File("diff.html"), dir.File("old.dwg"), kRev1};
        const pid_t child = fork();
        if (child == 0) {
            const int quiet = open("/dev/null", O_RDWR);
            dup2(quiet, 0);
            dup2(quiet, 1);
            dup2(quiet, 2);
            // The environment is changed after the fork, in the child, so the test program's own
            // stays as it is for later tests.
            setenv("TMPDIR", dir.Path().c_str(), 1);
            setenv("DWGDELTA_DWG_CONVERTER", ("/bin/sh " + dir.File("slow.sh") + " {input} {output}").c_str(), 1);
            std::vector<std::string> copy = words;
            // execv takes writable char pointers and a null at the end. They point into the copied
            // strings, which have to stay alive until the call.
            std::vector<char*> argv;
            for (std::string& word : copy) argv.push_back(word.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only if execv fails. _exit leaves without running the test program's exit
            // handlers or flushing its buffers a second time, and the ordinary exit then fails the
            // check for a signal below.
            _exit(127);
        }
        // The reports' siblings and the run's own folder are made before the comparison starts:
        // then the run is under way. On a loaded machine one may show a moment after the other.
        bool started = false, ownFolder = false;
        // Waits up to 2000 times 5 ms, about ten seconds, and stops as soon as both signs have
        // been seen. A fixed pause could send the signal too early, before there is anything to
        // clean up.
        for (int i = 0; i < 2000 && !(started && ownFolder); ++i) {
            for (const std::string& name : Names(dir.Path())) started = started || name.rfind(".diff.html.", 0) == 0;
            ownFolder = !RunFolders(dir.Path()).empty();
            if (!(started && ownFolder)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // These two checks do not end the test when they fail, so the child is still signalled and
        // waited for.
        EXPECT_TRUE(started);
        EXPECT_TRUE(ownFolder) << "the run's own folder, for its settings";
        kill(child, signal);
        int status = 0;
        waitpid(child, &status, 0);
        // The process has to die of the signal itself. An ordinary exit with some status would
        // hide the interruption from the shell or script that started it.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(fixtures::ReadBytes(dir.File("diff.json")), "{\"earlier\": true}\n");
        for (const std::string& name : Names(dir.Path())) {
            // The prefix ".diff." covers the siblings of both reports. diff.json is allowed to
            // stay, since it was there before the run.
            EXPECT_TRUE(name != "diff.html" && name.rfind(".diff.", 0) != 0) << name;
        }
        EXPECT_EQ(RunFolders(dir.Path()), std::vector<std::string>());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace
