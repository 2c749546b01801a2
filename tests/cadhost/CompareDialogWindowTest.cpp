// CMPDWG's main dialog in the host window with the real module: first use, the two modes and the
// keys they write at once, the pickers, OK with a path missing, and what OK starts.
#include "PlugInDialogFixture.h"

#include <acdocman.h>

#include <shlobj.h>

#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>

using namespace hostwindow;

namespace {

// Control ids of the main dialog's template.
constexpr int kLabel1 = 261;
constexpr int kPath1 = 248;
constexpr int kBrowse1 = 250;
constexpr int kLabel2 = 262;
constexpr int kPath2 = 249;
constexpr int kBrowse2 = 251;
constexpr int kResultBase = 263;
constexpr int kBrowseResultBase = 264;
constexpr int kAutoDelete = 227;
constexpr int kCompareDirectories = 260;
constexpr int kAbout = 267;

class CompareDialog : public PlugInDialogTest {
protected:
    // A new fixture object is made for each test, so steps, answers and recorded messages do not
    // carry over from one test to the next.
    DialogScript script;
};

TEST_F(CompareDialog, FirstUseOpensInDrawingModeAndLeavesOnlyIsDir)
{
    // The file must be absent at the start, or the comparison of its whole content at the end
    // would not show what this opening wrote.
    ASSERT_FALSE(std::filesystem::exists(SettingsPath()));
    script.On(kCompareDialog, [&](CDialog& dialog) {
        EXPECT_EQ(Caption(dialog), QStringLiteral("Trevalo ZAD Idurazu 2.00 - "));
        EXPECT_EQ(TextOf(dialog, kLabel1), "Drawing 1:");
        EXPECT_EQ(TextOf(dialog, kLabel2), "Drawing 2:");
        EXPECT_EQ(TextOf(dialog, kPath1), "");
        EXPECT_EQ(TextOf(dialog, kPath2), "");
        EXPECT_TRUE(IsChecked(dialog, kAutoDelete));
        EXPECT_TRUE(IsEnabled(dialog, kAutoDelete));
        EXPECT_FALSE(IsChecked(dialog, kCompareDirectories));
        EXPECT_EQ(TextOf(dialog, kResultBase), DefaultBaseFolder());
        // Cancel, so that whatever is in the file afterwards was written by opening the dialog and
        // not by confirming it.
        Click(dialog, IDCANCEL);
    });
    Run(QStringLiteral("CMPDWG"));
    EXPECT_EQ(fixtures::ReadBytes(SettingsPath()), "[CMP]\nISDIR=0\n") << "only ISDIR, written while the dialog opened";
    EXPECT_EQ(acDocManager->documentCount(), 0);
}

TEST_F(CompareDialog, SwitchingTheModeRefillsThePathsAndWritesIsDirAtOnce)
{
    // There is no ISDIR key here, so the dialog opens in drawing mode, and AutoDelete=0 takes the
    // place of the checked state of a first use.
    WriteSettings("LASTOLD=/plans/old.dwg\nLASTNEW=/plans/new.dwg\nLASTDIR1=/plans/before\nLASTDIR2=/plans/after\nAutoDelete=0\n");
    script.On(kCompareDialog, [&](CDialog& dialog) {
        EXPECT_EQ(TextOf(dialog, kPath1), "/plans/old.dwg");
        EXPECT_FALSE(IsChecked(dialog, kAutoDelete));
        // This text is never stored. Going to folder mode and back must bring LASTOLD again, which
        // shows that the boxes are refilled from the settings.
        Type(dialog, kPath1, "/typed/by/hand.dwg");
        Click(dialog, kCompareDirectories);
        EXPECT_EQ(Setting("ISDIR"), "1") << "stored at the click";
        EXPECT_EQ(TextOf(dialog, kLabel1), "Path 1:");
        EXPECT_EQ(TextOf(dialog, kLabel2), "Path 2:");
        EXPECT_EQ(TextOf(dialog, kPath1), "/plans/before");
        EXPECT_EQ(TextOf(dialog, kPath2), "/plans/after");
        EXPECT_FALSE(IsEnabled(dialog, kAutoDelete));
        EXPECT_FALSE(IsChecked(dialog, kAutoDelete)) << "disabled, its state kept";
        Click(dialog, kCompareDirectories);
        EXPECT_EQ(Setting("ISDIR"), "0");
        EXPECT_EQ(TextOf(dialog, kPath1), "/plans/old.dwg") << "the remembered path, not the typed one";
        EXPECT_TRUE(IsEnabled(dialog, kAutoDelete));
        // The third click leaves folder mode on (ISDIR goes 1, 0, 1), so the value after Cancel
        // differs from the one the dialog opened with.
        Click(dialog, kCompareDirectories);
        Click(dialog, IDCANCEL);
    });
    Run(QStringLiteral("CMPDWG"));
    EXPECT_EQ(Setting("ISDIR"), "1") << "Cancel keeps what the dialog wrote";
    // The typed path must not have reached the key through the mode switches either.
    EXPECT_EQ(Setting("LASTOLD"), "/plans/old.dwg");
    EXPECT_EQ(Setting("LASTDIR1"), "/plans/before");

    // The next opening is in folder mode; a hand-written "7" counts as on too.
    WriteSettings("ISDIR=7\nLASTDIR1=/plans/before\n");
    script.On(kCompareDialog, [&](CDialog& dialog) {
        EXPECT_TRUE(IsChecked(dialog, kCompareDirectories));
        EXPECT_EQ(TextOf(dialog, kPath1), "/plans/before");
        // Opening normalises the key: the 7 is already a 1 before anything is clicked.
        EXPECT_EQ(Setting("ISDIR"), "1") << "written back as the box shows it";
        Click(dialog, IDCANCEL);
    });
    Run(QStringLiteral("CMPDWG"));
}

TEST_F(CompareDialog, AutoDeleteIsStoredAtEveryClick)
{
    script.On(kCompareDialog, [&](CDialog& dialog) {
        // Nothing is stored yet, so the box starts checked and the first click turns it off. The
        // three clicks store 0, 1 and 0.
        Click(dialog, kAutoDelete);
        EXPECT_EQ(Setting("AutoDelete"), "0");
        Click(dialog, kAutoDelete);
        EXPECT_EQ(Setting("AutoDelete"), "1");
        Click(dialog, kAutoDelete);
        Click(dialog, IDCANCEL);
    });
    Run(QStringLiteral("CMPDWG"));
    // The last click was followed by Cancel, and its 0 is still there.
    EXPECT_EQ(Setting("AutoDelete"), "0");
}

TEST_F(CompareDialog, OkWithEitherPathEmptySaysSoAndKeepsTheDialogOpen)
{
    script.On(kCompareDialog, [&](CDialog& dialog) {
        const struct {
            std::string path1, path2;
            // The box that must get the focus. With both paths empty it is the first one, so path
            // 1 is looked at before path 2.
            int emptyBox;
        } cases[] = {{"", "/plans/new.dwg", kPath1}, {"/plans/old.dwg", "", kPath2}, {"", "", kPath1}};
        for (const auto& c : cases) {
            Type(dialog, kPath1, c.path1);
            Type(dialog, kPath2, c.path2);
            // The focus elsewhere first, so that it is seen to move.
            dialog.GetDlgItem(kAbout)->SetFocus();
            // Messages add up over the three cases, which run in one and the same dialog because
            // OK does not close it.
            const size_t before = script.messages.size();
            Click(dialog, IDOK);
            // Asserted before back() is used, which has no meaning on an empty vector.
            ASSERT_EQ(script.messages.size(), before + 1);
            EXPECT_EQ(script.messages.back(), "Please select the path of drawing.");
            EXPECT_EQ(script.messageTypes.back(), static_cast<UINT>(MB_OK)) << "OK, and no icon";
            EXPECT_TRUE(dialog.IsModalRunning() || IsWindow(dialog.m_hWnd)) << "still open";
            EXPECT_TRUE(HasFocus(dialog, c.emptyBox)) << c.path1 << " / " << c.path2;
        }
        Click(dialog, IDCANCEL);
    });
    Run(QStringLiteral("CMPDWG"));
    // The keys have no value at all, although paths were typed and OK was pressed three times.
    EXPECT_FALSE(Setting("LASTOLD")) << "nothing is written for a dialog that was not confirmed";
    EXPECT_FALSE(Setting("LASTNEW"));
}

TEST_F(CompareDialog, TheFilePickerOffersTheHostsDrawingsAndFillsTheBox)
{
    // The space and the upper-case extension must come through to the box unchanged.
    const std::string picked = dir.File("plans/site plan.DXF");
    script.PickFile(picked);
    // The answers are used in the order given: the path goes to the first picker, opened for path
    // 2, and the cancel to the second, opened for path 1.
    script.PickFile(std::nullopt);
    script.On(kCompareDialog, [&](CDialog& dialog) {
        Click(dialog, kBrowse2);
        EXPECT_EQ(TextOf(dialog, kPath2), picked);
        EXPECT_TRUE(HasFocus(dialog, kPath2));
        // The caret and the selection belong to the Qt line edit, so the test goes past the CWnd
        // to the widget behind it.
        auto* box = qobject_cast<QLineEdit*>(Control(dialog, kPath2));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->cursorPosition(), box->text().size()) << "the caret after the last character";
        EXPECT_FALSE(box->hasSelectedText());

        // Cancelled: the box keeps its text and the focus stays where it was.
        Type(dialog, kPath1, "/kept.dwg");
        // The focus is put on a control other than the path box, so that a cancelled picker moving
        // it there would show.
        dialog.GetDlgItem(kAbout)->SetFocus();
        Click(dialog, kBrowse1);
        EXPECT_EQ(TextOf(dialog, kPath1), "/kept.dwg");
        EXPECT_TRUE(HasFocus(dialog, kAbout));
        Click(dialog, IDCANCEL);
    });
    Run(QStringLiteral("CMPDWG"));
    // Both pickers must have been recorded before front() is read. The cancelled one counts as
    // well.
    ASSERT_EQ(script.fileRequests.size(), 2u);
    const cadmfc::FileDialogRequest& request = script.fileRequests.front();
    EXPECT_TRUE(request.open);
    // The first filter takes both kinds together, and one filter for each kind follows.
    ASSERT_EQ(request.filters.size(), 3u);
    EXPECT_EQ(Utf8(request.filters[0].first), "Drawing Files (*.dwg;*.dxf)");
    EXPECT_EQ(Utf8(request.filters[0].second), "*.dwg;*.dxf");
    EXPECT_EQ(Utf8(request.filters[1].second), "*.dwg");
    EXPECT_EQ(Utf8(request.filters[2].second), "*.dxf");
    EXPECT_EQ(Utf8(request.defaultExtension), "dwg");
    EXPECT_EQ(request.flags, 0u) << "one file, which need not exist";
    EXPECT_TRUE(request.title.IsEmpty());
    EXPECT_TRUE(request.initialFolder.IsEmpty());
    // The picker belongs to the main window, not to the dialog that opened it.
    EXPECT_EQ(request.owner, AfxGetMainWnd()->m_hWnd);
}

TEST_F(CompareDialog, InFolderModeThePathButtonsPickFolders)
{
    std::filesystem::create_directories(dir.File("before"));
    std::filesystem::create_directories(dir.File("after"));
    // LASTDIR1 names an existing folder different from the one picked, so the picker's start
    // folder and its result can be told apart.
    WriteSettings("ISDIR=1\nLASTDIR1=" + dir.File("before") + "\n");
    script.PickFolder(dir.File("after"));
    // The second answer cancels the picker for path 2, which must leave the typed text alone.
    script.PickFolder(std::nullopt);
    script.On(kCompareDialog, [&](CDialog& dialog) {
        Click(dialog, kBrowse1);
        EXPECT_EQ(TextOf(dialog, kPath1), dir.File("after"));
        Type(dialog, kPath2, "/typed");
        Click(dialog, kBrowse2);
        EXPECT_EQ(TextOf(dialog, kPath2), "/typed") << "cancelled";
        Click(dialog, IDCANCEL);
    });
    Run(QStringLiteral("CMPDWG"));
    EXPECT_TRUE(script.fileRequests.empty()) << "no file picker in folder mode";
    ASSERT_EQ(script.folderTitles.size(), 2u);
    EXPECT_EQ(script.folderTitles[0], "Please select directory");
    EXPECT_EQ(script.folderFlags[0], static_cast<UINT>(BIF_RETURNONLYFSDIRS));
    // The start is recorded per picker, and entry 0 belongs to the button of path 1, whose box
    // still held the stored folder then.
    EXPECT_EQ(script.folderStarts[0], dir.File("before")) << "the box's folder, selected when the picker came up";
}

TEST_F(CompareDialog, TheResultBaseFolderIsStoredWhenChosenAndTypedTextIsIgnored)
{
    std::filesystem::create_directories(dir.File("chosen"));
    script.PickFolder(dir.File("chosen"));
    script.On(kCompareDialog, [&](CDialog& dialog) {
        Click(dialog, kBrowseResultBase);
        EXPECT_EQ(TextOf(dialog, kResultBase), dir.File("chosen"));
        Click(dialog, IDCANCEL);
    });
    Run(QStringLiteral("CMPDWG"));
    // The default folder ends in a separator and the picker starts without it: from "/x/" the
    // first two characters, "/x", are kept. at() throws when no picker came up, which fails the
    // test.
    EXPECT_EQ(script.folderStarts.at(0), DefaultBaseFolder().substr(0, DefaultBaseFolder().size() - 1));
    EXPECT_EQ(Setting("TempPath"), dir.File("chosen")) << "as the picker gave it, kept after Cancel";

    // Typed into the box, never used; the next opening shows the effective folder, separator added.
    script.On(kCompareDialog, [&](CDialog& dialog) {
        // The key holds the folder without a separator. It is added for use and display, and the
        // file keeps the picker's spelling.
        EXPECT_EQ(TextOf(dialog, kResultBase), dir.File("chosen/"));
        Type(dialog, kResultBase, "/somewhere/else");
        Click(dialog, IDCANCEL);
    });
    Run(QStringLiteral("CMPDWG"));
    // Neither the added separator nor the typed text has reached the key.
    EXPECT_EQ(Setting("TempPath"), dir.File("chosen"));

    // A stored folder that is gone shows the default one; the key stays.
    std::filesystem::remove(dir.File("chosen"));
    script.On(kCompareDialog, [&](CDialog& dialog) {
        // The fallback only affects what is shown. Opening the dialog does not replace the stored
        // folder, so the key can still be compared below.
        EXPECT_EQ(TextOf(dialog, kResultBase), DefaultBaseFolder());
        Click(dialog, IDCANCEL);
    });
    Run(QStringLiteral("CMPDWG"));
    EXPECT_EQ(Setting("TempPath"), dir.File("chosen"));
}

TEST_F(CompareDialog, OkInDrawingModeRemembersTheDrawingsAndShowsTheResult)
{
    std::filesystem::create_directories(dir.File("results"));
    // The base folder must exist, or the default one would be used and the results would land
    // outside the test's own folder. The folder keys are filled in advance so that a change to
    // them would show.
    WriteSettings("TempPath=" + dir.File("results") + "\nLASTDIR1=/kept/1\nLASTDIR2=/kept/2\n");
    // The macro is a string literal, so it is made a std::string before the path is joined to it.
    const std::string samples = std::string(DWGDELTA_SOURCE_DIR) + "/samples/";
    script.On(kCompareDialog, [&](CDialog& dialog) {
        Type(dialog, kPath1, samples + "plan-rev1.dxf");
        Type(dialog, kPath2, samples + "plan-rev2.dxf");
        Click(dialog, IDOK);
    });
    Run(QStringLiteral("CMPDWG"));
    EXPECT_EQ(Setting("LASTOLD"), samples + "plan-rev1.dxf");
    EXPECT_EQ(Setting("LASTNEW"), samples + "plan-rev2.dxf");
    EXPECT_EQ(Setting("LASTDIR1"), "/kept/1") << "the other mode's keys keep their values";
    EXPECT_EQ(Setting("LASTDIR2"), "/kept/2");
    // The result folder takes its name from drawing 1, with the dot turned into an underscore:
    // plan-rev1.dxf gives compare_plan-rev1_dxf.
    EXPECT_TRUE(std::filesystem::exists(dir.File("results/compare_plan-rev1_dxf/cmp.txt")));
    EXPECT_EQ(acDocManager->documentCount(), 2) << "both result drawings shown";
    // Two readable drawings run through without a question or a notice.
    EXPECT_TRUE(script.messages.empty());
}

TEST_F(CompareDialog, TheMenuItemEntersTheCommand)
{
    script.On(kCompareDialog, [&](CDialog& dialog) { Click(dialog, IDCANCEL); });
    // Stays null unless both the menu and the entry are found, and the assertion then stops the
    // test before the item is used.
    QAction* item = nullptr;
    for (QAction* action : window->menuBar()->actions()) {
        // The menu's title is compared without its mnemonic marker. Actions of the bar that have
        // no menu are passed over before the inner loop uses one.
        if (!action->menu() || action->text().remove(u'&') != QStringLiteral("Trevalo")) continue;
        for (QAction* entry : action->menu()->actions()) {
            if (entry->text() == QStringLiteral("Trevalo Cmp - Compare DWG (GUI)")) item = entry;
        }
    }
    ASSERT_NE(item, nullptr);
    item->trigger();
    // Lets events that the item has queued run before the result is looked at.
    QApplication::processEvents();
    // The whole list is compared, so the dialog must have come up once and no other with it.
    EXPECT_EQ(script.shown, (std::vector<UINT>{kCompareDialog}));
}

}  // namespace
