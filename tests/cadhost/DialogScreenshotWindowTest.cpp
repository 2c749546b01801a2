// Each of the plug-in's four dialogs as the user meets it through the real module: its caption, the
// caption of every control, and the order Tab takes through them, as the templates give them; the
// picture of each goes to the build folder's screenshots (the README shows them).
#include "PlugInDialogFixture.h"

#include <QFile>

using namespace hostwindow;

namespace {

struct ExpectedDialog {
    UINT id;
    const char* picture;
    QString caption;
    std::vector<std::pair<int, std::string>> controls;  // id, caption
    std::vector<int> tabOrder;
};

const ExpectedDialog kDialogs[] = {
    {kCompareDialog,
     "dialog-compare",
     QStringLiteral("Trevalo ZAD Idurazu 2.00 - "),
     {{261, "Drawing 1:"}, {250, "&Browse..."}, {262, "Drawing 2:"}, {251, "B&rowse..."}, {264, "Bro&wse..."},
      {227, "Auto &Delete Compare Result(Invalid When Compare Directories)"}, {260, "Co&mpare Directories"}, {267, "&About"},
      {252, "&Options..."}, {213, "Entitie&s..."}, {IDOK, "O&K"}, {IDCANCEL, "&Cancel"}},
     {248, 250, 249, 251, 263, 264, 227, 260, 267, 252, 213, IDOK, IDCANCEL}},
    {kEntitiesDialog,
     "dialog-entities",
     QStringLiteral("Entities"),
     {{221, "Select &All"}, {222, "Select &None"}, {IDOK, "&OK"}, {IDCANCEL, "&Cancel"}},
     {226, 221, 222, IDOK, IDCANCEL}},
    {kSettingsDialog,
     "dialog-settings",
     QStringLiteral("Settings"),
     {{236, "Ignore Layers"}, {237, "Ignore Text Height"}, {238, "Ignore Z-axis"}, {239, "Ignore Color"}, {240, "Ignore Linetype"},
      {241, "DELETE"}, {242, "MODIFY"}, {243, "ADD"}, {IDOK, "&OK"}, {IDCANCEL, "&Cancel"}},
     {236, 237, 238, 239, 240, 241, 242, 243, IDOK, IDCANCEL}},
    {kAboutDialog, "dialog-about", QStringLiteral("About"), {{261, "Trevalo"}, {IDOK, "OK"}}, {257, IDOK}},
};

// The controls Tab reaches, from the first tab stop round to it again, pressing Tab as a user does.
std::vector<int> TabWalk(CDialog& dialog, int first)
{
    std::vector<int> ids;
    QWidget* start = Control(dialog, first);
    if (!start) return ids;
    start->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    for (QWidget* at = QApplication::focusWidget(); at && ids.size() < 40;) {
        CWnd* control = CWnd::FromHandle(cadmfc::HandleOf(at));
        ids.push_back(control ? control->GetDlgCtrlID() : -1);
        QTest::keyClick(at, Qt::Key_Tab);
        at = QApplication::focusWidget();
        if (at == start) break;
    }
    return ids;
}

void Check(CDialog& dialog, const ExpectedDialog& expected)
{
    SCOPED_TRACE(expected.picture);
    EXPECT_EQ(Caption(dialog), expected.caption);
    for (const auto& [id, caption] : expected.controls) EXPECT_EQ(TextOf(dialog, id), caption) << id;
    EXPECT_EQ(TabWalk(dialog, expected.tabOrder.front()), expected.tabOrder);
    const QString path = ScreenshotPath(QString::fromLatin1(expected.picture));
    const QImage picture = cadmfc::WidgetOf(dialog.m_hWnd)->grab().toImage();
    EXPECT_TRUE(picture.save(path)) << path.toStdString();
    EXPECT_GT(picture.width(), 200);
}

class DialogScreenshots : public PlugInDialogTest {
protected:
    DialogScript script;
};

TEST_F(DialogScreenshots, EachDialogHasItsTemplatesControlsCaptionsAndTabOrder)
{
    // A first use: nothing stored, every check box as it opens then.
    script.On(kCompareDialog, [&](CDialog& dialog) {
        Check(dialog, kDialogs[0]);
        Click(dialog, 213);
        Click(dialog, 252);
        Click(dialog, IDCANCEL);
    });
    script.On(kEntitiesDialog, [&](CDialog& dialog) {
        Check(dialog, kDialogs[1]);
        Click(dialog, IDCANCEL);
    });
    script.On(kSettingsDialog, [&](CDialog& dialog) {
        Check(dialog, kDialogs[2]);
        Click(dialog, IDCANCEL);
    });
    Run(QStringLiteral("CMPDWG"));
    script.On(kAboutDialog, [&](CDialog& dialog) {
        Check(dialog, kDialogs[3]);
        Click(dialog, IDOK);
    });
    Run(QStringLiteral("CMPABOUT"));
    EXPECT_EQ(script.shown, (std::vector<UINT>{kCompareDialog, kEntitiesDialog, kSettingsDialog, kAboutDialog}));
    for (const ExpectedDialog& expected : kDialogs) EXPECT_TRUE(QFile::exists(ScreenshotPath(QString::fromLatin1(expected.picture))));
}

}  // namespace
