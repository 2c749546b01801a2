// CMPSHOW with its dialog driven as a user would: a folder typed or browsed for, OK or Cancel; the
// folder is checked for the whole result, and a good one is shown as if just compared.
#include "DrawingFixtures.h"
#include "PlugInState.h"

#include "jobs/CompareJob.h"
#include "resources/resource.h"
#include "results/ResultPalette.h"
#include "results/ShowResultCommand.h"
#include "settings/SettingsStore.h"

#include <acdocman.h>
#include <afxctrls.h>
#include <afxdialog.h>
#include <afxqt.h>
#include <shlobj.h>

#include <QAbstractButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace fixtures;

namespace {

// Each test installs a modal loop hook that plays the user, then calls CmdShowResult, which hands
// the open dialog to that hook. Message boxes are answered by a second hook and their texts
// collected in messages.
class ShowResultCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before the first widget is created.
        cadmfc::EnsureGuiApplication();
        // Has to come before WriteSetting, so that TempPath lands in the scratch settings file.
        SetSettingsFilePath(T(dir.File("settings.ini")).c_str());
        std::filesystem::create_directory(dir.File("results"));
        WriteSetting(ACRX_T("TempPath"), T(dir.File("results")).c_str());
        // A result written earlier and not shown, as the folder mode leaves them.
        const std::string samples = std::string(DWGDELTA_SOURCE_DIR) + "/samples/";
        // The last argument, false, leaves the result on disk without opening its drawings, as the
        // next check confirms. Documents found open later therefore come from the command under
        // test.
        ASSERT_TRUE(RunCompareJob(T(samples + "plan-rev1.dxf").c_str(), T(samples + "plan-rev2.dxf").c_str(), false));
        ASSERT_EQ(acDocManager->documentCount(), 0);
        cadmfc::SetMessageBoxHook([this](const cadmfc::MessageBoxRequest& request) {
            messages.push_back(U(TString(static_cast<LPCTSTR>(request.text))));
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The hooks outlive a test unless cleared, and they hold references to the fixture and to
        // locals of the test body.
        cadmfc::SetModalLoopHook({});
        cadmfc::SetMessageBoxHook({});
        cadmfc::SetFolderBrowserHook({});
    }

    // What the user does in the dialog.
    static void Type(CDialog& dialog, const std::string& text)
    {
        dialog.GetDlgItem(IDC_EDIT_RESULT_FOLDER)->SetWindowText(T(text).c_str());
    }
    static std::string Field(CDialog& dialog)
    {
        CString text;
        dialog.GetDlgItem(IDC_EDIT_RESULT_FOLDER)->GetWindowText(text);
        return U(TString(text.GetString()));
    }
    // Clicks the Qt button behind the control, so the dialog's own handlers run. A failed ASSERT
    // leaves only this function, not the calling test.
    static void Press(CDialog& dialog, int id)
    {
        auto* button = qobject_cast<QAbstractButton*>(cadmfc::WidgetOf(dialog.GetDlgItem(id)->m_hWnd));
        ASSERT_NE(button, nullptr) << id;
        button->setFocus(Qt::MouseFocusReason);  // a click takes the focus to the button
        button->click();
    }
    static bool Showing(CDialog& dialog)
    {
        QWidget* widget = cadmfc::WidgetOf(dialog.m_hWnd);
        return widget && widget->isVisible();
    }

    // Members are built in this order and destroyed in reverse: dir comes first because
    // temporaryFolder and folder are made from it. folder is only a path at this point; SetUp
    // creates what it names.
    ScratchDir dir;
    TemporaryFolderScope temporaryFolder{dir};
    PlugInStateScope plugInState;
    const std::string folder = dir.File("results/compare_plan-rev1_dxf");
    std::vector<std::string> messages;
};

TEST_F(ShowResultCommand, AnIncompleteFolderIsRefusedAndTheDialogStaysOpen)
{
    // Both drawings but no result file; and an empty field, which names the root folder.
    const std::string partial = dir.File("partial");
    std::filesystem::create_directory(partial);
    std::filesystem::copy_file(folder + "/compare1.dwg", partial + "/compare1.dwg");
    std::filesystem::copy_file(folder + "/compare2.dwg", partial + "/compare2.dwg");
    bool ran = false;
    cadmfc::SetModalLoopHook([&](CDialog& dialog) {
        ran = true;
        EXPECT_EQ(dialog.TemplateId(), static_cast<UINT>(IDD_DLGSHOW));
        EXPECT_EQ(Field(dialog), "") << "the field starts empty";
        for (const std::string& typed : {partial, std::string()}) {
            // Cleared for each text, so the check below demands exactly one message per press of
            // OK.
            messages.clear();
            Type(dialog, typed);
            Press(dialog, IDOK);
            EXPECT_EQ(messages, std::vector<std::string>{"The directory is invalid."}) << typed;
            EXPECT_TRUE(Showing(dialog)) << "still open for the user to mend: " << typed;
            EXPECT_EQ(Field(dialog), typed) << "the field as typed";
        }
        // The refusals left the dialog open, so Cancel is what ends it.
        Press(dialog, IDCANCEL);
    });
    CmdShowResult();
    // Without this check the test would pass even if the dialog never opened, since the
    // expectations inside the hook would not run.
    EXPECT_TRUE(ran);
    EXPECT_EQ(acDocManager->documentCount(), 0) << "cancelled: nothing shown";
    EXPECT_TRUE(CurrentResultRows().empty());
}

TEST_F(ShowResultCommand, AFolderShowsAlikeWithOrWithoutItsFinalSeparator)
{
    for (const std::string& typed : {folder, folder + "/"}) {
        // Put in beforehand, so that the empty queue checked below shows that the command cleared
        // it.
        PendingDeleteQueue() = {T(dir.File("waiting/"))};
        cadmfc::SetModalLoopHook([&](CDialog& dialog) {
            Type(dialog, typed);
            Press(dialog, IDOK);
        });
        CmdShowResult();
        EXPECT_TRUE(messages.empty()) << typed;
        const ResultPair& pair = CurrentResultPair();
        ASSERT_TRUE(IsDocumentOpen(pair.oldDocument) && IsDocumentOpen(pair.newDocument)) << typed;
        // The same path is expected for both spellings: a final separator must not be doubled into
        // "//".
        EXPECT_EQ(U(pair.oldDocument->fileName()), folder + "/compare1.dwg") << typed;
        EXPECT_EQ(U(pair.newDocument->fileName()), folder + "/compare2.dwg") << typed;
        ASSERT_EQ(CurrentResultRows().size(), 12u) << typed;
        EXPECT_EQ(U(CurrentResultRows()[0].status), "DIFF");
        EXPECT_EQ(U(CurrentResultRows()[11].status), "ADD");
        EXPECT_TRUE(PendingDeleteQueue().empty()) << "showing a result forgets the waiting folders";
        // Closes this round's drawings, so the next round cannot pass on documents left open.
        acDocManager->closeAll();
    }
}

TEST_F(ShowResultCommand, BrowseStartsAtTheTypedFolderAndPutsTheChoiceInTheField)
{
    std::vector<std::string> started;
    // Captured by reference: setting it to false later makes the same hook act as a cancelled
    // browser.
    bool choose = true;
    cadmfc::SetFolderBrowserHook([&](cadmfc::FolderBrowserSession& browser) {
        started.push_back(U(TString(browser.Selection().GetString())));
        EXPECT_EQ(U(TString(browser.Title().GetString())), "Please select directory");
        EXPECT_EQ(browser.Flags() & BIF_RETURNONLYFSDIRS, static_cast<UINT>(BIF_RETURNONLYFSDIRS));
        // Selects the folder even when the browser is then cancelled, so the field has to depend
        // on the returned answer and not on the selection.
        browser.Select(T(folder).c_str());
        return choose;
    });
    cadmfc::SetModalLoopHook([&](CDialog& dialog) {
        Type(dialog, dir.File("results"));
        Press(dialog, IDC_BTN_BROWSE_RESULT);
        EXPECT_EQ(Field(dialog), folder);
        auto* edit = static_cast<CEdit*>(dialog.GetDlgItem(IDC_EDIT_RESULT_FOLDER));
        int start = -1, end = -1;
        // An empty selection has equal ends, and both must equal the text length: the caret stands
        // at the end with nothing selected.
        edit->GetSel(start, end);
        EXPECT_EQ(std::vector<int>({start, end}), std::vector<int>(2, static_cast<int>(T(folder).size())))
            << "the caret after the last character";
        QWidget* field = cadmfc::WidgetOf(edit->m_hWnd);
        // Press gave the focus to the browse button, so finding it in the field shows that it was
        // moved back.
        EXPECT_EQ(field->window()->focusWidget(), field) << "the field has the dialog's keyboard focus";

        // Cancelled, and started from a text that names no folder: the field stays.
        choose = false;
        Type(dialog, "no such folder");
        Press(dialog, IDC_BTN_BROWSE_RESULT);
        EXPECT_EQ(Field(dialog), "no such folder");
        Type(dialog, folder);
        Press(dialog, IDOK);
    });
    CmdShowResult();
    // The second start is empty because "no such folder" names no folder to begin from.
    EXPECT_EQ(started, (std::vector<std::string>{dir.File("results"), ""}));
    EXPECT_EQ(acDocManager->documentCount(), 2);
}

}  // namespace
