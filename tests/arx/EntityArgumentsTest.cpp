// What the entity constructors and setters are given must reach the drawing: the circle's extrusion
// direction, the text's style and a layer given to sub-entities too.
#include "DrawingFixtures.h"

#include <adslib.h>
#include <dbents.h>
#include <dbsymtb.h>

#include <gtest/gtest.h>

namespace {

using namespace fixtures;

// Creates or changes entities through the API and reads them back as DXF groups, so a lost
// argument shows up as a missing or wrong group. Entities are tracked by handle, not by object id,
// because a handle survives saving and reloading. An entity has to be closed before its groups are
// read. The tests rely on handles in this sample: 1A for a text style, 170 for a polyline and 171
// for a vertex of it.
const std::string kPlan = std::string(DWGDELTA_SOURCE_DIR) + "/samples/plan-rev1.dxf";

AcDbObjectId IdOf(AcDbDatabase& db, uint64_t handle)
{
    AcDbObjectId id;
    // The false forbids creating an id for an unknown handle, so a wrong handle fails here.
    EXPECT_EQ(db.getAcDbObjectId(id, false, AcDbHandle(handle)), Acad::eOk);
    return id;
}

// Appends the entity to model space and gives back its handle.
uint64_t Append(AcDbDatabase& db, AcDbEntity* entity)
{
    AcDbBlockTable* table = nullptr;
    // The checks in this helper are EXPECT because ASSERT returns without a value and cannot be
    // used in a function that returns one.
    EXPECT_EQ(db.getSymbolTable(table, AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecord* space = nullptr;
    EXPECT_EQ(table->getAt(ACRX_T("*Model_Space"), space, AcDb::kForWrite), Acad::eOk);
    table->close();
    AcDbObjectId id;
    EXPECT_EQ(space->appendAcDbEntity(id, entity), Acad::eOk);
    space->close();
    // Appending gave the entity to the database, so it is closed here and not deleted.
    entity->close();
    return id.handle().value();
}

// The entity's first group of the code in its data list, as text; empty when it has none.
std::string GroupOf(AcDbDatabase& db, uint64_t handle, int code)
{
    ads_name name;
    EXPECT_EQ(acdbGetAdsName(name, IdOf(db, handle)), RTNORM);
    resbuf* list = acdbEntGet(name);
    std::string value;
    for (const resbuf* r = list; r; r = r->rbnext) {
        if (r->restype != code) continue;
        if (acdbGroupCodeValueType(code) == RTSTR) value = U(r->resval.rstring);
        // Only the Z of a point is kept, which is enough to tell an extrusion of -1 from the
        // default of 1.
        if (acdbGroupCodeValueType(code) == RT3DPOINT) value = std::to_string(r->resval.rpoint[2]);
        break;
    }
    acutRelRb(list);
    return value;
}

TEST(EntityArguments, ACircleKeepsItsExtrusionDirectionAndTheDefaultIsNotWritten)
{
    ScratchDir dir;
    auto db = LoadDrawing(kPlan);
    ASSERT_TRUE(db);
    const uint64_t mirrored = Append(*db, new AcDbCircle(AcGePoint3d(5, 6, 0), AcGeVector3d(0, 0, -1), 2));
    const uint64_t plain = Append(*db, new AcDbCircle(AcGePoint3d(1, 1, 0), AcGeVector3d(0, 0, 1), 1));
    const std::string copy = dir.File("circles.dxf");
    ASSERT_EQ(db->saveAs(T(copy).c_str()), Acad::eOk);

    auto reloaded = LoadDrawing(copy);
    ASSERT_TRUE(reloaded);
    // Both sides go through std::to_string, so the text compared is "-1.000000".
    EXPECT_EQ(GroupOf(*reloaded, mirrored, 210), std::to_string(-1.0));
    EXPECT_EQ(GroupOf(*reloaded, plain, 210), "");
}

TEST(EntityArguments, ATextTakesItsStyleByName)
{
    auto db = LoadDrawing(kPlan);
    ASSERT_TRUE(db);
    const uint64_t styled = Append(*db, new AcDbText(AcGePoint3d(1, 2, 0), ACRX_T("styled"), IdOf(*db, 0x1A), 2.0));
    // The null style id must leave group 7 out rather than write a made-up name.
    const uint64_t unstyled = Append(*db, new AcDbText(AcGePoint3d(1, 2, 0), ACRX_T("plain"), AcDbObjectId::kNull, 2.0));
    EXPECT_EQ(GroupOf(*db, styled, 7), "Standard");
    EXPECT_EQ(GroupOf(*db, unstyled, 7), "");
}

TEST(EntityArguments, ALayerGivenToSubEntitiesReachesEveryVertex)
{
    auto db = LoadDrawing(kPlan);
    ASSERT_TRUE(db);
    // The order matters: the first pass must leave the vertex on WALLS, and the second then moves
    // it to NOTES. Reversed, the vertex would already be on NOTES when the pass without
    // sub-entities checks it.
    for (bool doSubents : {false, true}) {
        AcDbEntity* polyline = nullptr;
        ASSERT_EQ(acdbOpenAcDbEntity(polyline, IdOf(*db, 0x170), AcDb::kForWrite), Acad::eOk);
        const TString layer = doSubents ? T("NOTES") : T("0");
        EXPECT_EQ(polyline->setLayer(layer.c_str(), doSubents), Acad::eOk);
        polyline->close();
        EXPECT_EQ(GroupOf(*db, 0x170, 8), U(layer));
        EXPECT_EQ(GroupOf(*db, 0x171, 8), doSubents ? "NOTES" : "WALLS") << "doSubents " << doSubents;
    }
}

}  // namespace
