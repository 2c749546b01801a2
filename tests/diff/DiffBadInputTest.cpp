// dwgdelta-diff refuses report paths it cannot or must not write, with exit status 2 and a reason,
// and leaves nothing half-written: no report, no sibling of one, an existing file as it was.
#include "DiffRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

using namespace difftool;
using fixtures::ScratchFolder;

namespace {

// The old and the new drawing for most runs here. Compared without trouble they give exit status
// 1, so the status 2 these tests expect cannot come from a mere difference between them.
const std::string kRev1 = SamplePath("plan-rev1.dxf");
const std::string kRev2 = SamplePath("plan-rev2.dxf");

// The entries of a folder whose names start with the file's name behind a dot: the siblings a
// report is written into before it is renamed.
std::vector<std::string> Siblings(const std::string& folder, const std::string& name)
{
    std::vector<std::string> found;
    std::error_code error;
    // With an error code passed in, a folder that cannot be opened gives an end iterator instead
    // of an exception. The "missing folder" case below needs that: its report's parent does not
    // exist, and the answer has to be an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string entryName = entry.path().filename().string();
        // Searching backwards from position 0 can match at position 0 alone, so this is a prefix
        // test. For "diff.json" it takes ".diff.json.x" but not "diff.json" itself.
        if (entryName.rfind("." + name, 0) == 0) found.push_back(entryName);
    }
    return found;
}

TEST(DiffBadInput, ReportPathsThatCannotOrMustNotBeWrittenExitTwoAndWriteNothing)
{
    ScratchFolder dir;
    std::filesystem::create_directory(dir.File("ro"));
    std::filesystem::create_directory(dir.File("folder.json"));
    // The case that aims a report at a drawing gets a copy, so a failure there would damage the
    // scratch folder and not the sample.
    fixtures::WriteBytes(dir.File("old.dxf"), fixtures::ReadBytes(kRev1));
    const std::string drawingBytes = fixtures::ReadBytes(dir.File("old.dxf"));
    // Declared after the scratch folder, so it is destroyed before the folder it refers to.
    fixtures::WriteLock readOnly(dir.File("ro"));

    // The cases share one scratch folder, so whatever one of them left behind would still be there
    // for the checks after the loop. The path spelt twice is a different string for the same file:
    // "/./ro/../r" resolves to "/r", so comparing the arguments as text would miss it.
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string says;
        std::string report;  // must not exist afterwards (empty: none to look at)
    } cases[] = {
        {"missing folder", {"--json", dir.File("missing/diff.json"), kRev1, kRev2}, "no folder " + dir.File("missing"),
         dir.File("missing/diff.json")},
        {"read-only folder", {"--html", dir.File("ro/diff.html"), kRev1, kRev2}, "cannot write into the folder of",
         dir.File("ro/diff.html")},
        {"same path for both", {"--json", dir.File("r"), "--html", dir.File("r"), kRev1, kRev2}, "name the same file",
         dir.File("r")},
        {"same path spelt twice", {"--json", dir.File("r"), "--html", dir.Path() + "/./ro/../r", kRev1, kRev2},
         "name the same file", dir.File("r")},
        {"report over the old drawing", {"--json", dir.File("old.dxf"), dir.File("old.dxf"), kRev2},
         "would overwrite a drawing", ""},
        {"report is a folder", {"--html", dir.File("folder.json"), kRev1, kRev2}, "names a folder", ""},
        {"report over a kept result file", {"--keep", dir.File("k"), "--json", dir.File("k/cmp.txt"), kRev1, kRev2},
         "would overwrite a kept result file", dir.File("k/cmp.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without an effective lock the write could succeed and the case would prove nothing. It
        // is counted as a failure, and the loop goes on with the other cases.
        if (std::string(c.name) == "read-only folder" && !readOnly.Holds()) {
            ADD_FAILURE() << "the folder cannot be made read-only here";
            continue;
        }
        const ProgramRun run = RunTool(dir.Path(), c.arguments);
        EXPECT_EQ(run.status, 2) << run.out << run.err;
        EXPECT_TRUE(Holds(run.err, c.says)) << run.err;
        EXPECT_EQ(run.out, "");
        if (!c.report.empty()) {
            EXPECT_FALSE(std::filesystem::exists(c.report));
            const std::filesystem::path report(c.report);
            // For "missing/diff.json" this looks in the folder "missing" for names starting with
            // ".diff.json". A sibling left there would mean the tool had begun to write before it
            // refused.
            EXPECT_EQ(Siblings(report.parent_path().string(), report.filename().string()), std::vector<std::string>());
        }
    }
    EXPECT_EQ(fixtures::ReadBytes(dir.File("old.dxf")), drawingBytes);
    EXPECT_FALSE(std::filesystem::exists(DefaultResultFolder(dir.Path(), "plan-rev1.dxf")))
        << "no comparison ran for a report that could not be written";
}

TEST(DiffBadInput, AReportIsNeverWrittenIntoTheResultFolder)
{
    ScratchFolder dir;
    const std::string folder = DefaultResultFolder(dir.Path(), "plan-rev1.dxf");
    // The folder has to be there before the run, or the report could be refused for a missing
    // folder instead of for being the result folder.
    std::filesystem::create_directories(folder);
    ::chmod((dir.Path() + "/kedoCmp").c_str(), 0700);  // the base folder must be the user's own
    // The default result folder's name ends in a slash, so the file name is appended directly.
    const ProgramRun run = RunTool(dir.Path(), {"--json", folder + "diff.json", kRev1, kRev2});
    EXPECT_EQ(run.status, 2) << run.out << run.err;
    EXPECT_TRUE(Holds(run.err, "not written into the result folder")) << run.err;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order. Sorting makes the comparison stable, and the
    // exact list also rules out diff.json and any sibling of it. The three result files show that
    // here, unlike in the test above, the comparison did run.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"cmp.txt", "compare1.dwg", "compare2.dwg"}));
}

TEST(DiffBadInput, AResultThePlugInCannotSaveIsTroubleWithItsMessage)
{
    ScratchFolder dir;
    const std::string folder = DefaultResultFolder(dir.Path(), "plan-rev1.dxf");
    std::filesystem::create_directories(folder);
    ::chmod((dir.Path() + "/kedoCmp").c_str(), 0700);
    fixtures::WriteLock locked(folder);
    if (!locked.Holds()) GTEST_SKIP() << "the result folder cannot be made read-only here";
    // The JSON path lies outside the locked folder and could be written, so the failure has to
    // come from saving the result.
    const ProgramRun run = RunTool(dir.Path(), {"--json", dir.File("diff.json"), kRev1, kRev2});
    EXPECT_EQ(run.status, 2) << run.out << run.err;
    EXPECT_TRUE(Holds(run.err, "Save result file failed.")) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(std::filesystem::exists(dir.File("diff.json")));
    EXPECT_EQ(Siblings(dir.Path(), "diff.json"), std::vector<std::string>());
}

// The reason is the plug-in's message whole, whatever it holds: here the temporary folder's name
// puts lines into it that read like the host's echo and prompt.
TEST(DiffBadInput, AFailureIsToldInThePlugInsOwnWordsWhateverTheyLookLike)
{
    ScratchFolder dir;
    const std::string temporary = dir.File("odd\nCommand: -CMPDWG\nPath of drawing 1: x");
    std::filesystem::create_directory(temporary);
    // Neither default base folder can be made: each name is taken by a file.
    const std::string shared = temporary + "/kedoCmp";
    // The second default name carries the user's id. Both have to be blocked, or the run would
    // fall back from the shared name to this one and succeed.
    const std::string own = temporary + "/kedoCmp-" + std::to_string(::getuid());
    fixtures::WriteBytes(shared, "");
    fixtures::WriteBytes(own, "");
    // TMPDIR is set to the odd folder for this run alone; the report path stays in the ordinary
    // scratch folder.
    const ProgramRun run = RunProgram({ToolPath(), "--json", dir.File("diff.json"), kRev1, kRev2}, {{"TMPDIR", temporary}});
    EXPECT_EQ(run.status, 2) << run.out << run.err;
    std::string said = "No result folder of your own: " + shared + "/ and " + own +
                       "/ are each a link, no folder, or another user's. Choose a result folder of your own in the settings (TempPath).";
    for (char& c : said) {
        if (c == '\n') c = ' ';  // the message's lines, joined
    }
    // The prefix and the final newline belong to the text searched for, so a message cut at one of
    // its own line breaks would not match. "odd\nCommand:" has to arrive as "odd Command:" within
    // one line.
    EXPECT_TRUE(Holds(run.err, "dwgdelta-diff: the comparison did not finish: " + said + "\n")) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(std::filesystem::exists(dir.File("diff.json")));
}

TEST(DiffBadInput, AFailedRunLeavesAnEarlierReportAsItWas)
{
    ScratchFolder dir;
    // The drawing stops inside its ENTITIES section, with neither ENDSEC nor EOF. The old drawing
    // is readable, so the run gets as far as the second one before it fails.
    fixtures::WriteBytes(dir.File("cut.dxf"), "  0\nSECTION\n  2\nENTITIES\n");
    fixtures::WriteBytes(dir.File("diff.json"), "{\"earlier\": true}\n");
    fixtures::WriteBytes(dir.File("diff.html"), "<p>earlier</p>\n");
    const ProgramRun run =
        RunTool(dir.Path(), {"--json", dir.File("diff.json"), "--html", dir.File("diff.html"), kRev1, dir.File("cut.dxf")});
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_TRUE(Holds(run.err, "cannot read drawing " + dir.File("cut.dxf"))) << run.err;
    // Both reports are requested and both existed before, so each has to keep its earlier bytes,
    // and the new text must not linger in a sibling either.
    EXPECT_EQ(fixtures::ReadBytes(dir.File("diff.json")), "{\"earlier\": true}\n");
    EXPECT_EQ(fixtures::ReadBytes(dir.File("diff.html")), "<p>earlier</p>\n");
    EXPECT_EQ(Siblings(dir.Path(), "diff.json"), std::vector<std::string>());
    EXPECT_EQ(Siblings(dir.Path(), "diff.html"), std::vector<std::string>());
}

}  // namespace
