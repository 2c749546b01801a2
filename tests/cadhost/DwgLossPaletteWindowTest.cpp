// A comparison of DWG files that the host could not read whole: the result palette says above its
// rows what was not read, and so not compared, of each drawing, and says it again when CMPSHOW
// shows the result later; a comparison that lost nothing shows no such text.
#include "DwgConverterFixtures.h"
#include "PlugInWindowFixture.h"
#include "ScriptedInput.h"

#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <afxdialog.h>
#include <afxqt.h>
#include <resource.h>

using namespace hostwindow;

namespace {

const QString kHeading = QStringLiteral("Not compared, as they could not be read:");

class DwgLossPalette : public PlugInInHostWindow {
protected:
    void Compare(const std::string& drawing)
    {
        ScriptedInput input(window->commandLine(),
                            {{QStringLiteral("drawing 1"), [&] { window->commandLine()->reply(QString::fromStdString(drawing)); }},
                             {QStringLiteral("drawing 2"), [&] { window->commandLine()->reply(QString::fromStdString(drawing)); }}});
        window->runCommandLine(QStringLiteral("-CMPDWG"));
        ASSERT_TRUE(input.finished());
        QApplication::processEvents();
    }
    void ShowAgain(const std::string& folder)
    {
        cadmfc::SetModalLoopHook([&](CDialog& dialog) {
            dialog.GetDlgItem(IDC_EDIT_RESULT_FOLDER)->SetWindowText(fixtures::T(folder).c_str());
            qobject_cast<QPushButton*>(cadmfc::WidgetOf(dialog.GetDlgItem(IDOK)->m_hWnd))->click();
        });
        window->runCommandLine(QStringLiteral("CMPSHOW"));
        QApplication::processEvents();
        cadmfc::SetModalLoopHook({});
    }
    void Exit()
    {
        for (QPushButton* button : Palette(window.get())->findChildren<QPushButton*>()) {
            if (button->text().remove(u'&') == QStringLiteral("Exit")) button->click();
        }
        QApplication::processEvents();
    }
    // The palette's text of losses, where it shows one; empty where it shows none.
    std::string ShownLosses() const
    {
        for (QLabel* label : Palette(window.get())->findChildren<QLabel*>()) {
            if (label->isVisible() && label->text().startsWith(kHeading)) return label->text().toStdString();
        }
        return {};
    }
    QLabel* LossLabel() const
    {
        for (QLabel* label : Palette(window.get())->findChildren<QLabel*>()) {
            if (label->text().startsWith(kHeading)) return label;
        }
        return nullptr;
    }

    fixtures::ConverterScope converter;  // LibreDWG, whatever the environment names
};

struct LossCase {
    const char* drawing;  // in the shared folder
    const char* lines;    // what the palette says of each drawing, "" for nothing lost
};

// What the converter does not carry of these is measured (tests/support/DwgConverterFixtures.h).
const LossCase kCases[] = {
    {"ACadSharp/sample_AC1018.dwg", "Drawing 1: 22 UNKNOWN\nDrawing 2: 22 UNKNOWN"},
    {"libredwg/r10_entities.dwg",
     "Drawing 1: 1 ATTDEF, 1 BLOCK, 1 ENDBLK, 1 LINE, 6 VERTEX\nDrawing 2: 1 ATTDEF, 1 BLOCK, 1 ENDBLK, 1 LINE, 6 VERTEX"},
    {"ACadSharp/sample_MLeader_AC1027.dwg", ""},
};

TEST_F(DwgLossPalette, ThePaletteSaysWhatCouldNotBeReadOfEachDrawingAndCmpShowSaysItAgain)
{
    if (!HaveSharedDrawings()) GTEST_SKIP() << "no shared drawings";
    REQUIRE_DWG_CONVERTER();
    fixtures::WriteBytes(dir.File("settings.ini"), "[CMP]\nTempPath=" + dir.File("results") + "\nAutoDelete=0\n");
    window->resize(1400, 800);
    QApplication::processEvents();
    for (const LossCase& c : kCases) {
        SCOPED_TRACE(c.drawing);
        const std::string drawing = SharedDrawing(c.drawing);
        Compare(drawing);
        ASSERT_EQ(acDocManager->documentCount(), 2);
        QTreeWidget* list = Palette(window.get())->findChild<QTreeWidget*>();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->topLevelItemCount(), 0) << "compared with itself";
        const std::string expected = *c.lines ? (kHeading + QStringLiteral("\n")).toStdString() + c.lines : std::string();
        EXPECT_EQ(ShownLosses(), expected);
        if (*c.lines) {
            // Above the rows, which it never covers.
            QLabel* label = LossLabel();
            ASSERT_NE(label, nullptr);
            const QRect text = label->geometry().translated(label->parentWidget()->mapTo(Palette(window.get()), QPoint()));
            const QRect rows = list->geometry().translated(list->parentWidget()->mapTo(Palette(window.get()), QPoint()));
            EXPECT_LE(text.bottom(), rows.top());
            EXPECT_GE(text.height(), label->fontMetrics().height() * 3) << "the heading and a line a drawing";
            screen::Grab(Palette(window.get())).save(ScreenshotPath(QStringLiteral("palette-with-losses")));
        }
        Exit();
        ASSERT_EQ(acDocManager->documentCount(), 0);

        // Shown later from its folder, the result says it all the same.
        std::string name = drawing.substr(drawing.rfind('/') + 1);
        for (char& ch : name)
            if (ch == '.') ch = '_';
        ShowAgain(dir.File("results/compare_" + name + "/"));
        ASSERT_EQ(acDocManager->documentCount(), 2);
        EXPECT_EQ(ShownLosses(), expected) << "CMPSHOW";
        Exit();
    }
}

}  // namespace
