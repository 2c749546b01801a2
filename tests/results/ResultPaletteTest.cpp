#include "DrawingFixtures.h"
#include "PlugInState.h"
#include "RecordingCommandLine.h"

#include "jobs/CompareJob.h"
#include "results/ResultPalette.h"
#include "settings/SettingsStore.h"

#include <acdocman.h>
#include <aced.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace fixtures;

namespace {

// Filled by the message hook and outlives each fixture, so setup has to clear it.
std::vector<std::string> g_messages;

class ResultPalette : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSettingsFilePath(T(dir.File("settings.ini")).c_str());
        std::filesystem::create_directory(dir.File("results"));
        WriteSetting(ACRX_T("TempPath"), T(dir.File("results")).c_str());
        g_messages.clear();
        PaletteHooks().showMessage = [](const TCHAR* text) { g_messages.push_back(U(text)); };
        const std::string samples = std::string(DWGDELTA_SOURCE_DIR) + "/samples/";
        ASSERT_TRUE(RunCompareJob(T(samples + "plan-rev1.dxf").c_str(), T(samples + "plan-rev2.dxf").c_str(), true));
        folder = dir.File("results/compare_plan-rev1_dxf/");
    }
    int RowOf(const std::string& handle) const
    {
        const auto& rows = CurrentResultRows();
        for (size_t i = 0; i < rows.size(); ++i) {
            if (U(rows[i].handle) == handle) return static_cast<int>(i);
        }
        return -1;
    }
    ScratchDir dir;
    TemporaryFolderScope temporaryFolder{dir};
    PlugInStateScope plugInState;
    std::string folder;
};

TEST_F(ResultPalette, ARowZoomsToItsEntityInTheDrawingThatHoldsIt)
{
    ResultPair& pair = CurrentResultPair();
    // Fatal on purpose, since both pointers are dereferenced below.
    ASSERT_TRUE(IsDocumentOpen(pair.oldDocument) && IsDocumentOpen(pair.newDocument));

    // The deleted column (centre 500,200, radius 8) exists only in compare1.
    ASSERT_TRUE(ZoomToResultRows({RowOf("132")}));
    EXPECT_EQ(acDocManager->mdiActiveDocument(), pair.oldDocument);
    EXPECT_DOUBLE_EQ(pair.oldDocument->view().center.x, 500.0);
    EXPECT_DOUBLE_EQ(pair.oldDocument->view().center.y, 200.0);
    // Height 4 x 16; the width 64 fits into it at the window's shape.
    EXPECT_DOUBLE_EQ(pair.oldDocument->view().height, 64.0);
    EXPECT_EQ(pair.oldDocument->highlighted().size(), 1u);

    // An added text lives in compare2; the highlight moves over from compare1.
    ASSERT_TRUE(ZoomToResultRows({RowOf("203")}));
    EXPECT_EQ(acDocManager->mdiActiveDocument(), pair.newDocument);
    EXPECT_TRUE(pair.oldDocument->highlighted().empty());
    EXPECT_EQ(pair.newDocument->highlighted().size(), 1u);
    // Half of the width 0.7 x 10 x 5 = 35 is added to 480, which gives 497.5. The tolerance
    // absorbs floating-point rounding.
    EXPECT_NEAR(pair.newDocument->view().center.x, 480.0 + 0.7 * 10 * 5 / 2, 1e-9);
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(ResultPalette, TheViewOfAnEntityFollowsItsExtents)
{
    // Extents from (10, 20) to (30, 25): centre (20, 22.5), height 20 and width 80.
    AcApDocument* document = CurrentResultPair().oldDocument;
    ASSERT_NE(document, nullptr);
    AcApDocument* other = CurrentResultPair().newDocument;
    // Makes the other drawing current first; otherwise the check that it is restored would prove
    // nothing.
    acDocManager->setCurDocument(other);
    SetDocumentView(document, AcGePoint3d(20, 22.5, 0), 20, 80);
    EXPECT_EQ(acDocManager->curDocument(), other) << "the current document comes back";
    EXPECT_DOUBLE_EQ(document->view().center.x, 20.0);
    EXPECT_DOUBLE_EQ(document->view().center.y, 22.5);
    EXPECT_NEAR(document->view().width(), 80.0, 1e-9);
    // The height may exceed 20: in a window narrower than 4 to 1 it has to grow until the width of
    // 80 fits.
    EXPECT_GE(document->view().height, 20.0);
}

TEST_F(ResultPalette, ARowOfAClosedDrawingEmptiesTheListWithOneMessage)
{
    acDocManager->closeDocument(CurrentResultPair().oldDocument);
    // Two selected rows: an ADD row of the open drawing after a DIFF row of the closed one.
    EXPECT_FALSE(ZoomToResultRows({RowOf("203"), RowOf("100")}));
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], "The result drawing of compare already closed.");
    EXPECT_TRUE(CurrentResultRows().empty());
}

TEST_F(ResultPalette, ExitClosesBothDrawingsAndQueuesTheFolderWhenAutoDeleteIsOn)
{
    ExitResult();
    EXPECT_EQ(acDocManager->documentCount(), 0);
    EXPECT_EQ(CurrentResultPair().oldDocument, nullptr);
    ASSERT_EQ(PendingDeleteQueue().size(), 1u);
    EXPECT_EQ(U(PendingDeleteQueue()[0]), folder);

    // A new result forgets the waiting folder; with AutoDelete 0 nothing is queued.
    ShowCompareResult(T(folder + "compare1.dwg").c_str(), T(folder + "compare2.dwg").c_str(), T(folder + "cmp.txt").c_str());
    EXPECT_TRUE(PendingDeleteQueue().empty());
    EXPECT_EQ(acDocManager->documentCount(), 2);
    WriteSettingInt(ACRX_T("AutoDelete"), 0);
    // Exit must cope with a half-closed pair and still close the remaining drawing.
    acDocManager->closeDocument(CurrentResultPair().newDocument);  // the user closed one already
    ExitResult();
    EXPECT_EQ(acDocManager->documentCount(), 0);
    EXPECT_TRUE(PendingDeleteQueue().empty());
}

// A result whose file holds losses (its drawings were read from DWG files that the host could not
// read whole) says them, a line a drawing, in the summary and to the palette, shown again as often
// as the result is; one without holds none.
TEST_F(ResultPalette, LossesOfTheResultAreSaidWithItsSummary)
{
    EXPECT_TRUE(CurrentResultLosses().empty()) << "the samples are DXF files";
    EXPECT_EQ(ResultLossText(CurrentResultLosses()), TString());
    ExitResult();

    const TString resultFile = T(folder + "cmp.txt");
    ASSERT_TRUE(WriteResultLoss(0, {RESULT_KEY_OLD, 2, _T("ACAD_TABLE")}, resultFile.c_str()));
    ASSERT_TRUE(WriteResultLoss(1, {RESULT_KEY_OLD, 1, _T("WIPEOUT")}, resultFile.c_str()));
    ASSERT_TRUE(WriteResultLoss(2, {RESULT_KEY_NEW, 15, _T("MULTILEADER")}, resultFile.c_str()));
    const std::string said = "Not compared, as they could not be read:\n"
                             "Drawing 1: 2 ACAD_TABLE, 1 WIPEOUT\n"
                             "Drawing 2: 15 MULTILEADER";
    RecordingCommandLine commandLine;
    arx::SetCommandLine(&commandLine);
    for (int time = 0; time < 2; ++time) {
        commandLine.printed.clear();
        ShowCompareResult(T(folder + "compare1.dwg").c_str(), T(folder + "compare2.dwg").c_str(), resultFile.c_str());
        EXPECT_EQ(U(ResultLossText(CurrentResultLosses())), said);
        // After the counts, indented as the rows are, before them.
        const size_t counts = commandLine.printed.find(" added.");
        const size_t losses = commandLine.printed.find("\nNot compared, as they could not be read:\n"
                                                       "  Drawing 1: 2 ACAD_TABLE, 1 WIPEOUT\n"
                                                       "  Drawing 2: 15 MULTILEADER\n");
        EXPECT_NE(counts, std::string::npos) << commandLine.printed;
        EXPECT_NE(losses, std::string::npos) << commandLine.printed;
        EXPECT_LT(counts, losses);
        EXPECT_LT(losses, commandLine.printed.find("  DIFF"));
        EXPECT_EQ(CurrentResultRows().size(), 12u);
        ExitResult();
    }

    // Only one drawing lost something: only its line.
    WriteBytes(folder + "cmp.txt", ReadBytes(folder + "cmp.txt").substr(0, ReadBytes(folder + "cmp.txt").find("[LOSS]")) +
                                       "[LOSS]\n0=NEW_1_ATTRIB\n");
    ShowCompareResult(T(folder + "compare1.dwg").c_str(), T(folder + "compare2.dwg").c_str(), resultFile.c_str());
    EXPECT_EQ(U(ResultLossText(CurrentResultLosses())), "Not compared, as they could not be read:\nDrawing 2: 1 ATTRIB");
    // A row of a drawing the user closed empties the list, and its note goes with the rows.
    acDocManager->closeDocument(CurrentResultPair().oldDocument);
    EXPECT_FALSE(ZoomToResultRows({0}));
    EXPECT_TRUE(CurrentResultRows().empty());
    EXPECT_TRUE(CurrentResultLosses().empty());
    arx::SetCommandLine(nullptr);
}

TEST(ArrangedResultWindows, DivideTheAreaInIntegerHalves)
{
    WindowRect a{}, b{};
    // 601 / 2 is 300 in integers, so both windows are 300 high and the last unit stays uncovered.
    // With the flag true the width is halved instead: 1001 gives two widths of 500.
    ArrangedResultRects(0, 0, 1000, 601, false, a, b);
    EXPECT_EQ(std::vector<int>({a.left, a.top, a.width, a.height}), std::vector<int>({0, 0, 1000, 300}));
    EXPECT_EQ(std::vector<int>({b.left, b.top, b.width, b.height}), std::vector<int>({0, 300, 1000, 300}));
    ArrangedResultRects(0, 0, 1001, 600, true, a, b);
    EXPECT_EQ(std::vector<int>({a.left, a.top, a.width, a.height}), std::vector<int>({0, 0, 500, 600}));
    EXPECT_EQ(std::vector<int>({b.left, b.top, b.width, b.height}), std::vector<int>({500, 0, 500, 600}));
}

}  // namespace
