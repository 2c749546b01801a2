// A click on a row of the result palette frames the entity in its result drawing: the view is
// centred on the entity's extents and four times their size, for a hatch far from the origin, an
// arc of a mirrored drawing and a turned text, whose extents the database must get right.
#include "PlugInWindowFixture.h"
#include "ScriptedInput.h"

#include <QApplication>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <algorithm>
#include <string>

using namespace hostwindow;

namespace {

const std::string kHeader = R"(
  0 SECTION
  2 HEADER
  9 $ACADVER
  1 AC1015
  9 $HANDSEED
  5 100
  0 ENDSEC
  0 SECTION
  2 TABLES
  0 TABLE
  2 BLOCK_RECORD
  5 1
330 0
100 AcDbSymbolTable
 70 2
  0 BLOCK_RECORD
  5 1F
330 1
100 AcDbSymbolTableRecord
100 AcDbBlockTableRecord
  2 *Model_Space
  0 BLOCK_RECORD
  5 1B
330 1
100 AcDbSymbolTableRecord
100 AcDbBlockTableRecord
  2 *Paper_Space
  0 ENDTAB
  0 ENDSEC
  0 SECTION
  2 ENTITIES
)";

const std::string kFooter = R"(
  0 ENDSEC
  0 SECTION
  2 OBJECTS
  0 DICTIONARY
  5 C
330 0
100 AcDbDictionary
  0 ENDSEC
  0 EOF
)";

// A plan line from far below left to far above right, so that a view of the whole plan is nothing
// like a view of one of the entities.
const std::string kPlanLine = R"(
  0 LINE
  5 53
330 1F
100 AcDbEntity
  8 0
100 AcDbLine
 10 -2000.0
 20 -2000.0
 30 0.0
 11 3000.0
 21 3000.0
 31 0.0
)";

// A solid hatch of the square from (1000, 1000) to (1010, 1005); its elevation point lies at the
// origin and its seed point inside.
std::string Hatch(const std::string& layer)
{
    return R"(
  0 HATCH
  5 50
330 1F
100 AcDbEntity
  8 )" + layer + R"(
100 AcDbHatch
 10 0.0
 20 0.0
 30 0.0
210 0.0
220 0.0
230 1.0
  2 SOLID
 70 1
 71 0
 91 1
 92 3
 72 0
 73 1
 93 4
 10 1000.0
 20 1000.0
 10 1010.0
 20 1000.0
 10 1010.0
 20 1005.0
 10 1000.0
 20 1005.0
 97 0
 75 0
 76 1
 98 1
 10 1005.0
 20 1002.0
)";
}

// A quarter arc of a mirrored drawing: centre (10, 20) of its plane seen from below, radius 5, from
// 0 to 90 degrees; in the world it runs from (-15, 20) to (-10, 25).
const std::string kMirroredArc = R"(
  0 ARC
  5 51
330 1F
100 AcDbEntity
  8 0
100 AcDbCircle
 10 10.0
 20 20.0
 30 0.0
 40 5.0
210 0.0
220 0.0
230 -1.0
100 AcDbArc
 50 0.0
 51 90.0
)";

// "ABCD", 2 high, turned a quarter at (100, 50): its box, at seven tenths of the height a
// character, runs from (98, 50) to (100, 55.6).
const std::string kTurnedText = R"(
  0 TEXT
  5 52
330 1F
100 AcDbEntity
  8 0
100 AcDbText
 10 100.0
 20 50.0
 30 0.0
 40 2.0
  1 ABCD
 50 90.0
100 AcDbText
)";

struct Framing {
    const char* status;
    const char* drawing;
    double minX, minY, maxX, maxY;
};

TEST_F(PlugInInHostWindow, ARowClickFramesAHatchAMirroredArcAndATurnedText)
{
    // The hatch changes layer, the arc is deleted, the text added.
    const std::string oldPath = dir.File("framing-old.dxf"), newPath = dir.File("framing-new.dxf");
    using fixtures::DxfFromPairs;
    fixtures::WriteBytes(oldPath, DxfFromPairs(kHeader + kPlanLine + Hatch("0") + kMirroredArc + kFooter));
    fixtures::WriteBytes(newPath, DxfFromPairs(kHeader + kPlanLine + Hatch("HATCHES") + kTurnedText + kFooter));
    auto reply = [&](const std::string& path) { window->commandLine()->reply(QString::fromStdString(path)); };
    ScriptedInput input(window->commandLine(), {{QStringLiteral("drawing 1"), [&] { reply(oldPath); }},
                                                {QStringLiteral("drawing 2"), [&] { reply(newPath); }}});
    window->runCommandLine(QStringLiteral("-CMPDWG"));
    ASSERT_TRUE(input.finished());
    QApplication::processEvents();

    QDockWidget* palette = Palette(window.get());
    ASSERT_NE(palette, nullptr);
    QTreeWidget* list = palette->findChild<QTreeWidget*>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 3);

    const Framing expected[] = {
        {"DIFF", "compare1.dwg", 1000, 1000, 1010, 1005},
        {"DELETE", "compare1.dwg", -15, 20, -10, 25},
        {"ADD", "compare2.dwg", 98, 50, 100, 55.6},
    };
    const char* const handles[] = {"50", "51", "52"};
    for (int row = 0; row < 3; ++row) {
        const Framing& frame = expected[row];
        SCOPED_TRACE(frame.status);
        QTreeWidgetItem* item = list->topLevelItem(row);
        ASSERT_EQ(item->text(0), QString::fromLatin1(handles[row]));
        ASSERT_EQ(item->text(2), QString::fromLatin1(frame.status));
        list->clearSelection();
        item->setSelected(true);
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        QApplication::processEvents();

        AcApDocument* document = acDocManager->mdiActiveDocument();
        ASSERT_NE(document, nullptr);
        EXPECT_NE(fixtures::U(document->fileName()).find(frame.drawing), std::string::npos);
        EXPECT_EQ(document->highlighted().size(), 1u);
        // Centred on the extents; four times their height, or four times their width where the
        // window's shape makes that the larger.
        const DocumentView& view = document->view();
        const double aspect = double(view.screenWidth) / view.screenHeight;
        const double height = std::max((frame.maxY - frame.minY) * 4, (frame.maxX - frame.minX) * 4 / aspect);
        EXPECT_NEAR(view.center.x, (frame.minX + frame.maxX) / 2, 1e-9);
        EXPECT_NEAR(view.center.y, (frame.minY + frame.maxY) / 2, 1e-9);
        EXPECT_NEAR(view.height, height, 1e-9);
        Grab(QStringLiteral("row-click-") + QString::fromLatin1(frame.status).toLower());
    }
}

}  // namespace
