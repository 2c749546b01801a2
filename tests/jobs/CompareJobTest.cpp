/*
 * Runs the comparison job inside the test process and checks what it leaves behind: the files in
 * the result folder, the text on the command line and the documents left open. The fixture puts a
 * scripted command line and a settings file in place first, so a case sets its replies or settings
 * and then calls CmdCompareCommandLine, which prompts for both drawings, or RunCompareJob, which
 * is given them. The cases about refused folders plant an obstacle and then check that the folders
 * around it gained nothing. The last case reloads the result drawings and compares them with their
 * input entity by entity.
 */
#include "DrawingFixtures.h"
#include "DwgConverterFixtures.h"
#include "JobFixture.h"
#include "PlugInState.h"

#include "jobs/CommandLineCompare.h"
#include "jobs/CompareJob.h"
#include "results/ResultPalette.h"
#include "settings/SettingsStore.h"

#include <acdocman.h>
#include <adslib.h>
#include <dbents.h>
#include <hostapp.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace fixtures;

namespace {

using jobs::ScriptedCommandLine;

// Ends in a separator, so callers append a bare file name.
std::string Samples()
{
    return std::string(DWGDELTA_SOURCE_DIR) + "/samples/";
}

// The command line and the document manager are reached through globals, so SetUp and TearDown
// must leave no trace of one case in the next; settings and results stay inside the case's own
// scratch folder.
class CompareJob : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host keeps a pointer to a member of this fixture, so TearDown has to take it back
        // before the member is destroyed.
        arx::SetCommandLine(&commandLine);
        SetSettingsFilePath(T(dir.File("settings.ini")).c_str());
    }
    void TearDown() override
    {
        // Open documents would outlive the case, and later cases expect exact counts (0 or 2) from
        // documentCount.
        acDocManager->closeAll();
        arx::SetCommandLine(nullptr);
    }
    // Takes the path as it stands, with or without a trailing separator; an empty text or a folder
    // that does not exist makes GetResultBaseFolder use its default.
    void UseResultFolder(const std::string& folder) { WriteSettingText("TempPath", folder); }
    void WriteSettingText(const std::string& key, const std::string& value)
    {
        WriteSetting(T(key).c_str(), T(value).c_str());
    }

    // Declared before the members that work inside it: members are destroyed in reverse order, so
    // the folder outlasts temporaryFolder, which was built from it.
    ScratchDir dir;
    // The default base folder lies in the temporary folder: keep it inside the test's own.
    TemporaryFolderScope temporaryFolder{dir};
    PlugInStateScope plugInState;
    // Prompts take their answers from replies, and printed collects the output, so a case that
    // runs the job several times clears printed between runs.
    ScriptedCommandLine commandLine;
};

TEST_F(CompareJob, CommandLineCompareWritesTheResultFolderAndShowsIt)
{
    std::filesystem::create_directory(dir.File("results"));
    UseResultFolder(dir.File("results"));  // no trailing separator: used with one
    commandLine.replies = {Samples() + "plan-rev1.dxf", Samples() + "plan-rev2.dxf"};
    CmdCompareCommandLine();

    // Built with a trailing separator because the same text is put in front of the drawing names
    // expected inside cmp.txt.
    const std::string folder = dir.File("results/compare_plan-rev1_dxf/");
    EXPECT_TRUE(std::filesystem::exists(folder + "compare1.dwg"));
    EXPECT_TRUE(std::filesystem::exists(folder + "compare2.dwg"));
    size_t files = std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
    EXPECT_EQ(files, 3u) << "nothing else goes into a result folder";
    // The whole file is compared, so the order of sections and rows counts too. Row numbers start
    // at 0 in each section: DIFF ends at 8 and its count is 9.
    EXPECT_EQ(ReadBytes(folder + "cmp.txt"),
              "[FILE]\nOLD=" + folder + "compare1.dwg\nNEW=" + folder + "compare2.dwg\n"
              "[DIFF]\n0=100_LWPOLYLINE\n1=101_LWPOLYLINE\n2=111_LINE\n3=126_INSERT\n4=142_TEXT\n5=143_MTEXT\n"
              "6=150_DIMENSION\n7=160_HATCH\n8=170_POLYLINE\n"
              "[DELETE]\n0=132_CIRCLE\n"
              "[ADD]\n0=200_INSERT\n1=203_TEXT\n"
              "[COUNT]\nDIFF=9\nDELETE=1\nADD=2\n");

    // Both result drawings are open as documents; the rows are DIFF, then DELETE, then ADD.
    ASSERT_EQ(acDocManager->documentCount(), 2);
    // CurrentResultPair holds pointers to documents, so each is checked to be still open before
    // its file name is read through the pointer.
    EXPECT_TRUE(IsDocumentOpen(CurrentResultPair().oldDocument));
    EXPECT_TRUE(IsDocumentOpen(CurrentResultPair().newDocument));
    EXPECT_EQ(U(CurrentResultPair().oldDocument->fileName()), folder + "compare1.dwg");
    const auto& rows = CurrentResultRows();
    // 9 DIFF + 1 DELETE + 2 ADD = 12 rows. The nine DIFF rows take indexes 0 to 8, so index 9 is
    // the deleted circle 132 and the last row is the added text 203.
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(U(rows.front().status), "DIFF");
    EXPECT_EQ(U(rows[9].handle), "132");
    EXPECT_EQ(U(rows[9].status), "DELETE");
    EXPECT_EQ(U(rows.back().typeName), "TEXT");
    EXPECT_NE(commandLine.printed.find("9 modified, 1 deleted, 2 added."), std::string::npos) << commandLine.printed;
}

// The label drops the folders and turns each dot into an underscore, the one before the extension
// included: /plans/a.b.c.dwg gives a_b_c_dwg. Hyphens stay, and a name without dots is unchanged.
TEST_F(CompareJob, ResultFolderNamesFollowDrawingOnesFileName)
{
    struct Case {
        const char* path;
        const char* label;
    } cases[] = {{"/plans/a.b.c.dwg", "a_b_c_dwg"}, {"/plans/site.old.dwg", "site_old_dwg"}, {"plain", "plain"},
                 {"/x/no-dots", "no-dots"}};
    for (const Case& c : cases) {
        EXPECT_EQ(U(ResultLabelFor(T(c.path).c_str())), c.label);
        EXPECT_EQ(U(ResultFolderFor(T(c.path).c_str(), T("/base/"))), std::string("/base/compare_") + c.label + "/");
    }
}

TEST_F(CompareJob, BaseFolderFallsBackToThePrivateDefault)
{
    // With no TempPath written yet, the default applies; the temporary folder scope places it
    // under this case's tmp.
    const std::string fallback = dir.File("tmp/kedoCmp/");
    EXPECT_EQ(U(GetResultBaseFolder()), fallback);
    // The mask keeps the nine read, write and execute bits, so a set-group or sticky bit does not
    // upset the comparison; what remains must be 0700.
    EXPECT_EQ(std::filesystem::status(fallback).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    // This folder was never created: the setting is passed over, not made into a new folder.
    UseResultFolder(dir.File("gone"));
    EXPECT_EQ(U(GetResultBaseFolder()), fallback);
    UseResultFolder("");
    EXPECT_EQ(U(GetResultBaseFolder()), fallback);
    UseResultFolder(dir.File("tmp"));
    EXPECT_EQ(U(GetResultBaseFolder()), dir.File("tmp/"));

    // A default folder someone prepared as a link is not used for our results.
    std::filesystem::remove_all(fallback);
    // The link gets a target that exists, so a check that followed links would see an ordinary
    // folder and accept it.
    std::filesystem::create_directory(dir.File("elsewhere"));
    std::filesystem::create_directory_symlink(dir.File("elsewhere"), dir.File("tmp/kedoCmp"));
    UseResultFolder("");
    std::string base = U(GetResultBaseFolder());
    EXPECT_NE(base, fallback);
    // The replacement name starts with the default's name and a hyphen; the case about missing
    // base folders below spells it out with the user id.
    EXPECT_NE(base.find("kedoCmp-"), std::string::npos) << base;
}

TEST_F(CompareJob, UnreadableDrawingsPrintTheOpenFailureAndWriteNothing)
{
    WriteBytes(dir.File("broken.dxf"), "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\nnot a number at all\x01\x02");
    // Only the version tag at the start looks like a DWG file, which is enough for the drawing to
    // be handed to the converter, set up below to fail.
    WriteBytes(dir.File("fake.dwg"), std::string("AC1032") + std::string(64, '\0'));
    ConverterScope converter(Converter(FakeConverter("fail")));
    std::filesystem::create_directory(dir.File("a folder"));
    struct Case {
        std::string drawing1, drawing2, named, reason;
    } cases[] = {
        // Both fail: only drawing 2 named. Its converter says why.
        {dir.File("broken.dxf"), dir.File("fake.dwg"), dir.File("fake.dwg"), "The DWG converter \"/bin/sh\" failed (exit status 4)"},
        {dir.File("broken.dxf"), Samples() + "plan-rev1.dxf", dir.File("broken.dxf"), "The file ends inside the ENTITIES section without ENDSEC and EOF."},
        {Samples() + "plan-rev1.dxf", dir.File("a folder"), dir.File("a folder"), dir.File("a folder") + " is not a regular file."},
    };
    // Each case checks three things in the output: which drawing is named, how many lines there
    // are, and that the reason follows directly after the job's own text.
    for (const Case& c : cases) {
        commandLine.printed.clear();
        EXPECT_FALSE(RunCompareJob(T(c.drawing1).c_str(), T(c.drawing2).c_str(), true));
        EXPECT_NE(commandLine.printed.find("Open file " + c.named + " failed."), std::string::npos) << commandLine.printed;
        // The job's two lines, then the host's reason on a third.
        EXPECT_EQ(std::count(commandLine.printed.begin(), commandLine.printed.end(), '\n'), 3) << commandLine.printed;
        EXPECT_NE(commandLine.printed.find("AutoCAD version.\n" + c.reason), std::string::npos) << commandLine.printed;
    }
    // Result folders are named after drawing 1, so the first two cases would have made
    // compare_broken_dxf and the third compare_plan-rev1_dxf.
    EXPECT_FALSE(std::filesystem::exists(dir.File("tmp/kedoCmp/compare_broken_dxf")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("tmp/kedoCmp/compare_plan-rev1_dxf")));
    EXPECT_EQ(acDocManager->documentCount(), 0);
}

TEST_F(CompareJob, AResultFolderThatCannotBeMadeShowsTheSaveFailure)
{
    // The base folder names a file: no result folder can be made in it, so nothing can be saved.
    WriteBytes(dir.File("not-a-folder"), "x");
    // A path that exists but is a file does not lead to the default folder, as a missing one does:
    // the job goes on and fails at saving.
    UseResultFolder(dir.File("not-a-folder"));
    const std::string plan = Samples() + "plan-rev1.dxf";
    EXPECT_FALSE(RunCompareJob(T(plan).c_str(), T(plan).c_str(), true));
    EXPECT_NE(commandLine.printed.find("Save result file failed."), std::string::npos) << commandLine.printed;
    EXPECT_EQ(acDocManager->documentCount(), 0) << "nothing is shown";
    EXPECT_EQ(ReadBytes(dir.File("not-a-folder")), "x");
}

// ---- Result folders that are not the user's own, or hold what a write would follow ----------------

// Another user, for the cases that need a folder or file of someone else's (only root can make one).
constexpr uid_t kAnotherUser = 54321;

// Cases that depend on this report themselves as skipped when it is false, so an ordinary user can
// still run the rest. The effective id is asked for because that is the one chown goes by.
bool CanGiveAway()
{
    return geteuid() == 0;
}

// Every entry under a folder by its relative path, with what it is: a file's bytes and owner, a
// link's target, a folder. What a case compares before and after.
std::map<std::string, std::string> Tree(const std::string& folder)
{
    std::map<std::string, std::string> entries;
    // With an error code the iterator does not throw: a folder that is missing or cannot be read
    // gives an empty map.
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // lstat describes a link itself, not its target, so a link is recorded as a link and the
        // owner is the link's own.
        struct stat info {};
        ::lstat(it->path().c_str(), &info);
        // The owner is part of the text, so a file replaced by one with the same bytes but another
        // owner still counts as a change.
        std::string what = "owner " + std::to_string(info.st_uid) + ": ";
        if (S_ISLNK(info.st_mode)) what += "link to " + std::filesystem::read_symlink(it->path(), error).string();
        else if (S_ISDIR(info.st_mode)) what += "folder";
        else what += ReadBytes(it->path().string());
        entries[std::filesystem::relative(it->path(), folder).string()] = what;
    }
    return entries;
}

// For cases that care which entries exist but not about their bytes, such as result drawings whose
// content is not foretold.
std::set<std::string> Names(const std::map<std::string, std::string>& tree)
{
    std::set<std::string> names;
    for (const auto& [name, what] : tree) names.insert(name);
    return names;
}

// Planted by another user, or left by an earlier run, in the result folder of plan-rev1.dxf: the job
// writes nothing (not into the folder, not through a link, not over a file it must not replace),
// says "Save result file failed." and shows nothing.
TEST_F(CompareJob, AResultFolderOrFileThatIsNotPlainlyTheUsersOwnIsRefusedAndNothingIsWritten)
{
    const std::string plan = Samples() + "plan-rev1.dxf";
    const std::string results = dir.File("results");
    const std::string folder = results + "/compare_plan-rev1_dxf";
    const std::string privateFile = dir.File("elsewhere/private.txt");
    struct Case {
        const char* what;
        std::function<bool()> plant;  // false: the case cannot be made here
    } cases[] = {
        {"the result folder is a link to another folder",
         [&] {
             // The target is a real folder the user can write to, so files written through the
             // link would turn up in elsewhere.
             std::filesystem::create_directory_symlink(dir.File("elsewhere"), folder);
             return true;
         }},
        {"the result file is a link to a private file",
         [&] {
             std::filesystem::create_directory(folder);
             std::filesystem::create_symlink(privateFile, folder + "/cmp.txt");
             return true;
         }},
        {"a result drawing is a link to a private file",
         [&] {
             std::filesystem::create_directory(folder);
             // Only one of the three result names is taken here, and the tree must still come out
             // unchanged: the job may not leave the other two files behind.
             std::filesystem::create_symlink(privateFile, folder + "/compare2.dwg");
             return true;
         }},
        {"the result file is a folder",
         [&] {
             // Makes the result folder and, inside it, a folder that bears the result file's name.
             std::filesystem::create_directories(folder + "/cmp.txt");
             return true;
         }},
        {"the result folder is a file", [&] {
             WriteBytes(folder, "not a folder");
             return true;
         }},
        {"the result folder is another user's",
         [&] {
             std::filesystem::create_directory(folder);
             // The && stops before chown when the process is not root, and the false result makes
             // the loop skip the case.
             return CanGiveAway() && ::chown(folder.c_str(), kAnotherUser, kAnotherUser) == 0;
         }},
        {"the result file is another user's",
         [&] {
             std::filesystem::create_directory(folder);
             // The planted counts are well formed, so a job that read them as its own result would
             // have something to show; the check for "modified," guards against that.
             WriteBytes(folder + "/cmp.txt", "[COUNT]\nDIFF=0\n");
             return CanGiveAway() && ::chown((folder + "/cmp.txt").c_str(), kAnotherUser, kAnotherUser) == 0;
         }},
    };
    UseResultFolder(results);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty results folder and a fresh private file. remove_all
        // removes a link itself and not its target, so elsewhere is cleared separately.
        std::filesystem::remove_all(results);
        std::filesystem::remove_all(dir.File("elsewhere"));
        std::filesystem::create_directory(results);
        std::filesystem::create_directory(dir.File("elsewhere"));
        WriteBytes(privateFile, "mine alone\n");
        if (!c.plant()) {
            std::cout << "skipped (needs root): " << c.what << "\n";
            continue;
        }
        // Taken after planting, so the obstacle is part of the expected state, and over the whole
        // scratch folder, so a file written beside the result folder or through a link shows as
        // well.
        const std::map<std::string, std::string> before = Tree(dir.Path());
        commandLine.printed.clear();
        EXPECT_FALSE(RunCompareJob(T(plan).c_str(), T(plan).c_str(), true));
        EXPECT_NE(commandLine.printed.find("Save result file failed."), std::string::npos) << commandLine.printed;
        // A finished comparison prints a line such as "9 modified, 1 deleted, 2 added."; finding
        // "modified," would mean that counts were shown.
        EXPECT_EQ(commandLine.printed.find("modified,"), std::string::npos) << "nothing is shown";
        EXPECT_EQ(acDocManager->documentCount(), 0);
        EXPECT_EQ(Tree(dir.Path()), before) << "nothing was written anywhere";
        EXPECT_EQ(ReadBytes(privateFile), "mine alone\n");
    }
}

// A result folder of the user's own that others could write into is closed to them first.
TEST_F(CompareJob, AResultFolderOpenToOthersIsClosedToThemAndUsed)
{
    const std::string folder = dir.File("results/compare_plan-rev1_dxf");
    std::filesystem::create_directories(folder);
    // Set with chmod because the mode a new folder gets is narrowed by the process's umask, which
    // could already have closed it to others.
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    UseResultFolder(dir.File("results"));
    const std::string plan = Samples() + "plan-rev1.dxf";
    EXPECT_TRUE(RunCompareJob(T(plan).c_str(), T(plan).c_str(), false)) << commandLine.printed;
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    // Exactly the three result files: closing the folder and saving into it leave no helper file
    // behind.
    EXPECT_EQ(Names(Tree(folder)), (std::set<std::string>{"cmp.txt", "compare1.dwg", "compare2.dwg"}));
}

// Both default base folders taken by someone else (or by a link, or a file): the job says so and
// writes nothing, rather than results in a relative folder of whatever folder is current.
TEST_F(CompareJob, WithoutABaseFolderOfTheUsersOwnTheJobRefusesAndSaysWhy)
{
    const std::string shared = dir.File("tmp/kedoCmp");
    // The second choice carries the real user id: for user 1000 it is kedoCmp-1000 beside kedoCmp.
    // Both must be taken, or the job would simply use the free one.
    const std::string own = shared + "-" + std::to_string(getuid());
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> take;
    } cases[] = {
        {"links", [&](const std::string& path) {
             std::filesystem::create_directory_symlink(dir.File("elsewhere"), path);
             return true;
         }},
        {"files", [&](const std::string& path) {
             WriteBytes(path, "x");
             return true;
         }},
        {"another user's folders", [&](const std::string& path) {
             std::filesystem::create_directory(path);
             return CanGiveAway() && ::chown(path.c_str(), kAnotherUser, kAnotherUser) == 0;
         }},
    };
    const std::string current = dir.File("current");
    // The current folder belongs to the whole process, so it is kept here and put back after each
    // run.
    const std::filesystem::path previous = std::filesystem::current_path();
    const std::string plan = Samples() + "plan-rev1.dxf";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before planted; remove_all accepts paths that do not exist, as in
        // the first round.
        for (const std::string& path : {shared, own, dir.File("elsewhere"), current}) std::filesystem::remove_all(path);
        std::filesystem::create_directory(dir.File("elsewhere"));
        std::filesystem::create_directory(current);
        if (!c.take(shared) || !c.take(own)) {
            std::cout << "skipped (needs root): " << c.what << "\n";
            continue;
        }
        // An empty text is how GetResultBaseFolder reports that neither folder can be used. A
        // folder name joined to it would be relative, which is why the job runs below from an
        // empty current folder.
        EXPECT_EQ(U(GetResultBaseFolder()), "");
        commandLine.printed.clear();
        std::filesystem::current_path(current);
        const bool done = RunCompareJob(T(plan).c_str(), T(plan).c_str(), true);
        // Put back before the checks, so a failing one cannot leave the process in the scratch
        // folder.
        std::filesystem::current_path(previous);
        EXPECT_FALSE(done);
        EXPECT_NE(commandLine.printed.find("No result folder of your own: " + shared + "/ and " + own + "/"),
                  std::string::npos)
            << commandLine.printed;
        EXPECT_EQ(commandLine.printed.find("modified,"), std::string::npos) << "nothing is shown";
        EXPECT_EQ(Names(Tree(current)), std::set<std::string>{}) << "nothing in the current folder";
        EXPECT_EQ(Names(Tree(dir.File("elsewhere"))), std::set<std::string>{}) << "nothing through a link";
    }
}

// A result file that cannot be written (a stale read-only one of an earlier run) fails the job
// before anything else is written, and its old counts are never shown as this comparison's.
TEST_F(CompareJob, AResultFileThatCannotBeWrittenFailsTheJobAndShowsNothing)
{
    const std::string folder = dir.File("results/compare_plan-rev1_dxf");
    std::filesystem::create_directories(folder);
    const std::string stale = "[COUNT]\nDIFF=3\nDELETE=4\nADD=5\n";
    // These counts differ from the 9, 1 and 2 that the two drawings really give, so stale numbers
    // could not pass for new ones.
    WriteBytes(folder + "/cmp.txt", stale);
    WriteLock readOnly(folder + "/cmp.txt");
    // Permissions do not stop root from writing a read-only file, and then there would be no
    // failure to test.
    if (!readOnly.Holds()) GTEST_SKIP() << "this process can write a read-only file";
    UseResultFolder(dir.File("results"));
    commandLine.replies = {Samples() + "plan-rev1.dxf", Samples() + "plan-rev2.dxf"};
    CmdCompareCommandLine();
    EXPECT_NE(commandLine.printed.find("Save result file failed."), std::string::npos) << commandLine.printed;
    EXPECT_EQ(commandLine.printed.find("modified,"), std::string::npos) << commandLine.printed;
    EXPECT_EQ(acDocManager->documentCount(), 0);
    EXPECT_EQ(ReadBytes(folder + "/cmp.txt"), stale);
    // No compare1.dwg or compare2.dwg beside the old file: the refusal leaves no drawings that
    // would not match its counts.
    EXPECT_EQ(Names(Tree(folder)), std::set<std::string>{"cmp.txt"});
}

TEST_F(CompareJob, PromptsEndTheCommandOnEscOrOnANameThatDoesNotExist)
{
    const std::string plan = Samples() + "plan-rev1.dxf";
    struct Case {
        std::deque<std::string> replies;
        // How many prompts appear before the command ends. A missing first drawing gives 1
        // although a second reply is waiting, so each name is checked before the next is asked
        // for.
        int prompts;
    } cases[] = {
        {{"^C"}, 1},
        {{plan, "^C"}, 2},
        {{""}, 1},  // Enter on an empty reply
        {{dir.File("missing.dxf"), plan}, 1},
        {{plan, dir.File("missing.dxf")}, 2},
    };
    for (const Case& c : cases) {
        // Assigning the whole queue also drops replies the case before left untaken.
        commandLine.replies = c.replies;
        commandLine.prompts = 0;
        commandLine.printed.clear();
        CmdCompareCommandLine();
        EXPECT_EQ(commandLine.prompts, c.prompts);
        EXPECT_EQ(commandLine.printed.find("Comparing"), std::string::npos) << commandLine.printed;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("tmp/kedoCmp/compare_plan-rev1_dxf")));
}

TEST_F(CompareJob, PathsWithSpacesAreTakenWhole)
{
    // Spaces in both the folder and the file name: a prompt that stopped at the first one would
    // get a path ending in "my", which does not exist.
    const std::string spaced = dir.File("my plans/plan rev 1.dxf");
    std::filesystem::create_directory(dir.File("my plans"));
    std::filesystem::copy_file(Samples() + "plan-rev1.dxf", spaced);
    commandLine.replies = {spaced, spaced};
    CmdCompareCommandLine();
    // Only the dot is replaced in the label; the spaces stay, so "plan rev 1.dxf" gives "plan rev
    // 1_dxf".
    const std::string results = dir.File("tmp/kedoCmp/compare_plan rev 1_dxf/cmp.txt");
    ASSERT_TRUE(std::filesystem::exists(results)) << commandLine.printed;
    EXPECT_NE(ReadBytes(results).find("[COUNT]\nDIFF=0\nDELETE=0\nADD=0\n"), std::string::npos);
}

// ---- Real drawings ----------------------------------------------------------------------------------

// The data list's groups without the colour groups, the colour overrides of a dimension's extended
// data, and the entity name: what must agree between a drawing and its recoloured copy.
std::vector<std::string> ListWithoutColours(AcDbDatabase& /*db*/, const AcDbObjectId& id)
{
    std::vector<std::string> groups;
    ads_name name;
    acdbGetAdsName(name, id);
    // The "*" asks for the extended data of all applications; without such a list acdbEntGetX
    // returns the entity's ordinary groups only.
    resbuf* apps = acutBuildList(RTSTR, ACRX_T("*"), 0);
    resbuf* list = acdbEntGetX(name, apps);
    acutRelRb(apps);
    bool dimension = false;
    for (const resbuf* r = list; r; r = r->rbnext) {
        // Group 0 holds the type name and comes before the extended data, so the flag is set by
        // the time group -3 is reached.
        if (r->restype == 0) dimension = U(r->resval.rstring).find("DIMENSION") != std::string::npos;
        // For a dimension the list ends here, since its colour overrides lie in the extended data;
        // for other entities the extended data is compared too.
        if (r->restype == -3 && dimension) break;
        // The entity name in group -1 belongs to one loaded database, so it would differ between
        // two files even for equal entities.
        if (r->restype == -1 || r->restype == 62 || r->restype == 420 || r->restype == 430) continue;
        // Each group that is kept adds at least its code, and four kinds add their value: a layer
        // named 0 gives "8=0". Other kinds are compared by code and position alone.
        std::string value = std::to_string(r->restype);
        int kind = acdbGroupCodeValueType(r->restype);
        if (kind == RTSTR) value += "=" + U(r->resval.rstring);
        // std::to_string writes six decimals, so differences too small to show there do not count
        // as changes.
        if (kind == RTREAL) value += "=" + std::to_string(r->resval.rreal);
        if (kind == RTSHORT) value += "=" + std::to_string(r->resval.rint);
        if (kind == RT3DPOINT) value += "=" + std::to_string(r->resval.rpoint[0]) + "," + std::to_string(r->resval.rpoint[1]);
        groups.push_back(value);
    }
    // The list belongs to the caller; the texts were copied into groups, so it can be released
    // before returning.
    acutRelRb(list);
    return groups;
}

TEST_F(CompareJob, RealDrawingsComparedWithThemselvesGiveNoEntriesAndReloadDifferingOnlyInColour)
{
    std::vector<std::string> files = SharedDxfFiles();
    if (files.empty()) GTEST_SKIP() << "no shared drawings";
    std::filesystem::create_directory(dir.File("results"));
    UseResultFolder(dir.File("results"));
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        // ASSERT rather than EXPECT, because the lines below read the files this run has just
        // saved.
        ASSERT_TRUE(RunCompareJob(T(file).c_str(), T(file).c_str(), false)) << commandLine.printed;
        // ResultFolderFor puts the label straight after the base it is given, so the separator has
        // to be passed along.
        const std::string folder = U(ResultFolderFor(T(file).c_str(), T(dir.File("results/"))));
        const std::string counts = ReadBytes(folder + "cmp.txt");
        EXPECT_NE(counts.find("[COUNT]\nDIFF=0\nDELETE=0\nADD=0\n"), std::string::npos) << counts;
        // A section without rows is left out of the file altogether; only its count of 0 remains.
        EXPECT_EQ(counts.find("[DIFF]"), std::string::npos);

        auto input = LoadDrawing(file);
        auto result1 = LoadDrawing(folder + "compare1.dwg");
        auto result2 = LoadDrawing(folder + "compare2.dwg");
        ASSERT_TRUE(input && result1 && result2);
        EXPECT_EQ(result1->dxfRelease(), input->dxfRelease());
        std::vector<AcDbObjectId> before = ModelSpaceIds(*input), after = ModelSpaceIds(*result1);
        // Has to hold before the loop, which uses one index for both lists.
        ASSERT_EQ(before.size(), after.size());
        for (size_t i = 0; i < before.size(); ++i) {
            // The entities must come back in the same order with the same handles; otherwise the
            // group lists below would belong to different entities.
            ASSERT_EQ(before[i].handle(), after[i].handle());
            EXPECT_EQ(ListWithoutColours(*input, before[i]), ListWithoutColours(*result1, after[i]))
                << std::hex << before[i].handle().value();
        }
        // The second drawing is checked by its number of entities alone; the groups are compared
        // for the first.
        EXPECT_EQ(ModelSpaceIds(*result2).size(), before.size());
    }
}

}  // namespace
