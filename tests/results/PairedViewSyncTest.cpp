// One synchronisation step at a time on a shown result, without windows: the documents' views are
// set as the host's windows would set them, and the step copies the current result drawing's view
// to the other one, or leaves everything as it was.
#include "DrawingFixtures.h"
#include "PlugInState.h"

#include "jobs/CompareJob.h"
#include "module/ZoomTracker.h"
#include "results/PairedViewSync.h"
#include "results/ResultPalette.h"
#include "settings/SettingsStore.h"

#include <acdocman.h>
#include <aced.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

using namespace fixtures;

namespace {

DocumentView ViewOf(double x, double y, double height, int screenWidth, int screenHeight)
{
    DocumentView view;
    view.center = AcGePoint2d(x, y);
    view.height = height;
    view.screenWidth = screenWidth;
    view.screenHeight = screenHeight;
    return view;
}

class PairedViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSettingsFilePath(T(dir.File("settings.ini")).c_str());
        std::filesystem::create_directory(dir.File("results"));
        WriteSetting(ACRX_T("TempPath"), T(dir.File("results")).c_str());
        ASSERT_TRUE(RunCompareJob(T(samples + "plan-rev1.dxf").c_str(), T(samples + "plan-rev2.dxf").c_str(), true));
        oldDocument = CurrentResultPair().oldDocument;
        newDocument = CurrentResultPair().newDocument;
        ASSERT_TRUE(IsDocumentOpen(oldDocument) && IsDocumentOpen(newDocument));
        // Both windows 800 by 400 pixels; the user works in the old drawing.
        acDocManager->setView(newDocument, ViewOf(0, 0, 10, 800, 400));
        acDocManager->setView(oldDocument, ViewOf(100, 50, 40, 800, 400));
        acDocManager->setCurDocument(oldDocument);
    }
    static void ExpectView(const AcApDocument* document, double x, double y, double height, double width, const char* what)
    {
        EXPECT_DOUBLE_EQ(document->view().center.x, x) << what;
        EXPECT_DOUBLE_EQ(document->view().center.y, y) << what;
        EXPECT_NEAR(document->view().height, height, 1e-9 * height) << what;
        EXPECT_NEAR(document->view().width(), width, 1e-9 * width) << what;
    }
    static void ExpectRecord(double x, double y, double height, double width, const char* what)
    {
        const ViewRecord& last = LastCopiedView();
        EXPECT_EQ(std::vector<double>({last.centre.x, last.centre.y, last.centre.z, last.height, last.width}),
                  std::vector<double>({x, y, 0, height, width}))
            << what;
    }

    const std::string samples = std::string(DWGDELTA_SOURCE_DIR) + "/samples/";
    ScratchDir dir;
    TemporaryFolderScope temporaryFolder{dir};
    PlugInStateScope plugInState;
    AcApDocument* oldDocument = nullptr;
    AcApDocument* newDocument = nullptr;
};

TEST_F(PairedViews, TheCurrentDrawingsViewGoesToTheOtherWithItsCentreHeightAndWidth)
{
    // Centre (100, 50, 0) and height 40 in a viewport of 800 by 400 pixels: width 80.
    SyncResultViews();
    ExpectView(newDocument, 100, 50, 40, 80, "copied");
    ExpectView(oldDocument, 100, 50, 40, 80, "the drawing worked in keeps its view");
    ExpectRecord(100, 50, 40, 80, "the record holds the copied view");
    EXPECT_EQ(acDocManager->curDocument(), oldDocument) << "copying does not make the target current";

    // The other way round once the user works in the new drawing.
    acDocManager->setView(newDocument, ViewOf(-20, 7.5, 12, 800, 400));
    acDocManager->setCurDocument(newDocument);
    SyncResultViews();
    ExpectView(oldDocument, -20, 7.5, 12, 24, "copied back");
}

TEST_F(PairedViews, AViewWithinTheToleranceOfTheRecordIsNotCopied)
{
    SyncResultViews();
    struct Case {
        double dx, dheight;
        bool copied;
        const char* what;
    } cases[] = {
        {0.4e-8, 0.4e-8, false, "less than 1e-8 in every value (the width moves by twice the height)"},
        {1e-6, 0, true, "the centre moved"},
        {0, 1e-6, true, "the height changed, and with it the width"},
    };
    double x = 100, height = 40;
    for (const Case& c : cases) {
        acDocManager->setView(newDocument, ViewOf(0, 0, 10, 800, 400));
        x += c.dx;
        height += c.dheight;
        acDocManager->setView(oldDocument, ViewOf(x, 50, height, 800, 400));
        SyncResultViews();
        EXPECT_EQ(newDocument->view().center.x != 0, c.copied) << c.what;
    }
}

TEST_F(PairedViews, NothingIsCopiedWhileAnotherDrawingIsCurrentOneIsClosedOrAZoomRuns)
{
    SyncResultViews();
    ExpectRecord(100, 50, 40, 80, "first copy");
    acDocManager->setView(oldDocument, ViewOf(300, 200, 60, 800, 400));
    acDocManager->setView(newDocument, ViewOf(0, 0, 10, 800, 400));

    // A third drawing, current and with a view of its own.
    ASSERT_EQ(acDocManager->appContextOpenDocument(T(samples + "plan-rev1.dxf").c_str()), Acad::eOk);
    AcApDocument* third = acDocManager->curDocument();
    ASSERT_NE(third, oldDocument);
    acDocManager->setView(third, ViewOf(5, 5, 5, 800, 400));
    SyncResultViews();
    ExpectView(newDocument, 0, 0, 10, 20, "a third drawing is current");
    ExpectView(oldDocument, 300, 200, 60, 120, "a third drawing is current");
    ExpectRecord(100, 50, 40, 80, "the record stays as it was");

    // A ZOOM command anywhere: the step waits for its end, cancellation or failure.
    acDocManager->setCurDocument(oldDocument);
    for (void (AcEditor::*end)(const ACHAR*) : {&AcEditor::sendCommandEnded, &AcEditor::sendCommandCancelled,
                                                &AcEditor::sendCommandFailed}) {
        acDocManager->setView(newDocument, ViewOf(0, 0, 10, 800, 400));
        LastCopiedView() = ViewRecord();
        acedEditor->sendCommandWillStart(ACRX_T("ZOOM"));
        SyncResultViews();
        ExpectView(newDocument, 0, 0, 10, 20, "while ZOOM runs");
        (acedEditor->*end)(ACRX_T("ZOOM"));
        SyncResultViews();
        ExpectView(newDocument, 300, 200, 60, 120, "the first step after ZOOM");
    }

    // The user closed the new drawing: nothing to copy to, nor from it.
    acDocManager->setView(oldDocument, ViewOf(1, 2, 3, 800, 400));
    acDocManager->closeDocument(newDocument);
    acDocManager->setCurDocument(oldDocument);
    SyncResultViews();
    ExpectRecord(300, 200, 60, 120, "one drawing closed");
    ExpectView(oldDocument, 1, 2, 3, 6, "one drawing closed");
}

TEST_F(PairedViews, SwitchingDrawingsCopiesOnlyWhenTheProportionsDiffer)
{
    SyncResultViews();
    // Same view, same window: switching to the new drawing copies nothing.
    acDocManager->setCurDocument(newDocument);
    acDocManager->setView(oldDocument, ViewOf(7, 7, 7, 800, 400));  // would show if copied back
    SyncResultViews();
    ExpectView(oldDocument, 7, 7, 7, 14, "nothing copied back");

    // A taller window for the new drawing: its width differs from the record, so its view goes
    // back once; the step after that has nothing to do.
    acDocManager->setView(newDocument, ViewOf(100, 50, 40, 400, 400));
    SyncResultViews();
    ExpectRecord(100, 50, 40, 40, "the new drawing's view");
    ExpectView(oldDocument, 100, 50, 40, 80, "the old window is wider: its view shows at least that");
    acDocManager->setView(oldDocument, ViewOf(7, 7, 7, 800, 400));
    SyncResultViews();
    ExpectView(oldDocument, 7, 7, 7, 14, "once only");
}

TEST_F(PairedViews, AViewportWithoutHeightCopiesNothing)
{
    SyncResultViews();
    acDocManager->setView(oldDocument, ViewOf(300, 200, 60, 800, 0));
    ViewRecord view;
    EXPECT_FALSE(GetCurrentView(view));
    EXPECT_EQ(std::vector<double>({view.centre.x, view.height, view.width}), std::vector<double>({0, 0, 0}));
    SyncResultViews();
    ExpectView(newDocument, 100, 50, 40, 80, "no width to give");
    ExpectRecord(100, 50, 40, 80, "the record stays");

    // Laid out again, the window's view goes over.
    acDocManager->setView(oldDocument, ViewOf(300, 200, 60, 800, 400));
    EXPECT_TRUE(GetCurrentView(view));
    SyncResultViews();
    ExpectView(newDocument, 300, 200, 60, 120, "a usable viewport again");
}

TEST_F(PairedViews, TheFirstStepAfterANewResultCopiesItsView)
{
    SyncResultViews();
    const std::string folder = dir.File("results/compare_plan-rev1_dxf/");
    ShowCompareResult(T(folder + "compare1.dwg").c_str(), T(folder + "compare2.dwg").c_str(), T(folder + "cmp.txt").c_str());
    ExpectRecord(100, 50, 40, 80, "showing a result keeps the record");
    AcApDocument* secondOld = CurrentResultPair().oldDocument;
    AcApDocument* secondNew = CurrentResultPair().newDocument;
    ASSERT_NE(secondOld, oldDocument);
    acDocManager->setView(secondOld, ViewOf(0, 0, 10, 800, 400));
    acDocManager->setView(secondNew, ViewOf(-1, -1, 4, 800, 400));
    acDocManager->setCurDocument(secondNew);
    SyncResultViews();
    ExpectView(secondOld, -1, -1, 4, 8, "the second result's drawings follow each other");
    ExpectView(newDocument, 100, 50, 40, 80, "the first result's are left alone");
}

}  // namespace
