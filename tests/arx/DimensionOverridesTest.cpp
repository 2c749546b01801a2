// A dimension's colour overrides are pairs of its ACAD extended data's DSTYLE list, variable then
// value: a value that happens to equal a colour variable's number is no such variable.
#include "DrawingFixtures.h"

#include <adslib.h>
#include <dbdim.h>
#include <dbents.h>

#include <gtest/gtest.h>

#include <vector>

using namespace fixtures;

namespace {

TEST(DimensionOverrides, AreReadAndWrittenAsPairsOfVariableAndValue)
{
    ScratchDir dir;
    // DIMTFILL (69) of 176 and DIMTFILLCLR-like 278 of 177 come before the one colour override.
    const std::string pairs =
        "  0 SECTION\n  2 ENTITIES\n  0 DIMENSION\n  5 40\n  8 0\n  2 *D1\n 10 0.0\n 20 0.0\n 30 0.0\n 70 0\n"
        "1001 ACAD\n1000 DSTYLE\n1002 {\n1070 69\n1070 176\n1070 278\n1070 177\n1070 178\n1070 5\n1002 }\n"
        "  0 ENDSEC\n  0 EOF\n";
    auto db = LoadPairs(dir, "dimension.dxf", pairs);
    ASSERT_TRUE(db);
    AcDbObjectId id;
    ASSERT_EQ(db->getAcDbObjectId(id, false, AcDbHandle(0x40)), Acad::eOk);
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForWrite), Acad::eOk);
    AcDbDimension* dimension = AcDbDimension::cast(entity);
    ASSERT_NE(dimension, nullptr);
    // Not overridden: by block, the style's default.
    EXPECT_EQ(dimension->dimclrd().colorIndex(), AcDb::kColorByBlock);
    EXPECT_EQ(dimension->dimclre().colorIndex(), AcDb::kColorByBlock);
    EXPECT_EQ(dimension->dimclrt().colorIndex(), 5);

    AcCmColor green;
    green.setColorIndex(3);
    ASSERT_EQ(dimension->setDimclrd(green), Acad::eOk);
    ASSERT_EQ(dimension->setDimclre(green), Acad::eOk);
    EXPECT_EQ(dimension->dimclrd().colorIndex(), 3);
    EXPECT_EQ(dimension->dimclre().colorIndex(), 3);
    EXPECT_EQ(dimension->dimclrt().colorIndex(), 5);
    dimension->close();

    // The other variables keep their values.
    ads_name name;
    ASSERT_EQ(acdbGetAdsName(name, id), RTNORM);
    resbuf* applications = acutBuildList(RTSTR, ACRX_T("ACAD"), 0);
    resbuf* list = acdbEntGetX(name, applications);
    acutRelRb(applications);
    std::vector<int> values;
    bool inList = false;
    for (const resbuf* item = list; item; item = item->rbnext) {
        if (item->restype == 1002) inList = !inList;
        else if (inList && item->restype == 1070) values.push_back(item->resval.rint);
    }
    acutRelRb(list);
    EXPECT_EQ(values, (std::vector<int>{69, 176, 278, 177, 178, 5, 176, 3, 177, 3}));
}

}  // namespace
