// CMPDWG's folder mode in the host window with the real module: which files of folder 1 pair with
// which of folder 2, the message at the end and what Yes opens, the keys that OK leaves, and folders
// and drawings that cannot be used; and dwgdelta-diff -r on the same folders, pair for pair.
#include "PlugInDialogFixture.h"

#include "../diff/DiffRun.h"

#include <acdocman.h>

#include <QPlainTextEdit>

#include <set>

using namespace hostwindow;

namespace {

constexpr int kPath1 = 248;
constexpr int kPath2 = 249;

const char* const kComplete =
    "Compare directories complete and you can use 'cmpshow' to view the result.\r\n\r\nDo you want to open the result directory?";
const char* const kFailed = "Compare directories failed.";

class DirectoryComparison : public PlugInDialogTest {
protected:
    void SetUp() override
    {
        PlugInDialogTest::SetUp();
        std::filesystem::create_directories(dir.File("results"));
        std::filesystem::create_directories(dir.File("one"));
        std::filesystem::create_directories(dir.File("two"));
    }

    // A drawing that reads (the two samples differ), or a file that does not.
    void Drawing(const std::string& path, int revision = 1)
    {
        std::filesystem::copy_file(std::string(DWGDELTA_SOURCE_DIR) + "/samples/plan-rev" + std::to_string(revision) + ".dxf", dir.File(path));
    }
    void Unreadable(const std::string& path) { fixtures::WriteBytes(dir.File(path), "this is no drawing\n"); }

    // CMPDWG in folder mode with the two folders typed and OK pressed.
    void CompareFolders(const std::string& folder1, const std::string& folder2)
    {
        WriteSettings("ISDIR=1\nTempPath=" + dir.File("results") + "\nLASTOLD=/kept/old.dwg\nLASTNEW=/kept/new.dwg\n");
        script.On(kCompareDialog, [=](CDialog& dialog) {
            Type(dialog, kPath1, folder1);
            Type(dialog, kPath2, folder2);
            Click(dialog, IDOK);
        });
        Run(QStringLiteral("CMPDWG"));
    }

    // The result folders made, by name.
    std::set<std::string> Results() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.File("results"))) names.insert(entry.path().filename().string());
        return names;
    }
    bool IsComplete(const std::string& name) const
    {
        for (const char* file : {"compare1.dwg", "compare2.dwg", "cmp.txt"}) {
            if (!std::filesystem::is_regular_file(dir.File("results/" + name + "/" + file))) return false;
        }
        return true;
    }
    std::string History() const { return window->commandLine()->history()->toPlainText().toStdString(); }

    DialogScript script;
};

TEST_F(DirectoryComparison, APairMissingInFolderTwoIsSkippedSilently)
{
    Drawing("one/a.dwg", 1);
    Drawing("one/b.dwg", 1);
    Drawing("two/a.dwg", 2);
    desktop->AddOpener(0);
    CompareFolders(dir.File("one"), dir.File("two"));
    EXPECT_EQ(Results(), (std::set<std::string>{"compare_a_dwg"}));
    EXPECT_TRUE(IsComplete("compare_a_dwg"));
    EXPECT_EQ(script.messages, (std::vector<std::string>{kComplete}));
    EXPECT_EQ(script.messageTypes.at(0), static_cast<UINT>(MB_YESNO | MB_ICONINFORMATION));
    EXPECT_TRUE(desktop->Calls("xdg-open").empty()) << "No opens nothing";
    EXPECT_EQ(acDocManager->documentCount(), 0) << "the folder mode shows no result";
    // The folder keys change, the drawing keys keep theirs.
    EXPECT_EQ(Setting("LASTDIR1"), dir.File("one"));
    EXPECT_EQ(Setting("LASTDIR2"), dir.File("two"));
    EXPECT_EQ(Setting("LASTOLD"), "/kept/old.dwg");
    EXPECT_EQ(Setting("LASTNEW"), "/kept/new.dwg");
}

TEST_F(DirectoryComparison, OnlyFilesPairAndNamesPairWithoutRegardToCase)
{
    // A subfolder named like a drawing, in both folders; an upper-case extension in folder 1 with
    // its partner spelled in lower case in folder 2 (found only if path B is folder 2's spelling).
    std::filesystem::create_directories(dir.File("one/sub.dwg"));
    std::filesystem::create_directories(dir.File("two/sub.dwg"));
    Drawing("one/sub.dwg/inner.dwg");
    Drawing("two/sub.dwg/inner.dwg");
    Drawing("one/A.DXF", 1);
    Drawing("two/a.dxf", 2);
    Drawing("one/Plan.Dwg", 1);
    Drawing("two/PLAN.dwg", 2);
    Drawing("one/notes.txt");
    Drawing("two/notes.txt");
    // The folders typed with their final separator, as a picker may not give them.
    CompareFolders(dir.File("one/"), dir.File("two/"));
    EXPECT_EQ(Results(), (std::set<std::string>{"compare_A_DXF", "compare_Plan_Dwg"}));
    EXPECT_TRUE(IsComplete("compare_A_DXF"));
    EXPECT_TRUE(IsComplete("compare_Plan_Dwg"));
    EXPECT_EQ(script.messages, (std::vector<std::string>{kComplete}));
    EXPECT_EQ(History().find("failed"), std::string::npos) << History();
}

TEST_F(DirectoryComparison, ThreePairsOfWhichOnlyTheSecondComparesAndYesOpensTheBaseFolder)
{
    Unreadable("one/1.dwg");
    Drawing("two/1.dwg");
    Drawing("one/2.dwg", 1);
    Drawing("two/2.dwg", 2);
    Drawing("one/3.dwg");
    Unreadable("two/3.dwg");
    desktop->AddOpener(0);
    script.AnswerMessage(IDYES);
    CompareFolders(dir.File("one"), dir.File("two"));
    EXPECT_EQ(Results(), (std::set<std::string>{"compare_2_dwg"})) << "no half-made folder of a pair that failed";
    EXPECT_TRUE(IsComplete("compare_2_dwg"));
    EXPECT_EQ(script.messages, (std::vector<std::string>{kComplete}));
    // Each drawing that could not be read said so on the command line, and the run went on.
    EXPECT_NE(History().find("Open file " + dir.File("one/1.dwg") + " failed."), std::string::npos) << History();
    EXPECT_NE(History().find("Open file " + dir.File("two/3.dwg") + " failed."), std::string::npos) << History();
    // Yes: the result base folder, as one argument, not any one result folder.
    EXPECT_EQ(desktop->Calls("xdg-open"), (std::vector<std::vector<std::string>>{{dir.File("results/")}}));
}

TEST_F(DirectoryComparison, YesWithoutADesktopOpensNothingAndBreaksNothing)
{
    Drawing("one/a.dwg", 1);
    Drawing("two/a.dwg", 2);
    const struct {
        const char* what;
        int openerStatus;  // -1: no opener at all
    } cases[] = {{"no xdg-open", -1}, {"xdg-open fails", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.openerStatus >= 0) desktop->AddOpener(c.openerStatus);
        script.AnswerMessage(IDYES);
        CompareFolders(dir.File("one"), dir.File("two"));
        EXPECT_EQ(script.messages.back(), kComplete);
        EXPECT_TRUE(IsComplete("compare_a_dwg"));
        EXPECT_EQ(acDocManager->documentCount(), 0);
    }
    EXPECT_EQ(script.messages.size(), 2u) << "no message about the opener";
    // The command is there for the next run.
    script.On(kCompareDialog, [](CDialog& dialog) { Click(dialog, IDCANCEL); });
    Run(QStringLiteral("CMPDWG"));
}

TEST_F(DirectoryComparison, FoldersThatCannotBeComparedSayCompareDirectoriesFailed)
{
    Drawing("one/a.dwg", 1);
    Drawing("two/a.dwg", 2);
    Drawing("two/b.dwg", 2);
    Unreadable("one/b.dwg");
    const struct {
        const char* what;
        std::string folder1, folder2;
    } cases[] = {
        {"folder 1 does not exist", dir.File("missing"), dir.File("two")},
        {"folder 2 does not exist", dir.File("one"), dir.File("missing")},
        {"a drawing where folder 1 is asked", dir.File("one/a.dwg"), dir.File("two")},
        {"a drawing where folder 2 is asked", dir.File("one"), dir.File("two/a.dwg")},
        {"folder 1 holds no drawing", dir.File("results"), dir.File("two")},
        {"the one pair fails", dir.File("one"), dir.File("two")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.what) == "the one pair fails") std::filesystem::remove(dir.File("one/a.dwg"));
        script.messages.clear();
        CompareFolders(c.folder1, c.folder2);
        EXPECT_EQ(script.messages, (std::vector<std::string>{kFailed}));
        EXPECT_EQ(script.messageTypes.back(), static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
        EXPECT_TRUE(Results().empty());
        EXPECT_EQ(Setting("LASTDIR1"), c.folder1) << "the confirmed paths are remembered all the same";
    }
}

// dwgdelta-diff -r takes the pairs the folder mode takes, and finds in each what the folder mode
// finds; besides, it walks into subfolders and says what only one folder has.
TEST_F(DirectoryComparison, DiffToolRecursiveComparesThePairsTheFolderModeCompares)
{
    Drawing("one/a.dwg", 1);
    Drawing("two/A.DWG", 2);
    Drawing("one/b.dxf", 1);
    Drawing("two/b.dxf", 1);
    Drawing("one/C.Dxf", 2);
    Drawing("two/c.dxf", 1);
    Drawing("one/only.dxf", 1);
    Drawing("two/new.dxf", 2);
    Unreadable("one/bad.dxf");
    Drawing("two/bad.dxf", 1);
    std::filesystem::create_directories(dir.File("one/sub"));
    std::filesystem::create_directories(dir.File("two/sub"));
    Drawing("one/sub/d.dxf", 1);
    Drawing("two/sub/d.dxf", 2);
    CompareFolders(dir.File("one"), dir.File("two"));
    ASSERT_EQ(script.messages, (std::vector<std::string>{kComplete}));

    std::filesystem::create_directories(dir.File("tmp"));
    const difftool::ProgramRun run = difftool::RunProgram(
        {difftool::ToolPath(), "-r", "--keep", dir.File("kept"), "--json", dir.File("all.json"), dir.File("one"), dir.File("two")},
        {{"TMPDIR", dir.File("tmp")}});
    EXPECT_EQ(run.status, 2) << "bad.dxf cannot be compared\n" << run.err;
    std::set<std::string> compared;  // the result folders the folder mode would have made
    std::map<std::string, std::string> statuses;
    for (const QJsonValue& value : difftool::ReadJson(dir.File("all.json"))["items"].toArray()) {
        const QJsonObject item = value.toObject();
        const std::string name = difftool::Text(item["name"]), status = difftool::Text(item["status"]);
        statuses[name] = status;
        if (name.find('/') != std::string::npos || (status != "same" && status != "differ")) continue;
        std::string label = name;
        for (char& c : label) c = c == '.' ? '_' : c;
        compared.insert("compare_" + label);
        SCOPED_TRACE(name);
        const difftool::ResultFile dialog = difftool::ReadResultFile(dir.File("results/compare_" + label + "/cmp.txt"));
        const difftool::ResultFile tool = difftool::ReadResultFile(dir.File("kept/" + name + "/cmp.txt"));
        EXPECT_EQ(tool.entries(), dialog.entries());
        for (const char* category : {"DIFF", "DELETE", "ADD"}) EXPECT_EQ(tool.count(category), dialog.count(category)) << category;
        EXPECT_EQ(status, dialog.entries().empty() ? "same" : "differ");
    }
    EXPECT_EQ(Results(), compared);
    EXPECT_EQ(statuses, (std::map<std::string, std::string>{{"C.Dxf", "differ"}, {"a.dwg", "differ"}, {"b.dxf", "same"},
                                                            {"bad.dxf", "trouble"}, {"new.dxf", "onlyNew"},
                                                            {"only.dxf", "onlyOld"}, {"sub/d.dxf", "differ"}}));
}

}  // namespace
