// The entity types dialog, reached from CMPDWG's "Entities..." with the real module: the catalogue's
// rows as check boxes, the refusal of an empty choice, and the choice's effect on the next
// comparison, in memory only until the plug-in is loaded again.
#include "PlugInDialogFixture.h"

using namespace hostwindow;

namespace {

// Control ids: the entities button and the two path fields are used on the compare dialog, the
// list and the two select buttons on the entities dialog.
constexpr int kEntities = 213;
constexpr int kList = 226;
constexpr int kSelectAll = 221;
constexpr int kSelectNone = 222;
constexpr int kPath1 = 248;
constexpr int kPath2 = 249;

// Null when the control is not a list widget, so callers check the result before they use it.
QListWidget* List(const CDialog& dialog) { return qobject_cast<QListWidget*>(Control(dialog, kList)); }

// Names come back in row order. A missing list also gives an empty result, the same as a list with
// nothing checked.
std::vector<std::string> Checked(const CDialog& dialog)
{
    std::vector<std::string> names;
    QListWidget* list = List(dialog);
    for (int i = 0; list && i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked) names.push_back(list->item(i)->text().toStdString());
    }
    return names;
}

// The user clears (or sets) an item's box.
void SetItem(const CDialog& dialog, const std::string& name, bool checked)
{
    QListWidget* list = List(dialog);
    ASSERT_NE(list, nullptr);
    // The whole text has to match: a search for part of it would find XLINE as well when asked for
    // LINE.
    const QList<QListWidgetItem*> items = list->findItems(QString::fromStdString(name), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << name;
    items.front()->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Drawing 1 and drawing 2: a line, a text and a circle, each changed in drawing 2.
std::string Drawing(double end, const std::string& text, double radius)
{
    // Both drawings give the line, text and circle the same handles, 40 to 42, so the entities
    // differ only in the values passed in. The result names the circle by its handle and type, as
    // 42_CIRCLE.
    return fixtures::DxfFromPairs("  0 SECTION\n  2 ENTITIES\n"
                                  "  0 LINE\n  5 40\n  8 0\n 10 0.0\n 20 0.0\n 30 0.0\n 11 " + std::to_string(end) + "\n 21 1.0\n 31 0.0\n"
                                  "  0 TEXT\n  5 41\n  8 0\n 10 0.0\n 20 5.0\n 30 0.0\n 40 2.5\n  1 " + text + "\n"
                                  "  0 CIRCLE\n  5 42\n  8 0\n 10 9.0\n 20 9.0\n 30 0.0\n 40 " + std::to_string(radius) + "\n"
                                  "  0 ENDSEC\n  0 EOF\n");
}

class EntitiesDialog : public PlugInDialogTest {
protected:
    // Runs CMPDWG only as far as the entities dialog. The handler runs while the click on the
    // entities button is still being handled, and must itself close the dialog with OK or Cancel;
    // then the compare dialog is cancelled, so no comparison starts. A test may call this several
    // times, relying on the handler given last being the one that runs.
    void OpenEntities(const DialogScript::Handler& handler)
    {
        script.On(kCompareDialog, [&](CDialog& dialog) {
            Click(dialog, kEntities);
            Click(dialog, IDCANCEL);
        });
        script.On(kEntitiesDialog, handler);
        Run(QStringLiteral("CMPDWG"));
    }
    // Collects messages over all the dialogs a test opens, and starts empty for each test because
    // the fixture is built anew.
    DialogScript script;
};

TEST_F(EntitiesDialog, ListsTheSelectableTypesAllCheckedAfterALoad)
{
    OpenEntities([&](CDialog& dialog) {
        EXPECT_EQ(Caption(dialog), QStringLiteral("Entities"));
        QListWidget* list = List(dialog);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 32);
        // The first and last rows, together with the count, pin down the extent of the list.
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("3DFACE"));
        EXPECT_EQ(list->item(31)->text(), QStringLiteral("XLINE"));
        EXPECT_TRUE(list->findItems(QStringLiteral("UNKOWN"), Qt::MatchExactly).isEmpty());
        EXPECT_EQ(Checked(dialog).size(), 32u);
        Click(dialog, IDCANCEL);
    });
}

TEST_F(EntitiesDialog, SelectNoneThenOkIsRefusedAndChangesNoFlag)
{
    OpenEntities([&](CDialog& dialog) {
        Click(dialog, kSelectNone);
        EXPECT_TRUE(Checked(dialog).empty());
        // The message is expected to be recorded by the time the click returns, so it can be
        // checked at once.
        Click(dialog, IDOK);
        ASSERT_EQ(script.messages.size(), 1u);
        EXPECT_EQ(script.messages[0], "Pleaset select one entity at least.");
        EXPECT_EQ(script.messageTypes[0], static_cast<UINT>(MB_OK));
        EXPECT_TRUE(dialog.IsModalRunning() || IsWindow(dialog.m_hWnd)) << "still open";
        Click(dialog, kSelectAll);
        EXPECT_EQ(Checked(dialog).size(), 32u);
        // Clears the boxes again so that Cancel has an unsaved change to throw away; the next
        // opening would show it if it were kept.
        Click(dialog, kSelectNone);
        Click(dialog, IDCANCEL);
    });
    OpenEntities([&](CDialog& dialog) {
        EXPECT_EQ(Checked(dialog).size(), 32u) << "neither the refused OK nor Cancel changed a flag";
        // One checked item is enough.
        Click(dialog, kSelectNone);
        SetItem(dialog, "ARC", true);
        Click(dialog, IDOK);
    });
    // The single choice accepted by OK has to survive into a new dialog. Selecting all and
    // pressing OK then leaves every type switched on.
    OpenEntities([&](CDialog& dialog) {
        EXPECT_EQ(Checked(dialog), (std::vector<std::string>{"ARC"}));
        Click(dialog, kSelectAll);
        Click(dialog, IDOK);
    });
    // Still only the refusal from the first opening: OK with one type checked, and with all of
    // them, brought up no message.
    EXPECT_EQ(script.messages.size(), 1u);
}

TEST_F(EntitiesDialog, ClearedTypesAreLeftOutOfTheNextComparisonUntilTheNextLoad)
{
    std::filesystem::create_directories(dir.File("results"));
    WriteSettings("TempPath=" + dir.File("results") + "\n");
    fixtures::WriteBytes(dir.File("old.dxf"), Drawing(1.0, "before", 1.0));
    fixtures::WriteBytes(dir.File("new.dxf"), Drawing(2.0, "after", 2.0));
    OpenEntities([&](CDialog& dialog) {
        SetItem(dialog, "LINE", false);
        SetItem(dialog, "TEXT", false);
        // Cleared and set again before OK, the circle must count as selected, since only the final
        // state of a box matters. That leaves 32 - 2 = 30 types.
        SetItem(dialog, "CIRCLE", false);
        SetItem(dialog, "CIRCLE", true);
        Click(dialog, IDOK);
    });
    // Cleared and cancelled: nothing changes.
    OpenEntities([&](CDialog& dialog) {
        EXPECT_EQ(Checked(dialog).size(), 30u);
        SetItem(dialog, "ARC", false);
        Click(dialog, IDCANCEL);
    });
    // Unlike the handler in OpenEntities, this one fills in both paths and ends with OK, so the
    // comparison really runs.
    script.On(kCompareDialog, [&](CDialog& dialog) {
        Type(dialog, kPath1, dir.File("old.dxf"));
        Type(dialog, kPath2, dir.File("new.dxf"));
        Click(dialog, kEntities);
        Click(dialog, IDOK);
    });
    // Opened from the dialog that goes on to compare, and cancelled: the 30 types accepted earlier
    // must still stand, with ARC among them because its clearing was cancelled.
    script.On(kEntitiesDialog, [&](CDialog& dialog) {
        const std::vector<std::string> checked = Checked(dialog);
        EXPECT_EQ(checked.size(), 30u);
        EXPECT_EQ(std::count(checked.begin(), checked.end(), "LINE"), 0);
        EXPECT_EQ(std::count(checked.begin(), checked.end(), "TEXT"), 0);
        EXPECT_EQ(std::count(checked.begin(), checked.end(), "ARC"), 1);
        Click(dialog, IDCANCEL);
    });
    Run(QStringLiteral("CMPDWG"));
    // The result folder is named after the first drawing with its dot turned into an underscore,
    // so old.dxf gives compare_old_dxf.
    const std::string result = fixtures::ReadBytes(dir.File("results/compare_old_dxf/cmp.txt"));
    // Without this check an empty or missing result would satisfy the two searches below that
    // expect to find nothing.
    ASSERT_FALSE(result.empty());
    // All three entities differ between the drawings, the circle's radius going from 1 to 2, so
    // the absence of the line and the text can come only from their cleared boxes.
    EXPECT_NE(result.find("42_CIRCLE"), std::string::npos) << result;
    EXPECT_EQ(result.find("_LINE"), std::string::npos) << result;
    EXPECT_EQ(result.find("_TEXT"), std::string::npos) << result;

    // Loaded again, every type takes part again.
    TString why;
    // The unload has to come first, as the choice lives in the loaded module; loading it afresh
    // brings back all 32 types, even though the settings file written above is still there.
    ASSERT_TRUE(acrxDynamicLinker->unloadModule(fixtures::T(module).c_str(), why));
    ASSERT_TRUE(acrxDynamicLinker->loadModule(fixtures::T(module).c_str(), why));
    OpenEntities([&](CDialog& dialog) {
        EXPECT_EQ(Checked(dialog).size(), 32u);
        Click(dialog, IDCANCEL);
    });
}

}  // namespace
