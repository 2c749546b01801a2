// dwgdelta-diff on the sample revisions: what it prints next to what -CMPDWG prints in the console
// host, its exit statuses, its JSON against the plug-in's result file, and where the result folder
// ends up.
#include "DiffRun.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace difftool;
using fixtures::ScratchFolder;

namespace {

// Runs the command line tool on two sample revisions and holds its results against the plug-in's
// own command run in the console host. The exit status, 0 for the same, 1 for different and 2 for
// trouble, is checked first. Printed lines, JSON entries and the files of the result folder are
// then compared with what the plug-in produced from the same pair. The expected path of a result
// folder is worked out from the run's temporary folder, so a run of the tool and one of the host
// must not share one.
const std::string kRev1 = SamplePath("plan-rev1.dxf");
const std::string kRev2 = SamplePath("plan-rev2.dxf");

// A drawing the host refuses: a DXF text that stops before its end.
const std::string kCutShort = "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  5\n40\n";

TEST(DiffTool, ExitStatusSaysSameDifferentOrTroubleWithTheReasonOnStandardError)
{
    ScratchFolder dir;
    // kCutShort ends inside a LINE, with neither ENDSEC nor EOF, while noise.dxf has no group
    // structure at all. Both have to end in status 2, not in a comparison with an empty drawing.
    fixtures::WriteBytes(dir.File("cut.dxf"), kCutShort);
    fixtures::WriteBytes(dir.File("noise.dxf"), "this is no drawing\n");
    // A folder whose name ends like a drawing's, so the name alone cannot let it through.
    std::filesystem::create_directory(dir.File("folder.dxf"));
    // In the last case the new drawing is the cut one as well, yet the message is about the
    // plug-in: a module that does not load is reported ahead of a drawing that cannot be read. The
    // module is for the release kRelease does not name, 17 when it is 15 and 15 otherwise.
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        std::string says;  // on standard output for 0 and 1, on standard error for 2
    } cases[] = {
        {"same drawing", {kRev1, kRev1}, 0, "0 modified, 0 deleted, 0 added."},
        {"two revisions", {kRev1, kRev2}, 1, "9 modified, 1 deleted, 2 added."},
        {"old drawing missing", {dir.File("none.dxf"), kRev2}, 2, "no drawing " + dir.File("none.dxf")},
        {"new drawing missing", {kRev1, dir.File("none.dxf")}, 2, "no drawing " + dir.File("none.dxf")},
        {"a folder", {dir.File("folder.dxf"), kRev2}, 2, "not a drawing file: " + dir.File("folder.dxf")},
        {"cut short", {kRev1, dir.File("cut.dxf")}, 2, "cannot read drawing " + dir.File("cut.dxf")},
        {"no drawing at all", {dir.File("noise.dxf"), kRev2}, 2, "cannot read drawing " + dir.File("noise.dxf")},
        {"one drawing", {kRev1}, 2, "two drawings are needed"},
        {"unknown option", {"--frobnicate", kRev1, kRev2}, 2, "unknown option --frobnicate"},
        {"option without value", {kRev1, kRev2, "--json"}, 2, "--json needs a value"},
        {"no module", {"--module", dir.File("none.arx"), kRev1, kRev2}, 2, "no plug-in module"},
        {"module of the other release",
         {"--module", std::string(DWGDELTA_BINARY_DIR) + "/modules/dwgdelta" + (kRelease == 15 ? "17" : "15") + ".arx",
          kRev1, dir.File("cut.dxf")},
         2, "cannot load the plug-in: Unable to load"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = RunTool(dir.Path(), c.arguments);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        // The expected text is looked for on one stream only: status 2 puts its reason on standard
        // error, 0 and 1 put the counts on standard output.
        EXPECT_TRUE(Holds(c.status == 2 ? run.err : run.out, c.says)) << run.out << run.err;
        if (c.status == 2) {
            EXPECT_EQ(run.out, "");
        }
    }
}

TEST(DiffTool, PrintsTheLinesOfMinusCmpdwgAndUnderEachModifiedEntityWhatChanged)
{
    ScratchFolder toolTemp, hostTemp;
    const ProgramRun tool = RunTool(toolTemp.Path(), {"--verbose", kRev1, kRev2});
    ASSERT_EQ(tool.status, 1) << tool.err;
    const ProgramRun host = RunProgram({HostPath(), "--console", "--load", ModulePath()}, {{"TMPDIR", hostTemp.Path()}},
                                       "-CMPDWG\n" + kRev1 + "\n" + kRev2 + "\n");
    ASSERT_EQ(host.status, 0) << host.out;

    // The host's lines from the counts on, and the tool's lines that are not what changed.
    std::vector<std::string> hostLines, toolLines;
    bool counting = false;
    for (const std::string& line : Lines(host.out)) {
        // Stays true once the line with the counts has been seen, so everything the console prints
        // before it is left out and everything after it is kept, blank lines apart.
        counting = counting || Holds(line, " modified, ");
        if (counting && !line.empty()) hostLines.push_back(line);
    }
    for (const std::string& line : Lines(tool.out)) {
        // Change lines are indented far deeper than the two blanks of an entity line such as "
        // DIFF   111      LINE". Dropping them leaves what the host also prints.
        if (line.rfind("           ", 0) != 0) toolLines.push_back(line);
    }
    EXPECT_EQ(toolLines, hostLines) << tool.out << "\n---\n" << host.out;
    // Where the result folder is goes to standard error, with --verbose only, after the host's lines.
    EXPECT_EQ(Lines(tool.err).back(), "Result folder: " + DefaultResultFolder(toolTemp.Path(), "plan-rev1.dxf")) << tool.err;
    EXPECT_FALSE(Holds(tool.out, "Result folder")) << tool.out;

    // What the second revision changed, in the order of the entries.
    const std::vector<std::string> expected = {
        "  DIFF   111      LINE",
        "           11 end point: (250, 200, 0) -> (260, 200, 0)",
        "  DIFF   126      INSERT",
        "           ATTRIB 1: 1 value: \"D3\" -> \"D3a\"",
        "  DIFF   142      TEXT",
        "           1 text: \"Hall\" -> \"Lobby\"",
        "  DIFF   143      MTEXT",
        "           1 text: \"Ground floor plan\\\\PScale 1:100\" -> \"Ground floor plan\\\\PScale 1:100, revision B\"",
        "  DIFF   170      POLYLINE",
        "           VERTEX 4: + 0 type: \"VERTEX\"",
        "           VERTEX 4: + 8 layer: \"WALLS\"",
        "           VERTEX 4: + 10 location: (270, 380, 0)",
        "  DELETE 132      CIRCLE",
    };
    const std::vector<std::string> lines = Lines(tool.out);
    // Moves forward only, so the expected lines must appear in this order, while other lines may
    // stand between them. Once it reaches the end, every later expected line fails too.
    size_t at = 0;
    for (const std::string& line : expected) {
        while (at < lines.size() && lines[at] != line) ++at;
        EXPECT_LT(at, lines.size()) << "missing or out of order: " << line << "\n" << tool.out;
    }
    // The line of a modified entity is followed by its changes, up to the next entity's line.
    const auto line111 = std::find(lines.begin(), lines.end(), "  DIFF   111      LINE");
    ASSERT_NE(line111, lines.end());
    // Two lines on from the heading of 111: one change line, then the heading of 126. A second
    // change of the LINE would push that heading down.
    EXPECT_EQ(*(line111 + 2), "  DIFF   126      INSERT") << "the moved line has one change";
}

TEST(DiffTool, JsonListsExactlyTheEntriesOfTheResultFileAndTheChangesOfEach)
{
    ScratchFolder dir;
    const std::string report = dir.File("diff.json");
    const ProgramRun run = RunTool(dir.Path(), {"--json", report, kRev1, kRev2});
    ASSERT_EQ(run.status, 1) << run.err;
    const std::string folder = DefaultResultFolder(dir.Path(), "plan-rev1.dxf");
    const ResultFile result = ReadResultFile(folder + "cmp.txt");
    const QJsonObject json = ReadJson(report);

    EXPECT_EQ(Text(json["format"]), "dwgdelta-diff");
    EXPECT_EQ(json["version"].toInt(), 1);
    EXPECT_EQ(Text(json["old"].toObject()["path"]), kRev1);
    EXPECT_EQ(Text(json["new"].toObject()["path"]), kRev2);
    EXPECT_EQ(Text(json["resultFolder"]), folder);
    // No option to ignore anything was given, so each of the five must be present and false; a
    // missing key would not compare equal to false.
    for (const char* option : {"LAYER", "TEXTHEIGHT", "ZAXIS", "COLOR", "LINETYPE"}) {
        EXPECT_EQ(json["ignore"].toObject()[option], QJsonValue(false)) << option;
    }
    for (const char* category : {"DIFF", "DELETE", "ADD"}) {
        EXPECT_EQ(json["counts"].toObject()[category].toInt(), result.count(category)) << category;
    }
    EXPECT_EQ(JsonEntries(json), result.entries());
    // 9 modified, 1 deleted and 2 added make 12. Without this check two empty lists would have
    // passed as equal.
    ASSERT_EQ(result.entries().size(), 12u);

    // Modified entries carry their changes, the others none.
    for (const QJsonValue& value : json["entries"].toArray()) {
        const QJsonObject entry = value.toObject();
        // Deleted and added entries have no changes key at all, which is different from an empty
        // list.
        if (Text(entry["status"]) == "DIFF") EXPECT_FALSE(entry["changes"].toArray().isEmpty()) << Text(entry["handle"]);
        else EXPECT_FALSE(entry.contains("changes")) << Text(entry["handle"]);
    }
    // The leading number is the part the change is in: 0 is the entity itself, 1 its first
    // attribute, 4 the fourth vertex. The printed report shows the same part as "VERTEX 4".
    EXPECT_EQ(ChangeTexts(JsonEntry(json, "111")), std::vector<std::string>{"0 LINE 11 changed point:[250,200,0] -> point:[260,200,0]"});
    EXPECT_EQ(ChangeTexts(JsonEntry(json, "126")), std::vector<std::string>{"1 ATTRIB 1 changed text:D3 -> text:D3a"});
    EXPECT_EQ(ChangeTexts(JsonEntry(json, "170")),
              (std::vector<std::string>{"4 VERTEX 0 added - -> text:VERTEX", "4 VERTEX 67 added - -> integer:0",
                                        "4 VERTEX 8 added - -> text:WALLS", "4 VERTEX 10 added - -> point:[270,380,0]",
                                        "4 VERTEX 40 added - -> real:0", "4 VERTEX 41 added - -> real:0",
                                        "4 VERTEX 42 added - -> real:0", "4 VERTEX 70 added - -> integer:0",
                                        "4 VERTEX 50 added - -> real:0"}));
    // Two corners share the code 10 and move from 600 to 650; each is a change of its own.
    EXPECT_EQ(ChangeTexts(JsonEntry(json, "100")),
              (std::vector<std::string>{"0 LWPOLYLINE 10 changed point:[600,0,0] -> point:[650,0,0]",
                                        "0 LWPOLYLINE 10 changed point:[600,400,0] -> point:[650,400,0]"}));
    // Nothing but the three files in the result folder.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"cmp.txt", "compare1.dwg", "compare2.dwg"}));
}

TEST(DiffTool, KeepMovesTheResultFolderAsThePluginWroteItAndWithoutItTheFolderStaysWhereItIs)
{
    ScratchFolder dir, hostTemp;
    // The plug-in's own result of the same comparison, for the bytes.
    const ProgramRun host = RunProgram({HostPath(), "--console", "--load", ModulePath()}, {{"TMPDIR", hostTemp.Path()}},
                                       "-CMPDWG\n" + kRev1 + "\n" + kRev2 + "\n");
    ASSERT_EQ(host.status, 0) << host.out;
    const std::string hostFolder = DefaultResultFolder(hostTemp.Path(), "plan-rev1.dxf");

    // Nothing in the test makes the folder "kept", so the tool has to create it for the result and
    // for the JSON file beside it.
    const std::string kept = dir.File("kept/result");
    const ProgramRun run = RunTool(dir.Path(), {"--verbose", "--keep", kept, "--json", dir.File("kept/diff.json"), kRev1, kRev2});
    ASSERT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(Lines(run.err).back(), "Result folder: " + kept + "/");
    const std::string defaultFolder = DefaultResultFolder(dir.Path(), "plan-rev1.dxf");
    EXPECT_FALSE(std::filesystem::exists(defaultFolder)) << "moved, not copied";
    for (const char* drawing : {"compare1.dwg", "compare2.dwg"}) {
        EXPECT_EQ(fixtures::ReadBytes(kept + "/" + drawing), fixtures::ReadBytes(hostFolder + drawing)) << drawing;
        EXPECT_FALSE(fixtures::ReadBytes(kept + "/" + drawing).empty());
    }
    // The result file as the plug-in wrote it: its FILE section names the folder it was made in.
    const ResultFile keptResult = ReadResultFile(kept + "/cmp.txt");
    const ResultFile hostResult = ReadResultFile(hostFolder + "cmp.txt");
    EXPECT_EQ(keptResult.sections.at("FILE").at("OLD"), defaultFolder + "compare1.dwg");
    EXPECT_EQ(keptResult.sections.at("FILE").at("NEW"), defaultFolder + "compare2.dwg");
    ASSERT_EQ(keptResult.lines.size(), hostResult.lines.size());
    for (size_t i = 0; i < keptResult.lines.size(); ++i) {
        // These two lines hold the paths of the folder each run worked in, which differ because
        // the runs had different temporary folders. All other lines must match.
        if (keptResult.lines[i].rfind("OLD=", 0) == 0 || keptResult.lines[i].rfind("NEW=", 0) == 0) continue;
        EXPECT_EQ(keptResult.lines[i], hostResult.lines[i]) << i;
    }
    // The JSON names the place after the move, unlike the result file, which keeps the paths from
    // before it.
    EXPECT_EQ(Text(ReadJson(dir.File("kept/diff.json"))["resultFolder"]), kept + "/");

    // Without --keep the folder is where the plug-in put it, and the tool says so.
    const ProgramRun plain = RunTool(dir.Path(), {"--verbose", kRev1, kRev2});
    ASSERT_EQ(plain.status, 1) << plain.err;
    // The run with --keep moved its folder away, so the same default path is free and expected
    // again.
    EXPECT_EQ(Lines(plain.err).back(), "Result folder: " + defaultFolder);
    for (const char* name : {"compare1.dwg", "compare2.dwg", "cmp.txt"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(defaultFolder + name)) << name;
    }
}

}  // namespace
