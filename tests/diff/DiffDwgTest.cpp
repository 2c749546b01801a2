// dwgdelta-diff on DWG files: what the converter could not read is warned of in the text, the JSON
// and the HTML, and makes the exit status 2 unless --accept-losses; the converter and its time
// limit are named as the host names them.
#include "DiffRun.h"
#include "DwgConverterFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace difftool;
using fixtures::ScratchFolder;

namespace {

// As the tool names a drawing: its absolute path, normalised.
std::string Shared(const std::string& name)
{
    // The normalising works on the text alone, "/a/b/../c" becoming "/a/c", so it also serves for
    // a drawing that is not there. The messages and JSON paths are compared with this exact
    // spelling.
    return std::filesystem::absolute(fixtures::SharedDrawings() + "/" + name).lexically_normal().string();
}

// "type read carried" per warning of the JSON report, with its side.
std::vector<std::string> JsonWarnings(const QJsonObject& report)
{
    std::vector<std::string> warnings;
    for (const QJsonValue& value : report["warnings"].toArray()) {
        const QJsonObject warning = value.toObject();
        // For example "old VERTEX 6 0": six read from the old drawing, none carried over into the
        // comparison. The order is that of the report, so the expected lists depend on it.
        warnings.push_back(Text(warning["drawing"]) + " " + Text(warning["type"]) + " " +
                           std::to_string(warning["read"].toInt()) + " " + std::to_string(warning["carried"].toInt()));
    }
    return warnings;
}

TEST(DiffDwg, WhatCouldNotBeReadIsWarnedOfEverywhereAndIsTroubleUnlessAccepted)
{
    const std::string lossy = Shared("libredwg/r10_entities.dwg"), whole = Shared("ezdxf/807_1.dwg");
    if (!std::filesystem::exists(lossy) || !std::filesystem::exists(whole)) GTEST_SKIP() << "no shared drawings";
    REQUIRE_DWG_CONVERTER();
    // What LibreDWG reads of the R10 drawing but cannot write, old side only; the other is read whole.
    const std::vector<std::string> expected = {"old ATTDEF 3 2", "old BLOCK 4 3", "old ENDBLK 4 3", "old LINE 7 6", "old VERTEX 6 0"};
    // The recorded outcome for the drawing is checked first, and a mismatch ends the test. A
    // converter that loses other entities then shows up here and not as a wrong warning from the
    // tool.
    ASSERT_EQ(fixtures::KnownOutcomeOf("libredwg/r10_entities.dwg").losses, "ATTDEF 3 2, BLOCK 4 3, ENDBLK 4 3, LINE 7 6, VERTEX 6 0");
    ASSERT_EQ(fixtures::KnownOutcomeOf("ezdxf/807_1.dwg").losses, "");
    // Accepting the losses changes the status, not the warnings: the same five are expected either
    // way. With them accepted the status is 1, the ordinary answer for two different drawings.
    struct Case {
        const char* name;
        std::vector<std::string> drawings;
        bool accept;
        int status;
        std::vector<std::string> warnings;
    } cases[] = {
        {"losses, not accepted", {lossy, whole}, false, 2, expected},
        {"losses, accepted", {lossy, whole}, true, 1, expected},
        {"read whole", {whole, whole}, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new folder, so a report from the case before cannot satisfy its checks.
        ScratchFolder dir;
        std::vector<std::string> arguments = {"--json", dir.File("report.json"), "--html", dir.File("report.html")};
        if (c.accept) arguments.push_back("--accept-losses");
        arguments.insert(arguments.end(), c.drawings.begin(), c.drawings.end());
        const ProgramRun run = RunTool(dir.Path(), arguments);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;

        const QJsonObject report = ReadJson(dir.File("report.json"));
        EXPECT_EQ(JsonWarnings(report), c.warnings);
        const std::string html = fixtures::ReadBytes(dir.File("report.html"));
        EXPECT_EQ(Holds(html, "<th>Not compared</th>"), !c.warnings.empty());
        for (const QJsonValue& value : report["warnings"].toArray()) {
            // The message from the JSON is the reference: standard output has to hold the same
            // sentence between "Warning: " and a full stop, and the HTML has to hold it too.
            const std::string message = Text(value.toObject()["message"]);
            EXPECT_EQ(Text(value.toObject()["path"]), lossy);
            EXPECT_TRUE(Holds(message, " of " + lossy + " could not be read and ")) << message;
            EXPECT_TRUE(Holds(run.out, "Warning: " + message + ".\n")) << run.out;
            EXPECT_TRUE(Holds(html, message)) << message;
        }
        // The number told is read less carried, here 6 - 0 = 6. Both sides of the comparison are
        // booleans, so the line has to be absent when no warnings are expected.
        EXPECT_TRUE(Holds(run.out, "Warning: 6 VERTEX entities of " + lossy + " could not be read and are not compared.\n") ==
                    !c.warnings.empty())
            << run.out;
        // The option is mentioned on standard error only when the losses were what made the run
        // fail.
        EXPECT_EQ(Holds(run.err, "--accept-losses"), c.status == 2) << run.err;
    }
}

TEST(DiffDwg, TheConverterAndItsTimeLimitAreNamedAsTheHostNamesThem)
{
    ScratchFolder dir;
    // The length is given because the text holds NUL bytes: six characters of version tag, five
    // zeros and a final 1 make 12. Without it the string would end after the tag.
    fixtures::WriteBytes(dir.File("plan.dwg"), std::string("AC1032\0\0\0\0\0\x01", 12));
    const std::string pidFile = dir.File("child.pid");
    // The same drawing is given for both sides, so a converter that works leads to no differences
    // and status 0. A time limit of 0 is refused like a word that is no number, which leaves no
    // way to ask for a run without time.
    struct Case {
        const char* name;
        std::vector<std::string> options;
        int status;
        std::string says;  // on standard output for 0, on standard error for 2
    } cases[] = {
        {"a converter of the user's", {"--dwg-converter", fixtures::FakeConverter("ok")}, 0, "0 modified, 0 deleted, 0 added."},
        {"one that fails", {"--dwg-converter", fixtures::FakeConverter("fail")}, 2, "header is bad"},
        {"one that runs too long",
         {"--dwg-converter", fixtures::FakeConverter("hang", "'" + pidFile + "' {input} {output}"), "--dwg-timeout", "1"},
         2, "time limit of 1 s"},
        {"a time limit that is no number", {"--dwg-timeout", "soon"}, 2, "--dwg-timeout needs a number of seconds"},
        {"a time limit of nothing", {"--dwg-timeout", "0"}, 2, "--dwg-timeout needs a number of seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {dir.File("plan.dwg"), dir.File("plan.dwg")});
        const ProgramRun run = RunTool(dir.Path(), arguments);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        // A refusal is looked for on standard error and a summary on standard output, so a message
        // on the wrong stream fails the case.
        EXPECT_TRUE(Holds(c.status == 0 ? run.out : run.err, c.says)) << run.out << run.err;
    }
}

}  // namespace
