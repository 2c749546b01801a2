/*
 * Checks how open drawings behave in the host's document manager: each keeps a view of its own,
 * while system variables, view changes and handle look-ups go to whichever is current. The tests
 * write small DXF files to a scratch folder and open them through one helper, which enters the
 * application context that opening requires. They all share the global acDocManager, so what one
 * leaves open or entered would reach the next.
 */
#include "DrawingFixtures.h"

#include <acdocman.h>
#include <aced.h>
#include <adslib.h>

#include <gtest/gtest.h>

#include <memory>
#include <new>

using namespace fixtures;

namespace {

// One line from (0,0) to (100,50) with handle 40, so the centre of its extents is (50,25), the
// view centre expected after opening.
const std::string kTwoLines = R"(
  0 SECTION
  2 ENTITIES
  0 LINE
  5 40
  8 0
 10 0.0
 20 0.0
 30 0.0
 11 100.0
 21 50.0
 31 0.0
  0 ENDSEC
  0 EOF
)";

// A failed open leaves path->second as the caller set it, null, which is how Open reports failure.
void OpenFirst(void* data)
{
    auto* path = static_cast<std::pair<TString, AcApDocument*>*>(data);
    if (acDocManager->appContextOpenDocument(path->first.c_str()) == Acad::eOk) path->second = acDocManager->curDocument();
}

// The request can live on this stack because executeInApplicationContext runs OpenFirst before it
// returns.
AcApDocument* Open(const std::string& file)
{
    std::pair<TString, AcApDocument*> request{T(file), nullptr};
    acDocManager->executeInApplicationContext(&OpenFirst, &request);
    return request.second;
}

class Documents : public ::testing::Test {
protected:
    // Runs before dir is destroyed, so the documents are closed while their files still exist.
    void TearDown() override { acDocManager->closeAll(); }
    ScratchDir dir;
};

TEST_F(Documents, TwoDrawingsSwitchAndKeepTheirOwnViews)
{
    WriteBytes(dir.File("a.dxf"), DxfFromPairs(kTwoLines));
    WriteBytes(dir.File("b.dxf"), DxfFromPairs(kTwoLines));
    AcApDocument* first = Open(dir.File("a.dxf"));
    AcApDocument* second = Open(dir.File("b.dxf"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(acDocManager->curDocument(), second);
    EXPECT_EQ(acDocManager->documentCount(), 2);

    // A new document shows its extents: centre of the line, height to fit.
    resbuf value;
    ASSERT_EQ(acedGetVar(ACRX_T("VIEWCTR"), &value), RTNORM);
    EXPECT_DOUBLE_EQ(value.resval.rpoint[0], 50.0);
    EXPECT_DOUBLE_EQ(value.resval.rpoint[1], 25.0);

    AcDbViewTableRecord view;
    view.setCenterPoint(AcGePoint2d(10, 20));
    view.setHeight(8);
    view.setWidth(8);
    // b.dxf was opened last and is current; without this switch the view would be set on the wrong
    // document.
    ASSERT_EQ(acDocManager->setCurDocument(first), Acad::eOk);
    ASSERT_EQ(acedSetCurrentView(&view, nullptr), Acad::eOk);
    ASSERT_EQ(acedGetVar(ACRX_T("VIEWSIZE"), &value), RTNORM);
    EXPECT_DOUBLE_EQ(value.resval.rreal, 8.0);
    ASSERT_EQ(acedGetVar(ACRX_T("SCREENSIZE"), &value), RTNORM);
    EXPECT_EQ(value.restype, RTPOINT);
    EXPECT_GT(value.resval.rpoint[0], 0.0);

    // A view wider than the window's shape keeps its width: the height grows to hold it.
    view.setHeight(1);
    view.setWidth(32);
    ASSERT_EQ(acedSetCurrentView(&view, nullptr), Acad::eOk);
    const DocumentView& shown = first->view();
    EXPECT_NEAR(shown.width(), 32.0, 1e-9);
    EXPECT_DOUBLE_EQ(first->view().center.x, 10.0);
    // The other document kept its own.
    EXPECT_DOUBLE_EQ(second->view().center.x, 50.0);

    // Back on the second document VIEWCTR reads 50 again, not the 10 set on the first.
    ASSERT_EQ(acDocManager->setCurDocument(second), Acad::eOk);
    ASSERT_EQ(acedGetVar(ACRX_T("VIEWCTR"), &value), RTNORM);
    EXPECT_DOUBLE_EQ(value.resval.rpoint[0], 50.0);
    EXPECT_EQ(acedGetVar(ACRX_T("NOSUCHVAR"), &value), RTERROR);
}

TEST_F(Documents, OpeningNeedsTheApplicationContextAndAReadableFile)
{
    WriteBytes(dir.File("a.dxf"), DxfFromPairs(kTwoLines));
    acDocManager->enterCommand();
    EXPECT_FALSE(acDocManager->isApplicationContext());
    // The file exists and is readable, so only the running command can cause this refusal.
    EXPECT_EQ(acDocManager->appContextOpenDocument(T(dir.File("a.dxf")).c_str()), Acad::eNotApplicable);
    // executeInApplicationContext runs it at once, the command waiting meanwhile.
    EXPECT_NE(Open(dir.File("a.dxf")), nullptr);
    EXPECT_FALSE(acDocManager->isApplicationContext());
    // A function that fails with an exception gives the command back its depth too.
    EXPECT_THROW(acDocManager->executeInApplicationContext([](void*) { throw std::bad_alloc(); }, nullptr), std::bad_alloc);
    EXPECT_FALSE(acDocManager->isApplicationContext());
    acDocManager->leaveCommand();
    EXPECT_EQ(Open(dir.File("missing.dxf")), nullptr);
    // Only the open made through the application context counts; the refused one and the missing
    // file added no document.
    EXPECT_EQ(acDocManager->documentCount(), 1);
}

TEST_F(Documents, HighlightAndHandleLookUpWorkOnTheCurrentDrawing)
{
    WriteBytes(dir.File("a.dxf"), DxfFromPairs(kTwoLines));
    AcApDocument* document = Open(dir.File("a.dxf"));
    ASSERT_NE(document, nullptr);
    ads_name line;
    ASSERT_EQ(acdbHandEnt(ACRX_T("40"), line), RTNORM);
    EXPECT_NE(acdbHandEnt(ACRX_T("41"), line), RTNORM);
    // The failed look-up of 41 was given the same variable, so 40 is looked up again before line
    // is used.
    ASSERT_EQ(acdbHandEnt(ACRX_T("40"), line), RTNORM);
    // Mode 3 highlights the entity and mode 4 takes the highlight off.
    ASSERT_EQ(acedRedraw(line, 3), RTNORM);
    EXPECT_EQ(document->highlighted().size(), 1u);
    ASSERT_EQ(acedRedraw(line, 4), RTNORM);
    EXPECT_TRUE(document->highlighted().empty());

    // Each call returns the flag's previous value: 0 first, as highlighting did not mark the
    // drawing modified, then the 1 just set.
    EXPECT_EQ(acdbSetDbmod(document->database(), 1), 0);
    EXPECT_EQ(acdbSetDbmod(document->database(), 0), 1);

    // The caller owns the new iterator, hence the unique_ptr.
    std::unique_ptr<AcApDocumentIterator> it(acDocManager->newAcApDocumentIterator());
    ASSERT_FALSE(it->done());
    EXPECT_EQ(it->document(), document);
    ASSERT_EQ(acDocManager->closeDocument(document), Acad::eOk);
    EXPECT_EQ(acDocManager->curDocument(), nullptr);
}

}  // namespace
