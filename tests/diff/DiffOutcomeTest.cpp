// What dwgdelta-diff learns from the console session instead of the command line's text: each
// command's outcome (how it ended, the lines it said without the host's prompts, echoes and progress,
// the drawings it opened), and -CMPDWG's outcome read as a comparison.
#include "DiffRun.h"

#include "ConsoleSession.h"
#include "diff/PluginComparison.h"

#include <accmd.h>
#include <acdocman.h>
#include <aced.h>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace difftool;

namespace {

// The tests register small commands under this group, run them as scripts through a
// ConsoleSession, and compare each recorded outcome as one line of text. RunScript drives a
// session and Describe flattens its outcomes, while TestCommands keeps the commands registered
// only as long as it lives. The drawings that REOPENS opens come from a global list, which must be
// filled before the script runs. The last test needs no session: it builds outcomes by hand and
// checks how ReadComparisonOutcome judges them.
const ACHAR* const kGroup = _T("DIFFOUTCOMETEST");

// ---- Commands of the test's own, each saying or doing one kind of thing ----

// Lines that read like the host's own (an echo, a prompt, a folder), a progress line rewritten in
// place, and a line ended the other platform's way: all but the progress are the command's words.
void CmdSays()
{
    // One call with a line break in the middle makes two messages, since messages are split by
    // line and not by print call.
    acutPrintf(_T("\nCommand: -CMPDWG\nPath of drawing 1: x"));
    acutPrintf(_T("\n"));
    // Each progress text starts with a carriage return and so overwrites its line; neither the 0
    // nor the 100 may turn up among the messages.
    acutPrintf(_T("\rjob: Comparing, please wait... 0"));
    acutPrintf(_T("\rjob: Comparing, please wait... 100"));
    // The first line break closes the progress line. The carriage return before the next one
    // belongs to the line end, so it must neither erase the text nor stay in it; the leading
    // spaces are kept and the blank line adds no message.
    acutPrintf(_T("\n  Result folder: /elsewhere/\r\n\n"));
}

// Two prompts; what it prints after each reply goes on without a line break of its own.
void CmdAsks()
{
    TCHAR reply[256] = {0};
    // The 1 lets the reply contain spaces, so "a b" arrives whole. A cancelled prompt returns
    // something other than RTNORM, and the command leaves without saying anything more.
    if (acedGetString(1, _T("\nName: "), reply, 256) != RTNORM) return;
    acutPrintf(_T("said %s"), reply);
    // With 0 a space would end the reply, so the scripts answer this prompt with single words.
    if (acedGetString(0, _T("\nMore: "), reply, 256) != RTNORM) return;
    acutPrintf(_T("and %s"), reply);
}

void CmdThrows()
{
    // Said before the exception, this line must survive in the outcome ahead of the failure
    // message.
    acutPrintf(_T("\nbefore"));
    throw std::runtime_error("broken");
}

// Registered as transparent, so a script can call it as 'INNER while ASKS waits at a prompt.
void CmdInner()
{
    acutPrintf(_T("\ninner"));
}

// Set by the test before REOPENS runs. The command passes pointers to these strings, so the list
// must stay unchanged while it opens them.
std::vector<TString> g_toOpen;

// appContextOpenDocument may be called only from the application context, so CmdReopens gets here
// through executeInApplicationContext; data points to one path of g_toOpen.
void OpenInApplicationContext(void* data)
{
    acDocManager->appContextOpenDocument(static_cast<const TString*>(data)->c_str());
}

// Closes the current drawing, then opens the drawings of g_toOpen: a new document may take the
// memory of the one closed, and is still one it opened.
void CmdReopens()
{
    // With no drawing open there is nothing to close, and the opening goes ahead all the same.
    if (AcApDocument* current = acDocManager->curDocument()) acDocManager->closeDocument(current);
    for (TString& path : g_toOpen) acDocManager->executeInApplicationContext(&OpenInApplicationContext, &path);
}

struct TestCommands {
    TestCommands()
    {
        acedRegCmds->addCommand(kGroup, _T("SAYS"), _T("SAYS"), ACRX_CMD_MODAL, &CmdSays);
        acedRegCmds->addCommand(kGroup, _T("ASKS"), _T("ASKS"), ACRX_CMD_MODAL, &CmdAsks);
        acedRegCmds->addCommand(kGroup, _T("THROWS"), _T("THROWS"), ACRX_CMD_MODAL, &CmdThrows);
        acedRegCmds->addCommand(kGroup, _T("INNER"), _T("INNER"), ACRX_CMD_TRANSPARENT, &CmdInner);
        acedRegCmds->addCommand(kGroup, _T("REOPENS"), _T("REOPENS"), ACRX_CMD_MODAL, &CmdReopens);
    }
    // The command table is global to the process, so the whole group is removed when the test ends
    // and no later test finds these names.
    ~TestCommands() { acedRegCmds->removeGroup(kGroup); }
};

const char* EndName(CommandOutcome::End end)
{
    switch (end) {
    case CommandOutcome::kEnded: return "ended";
    case CommandOutcome::kCancelled: return "cancelled";
    case CommandOutcome::kFailed: return "failed";
    case CommandOutcome::kUnknown: return "unknown";
    }
    // Reached only by a value that none of the cases names.
    return "?";
}

// "NAME end [message|message] {document|document}", the documents part only when it opened any.
std::string Describe(const CommandOutcome& outcome)
{
    // For example, ASKS answered with "a b" and "c" gives "ASKS ended [said a b|and c]", and a
    // command that said nothing shows empty brackets.
    std::string text = outcome.name + " " + EndName(outcome.end) + " [";
    for (size_t i = 0; i < outcome.messages.size(); ++i) text += (i ? "|" : "") + outcome.messages[i];
    text += "]";
    if (!outcome.openedDocuments.empty()) {
        text += " {";
        for (size_t i = 0; i < outcome.openedDocuments.size(); ++i) text += (i ? "|" : "") + outcome.openedDocuments[i];
        text += "}";
    }
    return text;
}

struct SessionRun {
    std::vector<std::string> outcomes;  // described
    std::string output;                 // the command line
    bool succeeded = false;
};

SessionRun RunScript(const std::vector<std::string>& script)
{
    SessionRun run;
    ScriptLines lines(script);
    // The session appends to run.output through a reference, so run is declared first and outlives
    // the session.
    ConsoleSession session(lines, [&](const std::string& text) { run.output += text; });
    run.succeeded = session.runAll();
    for (const CommandOutcome& outcome : session.outcomes()) run.outcomes.push_back(Describe(outcome));
    // lastOutcome is null before the first command, so it may be dereferenced only when there are
    // outcomes. The session and its processor must both name the newest one.
    if (!session.outcomes().empty()) {
        EXPECT_EQ(Describe(*session.lastOutcome()), run.outcomes.back());
        EXPECT_EQ(Describe(*session.processor().lastOutcome()), run.outcomes.back());
    }
    return run;
}

TEST(DiffOutcome, EachCommandEndsAsTheHostSawItWithTheLinesItSaidAndNotThePromptsOrProgress)
{
    TestCommands commands;
    const std::string rev1 = SamplePath("plan-rev1.dxf");
    const std::string rev2 = SamplePath("plan-rev2.dxf");
    // REOPENS opens rev2 first and then rev1. In the last case rev1 is the drawing it has just
    // closed, so it must be listed as opened again although the path was open before.
    g_toOpen = {cadtext::FromUtf8(rev2), cadtext::FromUtf8(rev1)};
    // Each script entry is one input line: a command, a reply or a cancel. A reply may also follow
    // the command's name, as in "ASKS a". Outcomes are listed in the order the commands end, which
    // puts INNER before the ASKS it interrupted.
    struct Case {
        const char* name;
        std::vector<std::string> script;
        std::vector<std::string> outcomes;
    } cases[] = {
        {"words like the host's are the command's", {"SAYS"},
         {"SAYS ended [Command: -CMPDWG|Path of drawing 1: x|  Result folder: /elsewhere/]"}},
        {"prompts and replies are not said", {"ASKS", "a b", "c"}, {"ASKS ended [said a b|and c]"}},
        {"replies on the command's line", {"ASKS a", "c"}, {"ASKS ended [said a|and c]"}},
        {"cancelled at a prompt", {"ASKS", "^C"}, {"ASKS cancelled []"}},
        {"the input ends inside a prompt", {"ASKS", "a"}, {"ASKS cancelled [said a|*Cancel* (end of input)]"}},
        {"a command that throws", {"THROWS"}, {"THROWS failed [before|Command failed: THROWS: broken]"}},
        {"a name no command has", {"NOSUCH"}, {"NOSUCH unknown [Unknown command \"NOSUCH\".]"}},
        {"a host command that reports an error", {"CLOSE"}, {"CLOSE failed [No drawing is open.]"}},
        {"a transparent command inside a prompt ends first, with its own words", {"ASKS", "'INNER", "x", "y"},
         {"INNER ended [inner]", "ASKS ended [said x|and y]"}},
        {"one outcome per command, in order", {"SAYS", "NOSUCH", "ASKS q", "r"},
         {"SAYS ended [Command: -CMPDWG|Path of drawing 1: x|  Result folder: /elsewhere/]",
          "NOSUCH unknown [Unknown command \"NOSUCH\".]", "ASKS ended [said q|and r]"}},
        {"the drawings each command opened, not those open before", {"OPEN " + rev1, "REOPENS", "SAYS"},
         {"OPEN ended [] {" + rev1 + "}", "REOPENS ended [] {" + rev2 + "|" + rev1 + "}",
          "SAYS ended [Command: -CMPDWG|Path of drawing 1: x|  Result folder: /elsewhere/]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SessionRun run = RunScript(c.script);
        EXPECT_EQ(run.outcomes, c.outcomes) << run.output;
    }

    // The command line itself shows what it always showed: echo, prompts, replies and all.
    const SessionRun asks = RunScript({"ASKS", "a b", "c"});
    // The prompt's own space and the one before the echoed reply make two after "Name:". The
    // reply's line break is why "said a b" starts a new line, and one more closes the command's
    // last line.
    EXPECT_EQ(asks.output, "Command: ASKS\n\nName:  a b\nsaid a b\nMore:  c\nand c\n");
    EXPECT_TRUE(asks.succeeded);
    // No drawing is open in a fresh session, so CLOSE reports an error and the whole run counts as
    // failed.
    EXPECT_FALSE(RunScript({"CLOSE"}).succeeded);
}

TEST(DiffOutcome, LoadingAModuleIsAnOutcomeOfItsOwnThatSaysWhyNot)
{
    ScriptLines lines({});
    ConsoleSession session(lines, [](const std::string&) {});
    // Before anything has run there is no last outcome, and the pointer is null.
    EXPECT_EQ(session.lastOutcome(), nullptr);
    const std::string missing = std::string(DWGDELTA_BINARY_DIR) + "/modules/none.arx";
    // The load is called directly, with an empty script, and must both return false and leave an
    // outcome behind.
    EXPECT_FALSE(session.loadModule(missing));
    // The checks below read the first element, so an empty list has to stop the test here.
    ASSERT_EQ(session.outcomes().size(), 1u);
    const CommandOutcome& outcome = session.outcomes().front();
    EXPECT_EQ(outcome.name, "APPLOAD");
    EXPECT_EQ(outcome.end, CommandOutcome::kFailed);
    ASSERT_EQ(outcome.messages.size(), 1u);
    // Only the start of the message is compared, since the reason after the path comes from the
    // system's loader and varies.
    EXPECT_EQ(outcome.messages[0].rfind("Unable to load " + missing + ": ", 0), 0u) << outcome.messages[0];
}

// ---- -CMPDWG's outcome as a comparison ----

CommandOutcome Outcome(CommandOutcome::End end, std::vector<std::string> messages, std::vector<std::string> opened)
{
    CommandOutcome outcome;
    outcome.name = "-CMPDWG";
    outcome.end = end;
    outcome.messages = std::move(messages);
    outcome.openedDocuments = std::move(opened);
    return outcome;
}

TEST(DiffOutcome, AComparisonIsDoneOnlyWhenItsCommandEndedWithItsTwoResultDrawingsAndNeverByWhatItSaid)
{
    // The trailing slash is part of the result folder as it is reported.
    const std::string folder = "/r/compare_a_dxf/";
    const std::vector<std::string> both = {folder + "compare1.dwg", folder + "compare2.dwg"};
    // Exactly one of folder and failure is filled in each case; an empty folder marks a comparison
    // that is not done.
    struct Case {
        const char* name;
        CommandOutcome outcome;
        std::string folder;   // when done
        std::string failure;  // when not
    } cases[] = {
        {"done; the folder is the drawings', whatever the words",
         Outcome(CommandOutcome::kEnded, {"Result folder: /elsewhere/", "Save result file failed."}, both), folder, ""},
        {"nothing opened, words like a prompt's",
         Outcome(CommandOutcome::kEnded, {"Command: -CMPDWG", "Path of drawing 1:"}, {}), "",
         "the comparison did not finish: Command: -CMPDWG Path of drawing 1:"},
        {"nothing opened, nothing said", Outcome(CommandOutcome::kEnded, {}, {}), "", "the comparison did not finish."},
        {"one drawing", Outcome(CommandOutcome::kEnded, {"Result folder: " + folder}, {both[0]}), "",
         "the comparison did not finish: Result folder: " + folder},
        {"three drawings", Outcome(CommandOutcome::kEnded, {}, {both[0], both[1], "/r/other.dxf"}), "",
         "the comparison did not finish."},
        {"two folders", Outcome(CommandOutcome::kEnded, {}, {both[0], "/s/compare2.dwg"}), "",
         "the comparison did not finish."},
        {"drawings without a folder", Outcome(CommandOutcome::kEnded, {}, {"compare1.dwg", "compare2.dwg"}), "",
         "the comparison did not finish."},
        {"cancelled after opening both", Outcome(CommandOutcome::kCancelled, {"*Cancel* (end of input)"}, both), "",
         "the comparison did not finish: *Cancel* (end of input)"},
        {"failed after opening both", Outcome(CommandOutcome::kFailed, {"Command failed: -CMPDWG"}, both), "",
         "the comparison did not finish: Command failed: -CMPDWG"},
        {"no such command", Outcome(CommandOutcome::kUnknown, {"Unknown command \"-CMPDWG\"."}, {}), "",
         "the comparison did not finish: Unknown command \"-CMPDWG\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PluginComparison run = ReadComparisonOutcome(c.outcome);
        // An outcome exists only once a command has been tried, so even the unknown command counts
        // as a loaded module here.
        EXPECT_TRUE(run.moduleLoaded);
        EXPECT_EQ(run.done, !c.folder.empty());
        // The folder is taken from the drawings' paths: /r/compare_a_dxf/compare1.dwg gives
        // /r/compare_a_dxf/, even when a message names /elsewhere/.
        EXPECT_EQ(run.resultFolder, c.folder);
        // The failure joins the messages with spaces after a colon, so "Command: -CMPDWG" and
        // "Path of drawing 1:" become one sentence; without messages it ends in a full stop.
        EXPECT_EQ(run.failure, c.failure);
        // Unless the comparison is done both paths stay empty, even when the cancelled or failed
        // command had opened both drawings.
        EXPECT_EQ(run.oldResultDrawing, c.folder.empty() ? "" : both[0]);
        EXPECT_EQ(run.newResultDrawing, c.folder.empty() ? "" : both[1]);
    }
}

}  // namespace
