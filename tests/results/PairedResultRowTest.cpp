// A result whose new drawing was renumbered by another program and paired by geometry: a modified
// row names the old drawing's entity and is shown there, and the new drawing follows by its view,
// never by the row's handle, which names nothing or something else in it. The counterpart the
// result file pairs with the row lies in the view the new drawing is given.
#include "DrawingFixtures.h"
#include "PlugInState.h"
#include "RenumberedHandles.h"

#include "jobs/CompareJob.h"
#include "results/PairedViewSync.h"
#include "results/ResultPalette.h"
#include "settings/SettingsStore.h"

#include <acdocman.h>
#include <aced.h>
#include <dbmain.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

using namespace fixtures;

namespace {

class GeometryPairedResult : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSettingsFilePath(T(dir.File("settings.ini")).c_str());
        std::filesystem::create_directory(dir.File("results"));
        WriteSetting(ACRX_T("TempPath"), T(dir.File("results")).c_str());
        WriteSettingInt(SETTING_MATCH, 1);
        const std::string samples = std::string(DWGDELTA_SOURCE_DIR) + "/samples/";
        const std::string renumbered = dir.File("plan-rev2.dxf");
        WriteBytes(renumbered, RenumberedDxf(ReadBytes(samples + "plan-rev2.dxf")));
        ASSERT_TRUE(RunCompareJob(T(samples + "plan-rev1.dxf").c_str(), T(renumbered).c_str(), true));
        resultFile = T(dir.File("results/compare_plan-rev1_dxf/cmp.txt"));
    }

    // The entity of a handle in a drawing, and its extents; false when there is none or it has none.
    static bool ExtentsOf(AcDbDatabase* database, const TString& handleText, AcDbExtents& extents)
    {
        AcDbObjectId id;
        if (database->getAcDbObjectId(id, false, AcDbHandle(handleText.c_str())) != Acad::eOk) return false;
        AcDbEntity* entity = nullptr;
        if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk) return false;
        const bool bounded = entity->getGeomExtents(extents) == Acad::eOk;
        entity->close();
        return bounded;
    }

    ScratchDir dir;
    TemporaryFolderScope temporaryFolder{dir};
    PlugInStateScope plugInState;
    TString resultFile;
};

TEST_F(GeometryPairedResult, AModifiedRowIsShownInTheOldDrawingAndTheNewOneShowsItsCounterpart)
{
    ResultPair& pair = CurrentResultPair();
    ASSERT_TRUE(IsDocumentOpen(pair.oldDocument) && IsDocumentOpen(pair.newDocument));
    const std::vector<ResultRow> rows = CurrentResultRows();
    int shown = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ResultRow& row = rows[i];
        if (row.status != RESULT_SECTION_DIFF) continue;
        SCOPED_TRACE(U(row.handle));
        const TString counterpart = ReadResultPair(row.handle.c_str(), resultFile.c_str());
        ASSERT_FALSE(counterpart.empty()) << "every modified entity was paired by geometry";
        ASSERT_NE(counterpart, row.handle);
        AcDbExtents oldExtents, newExtents;
        if (!ExtentsOf(pair.oldDocument->database(), row.handle, oldExtents)) continue;
        ASSERT_TRUE(ExtentsOf(pair.newDocument->database(), counterpart, newExtents));
        // The row's own handle names no entity of this type in the renumbered drawing.
        AcDbExtents elsewhere;
        EXPECT_FALSE(ExtentsOf(pair.newDocument->database(), row.handle, elsewhere) &&
                     elsewhere.minPoint() == oldExtents.minPoint() && elsewhere.maxPoint() == oldExtents.maxPoint());

        ASSERT_TRUE(ZoomToResultRows({static_cast<int>(i)}));
        EXPECT_EQ(acDocManager->mdiActiveDocument(), pair.oldDocument);
        ASSERT_EQ(pair.oldDocument->highlighted().size(), 1u);
        EXPECT_EQ(pair.oldDocument->highlighted().begin()->handle(), AcDbHandle(row.handle.c_str()));
        EXPECT_TRUE(pair.newDocument->highlighted().empty());

        // The next tick of the view synchronisation takes the new drawing there.
        acDocManager->setCurDocument(pair.oldDocument);
        SyncResultViews();
        const DocumentView& view = pair.newDocument->view();
        EXPECT_NEAR(view.center.x, pair.oldDocument->view().center.x, 1e-9);
        EXPECT_NEAR(view.center.y, pair.oldDocument->view().center.y, 1e-9);
        const double x = (newExtents.minPoint().x + newExtents.maxPoint().x) / 2;
        const double y = (newExtents.minPoint().y + newExtents.maxPoint().y) / 2;
        EXPECT_LE(std::fabs(x - view.center.x), view.width() / 2) << "the counterpart lies in the new drawing's view";
        EXPECT_LE(std::fabs(y - view.center.y), view.height / 2) << "the counterpart lies in the new drawing's view";
        ++shown;
    }
    EXPECT_GT(shown, 3) << "the revision's modified entities with extents";
}

}  // namespace
