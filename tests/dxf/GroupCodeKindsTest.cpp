// The value kind of every group code, in the reader and in the data lists, against the DXF
// reference's table of value types: each row of that table, code by code.
#include "DxfTestSupport.h"

#include "DrawingFixtures.h"

#include <adslib.h>

namespace {

struct ReferenceRow {
    int first, last;
    const char* reference;  // the value type the reference gives the range
    dxf::ValueKind read;    // how the reader stores it
    int listed;             // what a data list makes of it
};

std::ostream& operator<<(std::ostream& out, const ReferenceRow& row)
{
    return out << row.first << "-" << row.last << " (" << row.reference << ")";
}

using dxf::ValueKind;

// The reference's rows, split where a range holds codes that are read or listed apart: the handle
// (5, 105), a point's x code, which a list gives as the whole point, and its y and z codes, which
// are reals on their own.
const ReferenceRow kRows[] = {
    {0, 4, "string", ValueKind::Text, RTSTR},
    {5, 5, "string (the handle)", ValueKind::Handle, RTSTR},
    {6, 9, "string", ValueKind::Text, RTSTR},
    {10, 18, "3D point", ValueKind::Real, RT3DPOINT},
    {19, 39, "3D point (y and z)", ValueKind::Real, RTREAL},
    {40, 59, "double", ValueKind::Real, RTREAL},
    {60, 79, "16-bit integer", ValueKind::Int16, RTSHORT},
    {90, 99, "32-bit integer", ValueKind::Int32, RTLONG},
    {100, 100, "string", ValueKind::Text, RTSTR},
    {102, 102, "string", ValueKind::Text, RTSTR},
    {105, 105, "hex handle", ValueKind::Handle, RTSTR},
    {110, 112, "double (UCS points)", ValueKind::Real, RT3DPOINT},
    {113, 139, "double", ValueKind::Real, RTREAL},
    {140, 149, "double scalar", ValueKind::Real, RTREAL},
    {160, 169, "64-bit integer", ValueKind::Int64, RTINT64},
    {170, 179, "16-bit integer", ValueKind::Int16, RTSHORT},
    {210, 213, "double (vectors)", ValueKind::Real, RT3DPOINT},
    {214, 239, "double", ValueKind::Real, RTREAL},
    {270, 279, "16-bit integer", ValueKind::Int16, RTSHORT},
    {280, 289, "16-bit integer", ValueKind::Int16, RTSHORT},
    {290, 299, "boolean", ValueKind::Bool, RTSHORT},
    {300, 309, "text", ValueKind::Text, RTSTR},
    {310, 319, "binary chunk", ValueKind::Binary, RTRESBUF},
    {320, 329, "hex handle", ValueKind::Handle, RTENAME},
    {330, 369, "hex object id", ValueKind::Handle, RTENAME},
    {370, 379, "16-bit integer", ValueKind::Int16, RTSHORT},
    {380, 389, "16-bit integer", ValueKind::Int16, RTSHORT},
    {390, 399, "hex handle", ValueKind::Handle, RTENAME},
    {400, 409, "16-bit integer", ValueKind::Int16, RTSHORT},
    {410, 419, "string", ValueKind::Text, RTSTR},
    {420, 429, "32-bit integer", ValueKind::Int32, RTLONG},
    {430, 439, "string", ValueKind::Text, RTSTR},
    {440, 449, "32-bit integer", ValueKind::Int32, RTLONG},
    {450, 459, "long", ValueKind::Int32, RTLONG},
    {460, 469, "double", ValueKind::Real, RTREAL},
    {470, 479, "string", ValueKind::Text, RTSTR},
    {480, 481, "hex handle", ValueKind::Handle, RTENAME},
    {999, 999, "comment", ValueKind::Text, RTSTR},
    {1000, 1003, "string", ValueKind::Text, RTSTR},
    {1004, 1004, "binary chunk", ValueKind::Binary, RTRESBUF},
    {1005, 1005, "hex handle", ValueKind::Handle, RTSTR},
    {1006, 1009, "string", ValueKind::Text, RTSTR},
    {1010, 1013, "3D point", ValueKind::Real, RT3DPOINT},
    {1014, 1059, "double", ValueKind::Real, RTREAL},
    {1060, 1070, "16-bit integer", ValueKind::Int16, RTSHORT},
    {1071, 1071, "32-bit integer", ValueKind::Int32, RTLONG},
};

class GroupCodeKinds : public testing::TestWithParam<ReferenceRow> {};

TEST_P(GroupCodeKinds, EveryCodeOfTheRowIsReadAndListedAsTheReferenceSays)
{
    const ReferenceRow& row = GetParam();
    for (int code = row.first; code <= row.last; ++code) {
        EXPECT_EQ(dxf::KindOfGroupCode(code), row.read) << "read, group " << code;
        EXPECT_EQ(acdbGroupCodeValueType(code), row.listed) << "listed, group " << code;
    }
}

INSTANTIATE_TEST_SUITE_P(Reference, GroupCodeKinds, testing::ValuesIn(kRows));

// A leader's vectors (211 horizontal direction, 212 block offset, 213 annotation offset) are points
// in its list, each with its value, as its normal (210) is.
TEST(LeaderVectors, AreListedAsPointsWithTheirValues)
{
    fixtures::ScratchFolder dir;
    auto db = fixtures::LoadPairs(dir, "leader.dxf", R"(
  0 SECTION
  2 ENTITIES
  0 LEADER
  5 40
100 AcDbEntity
  8 0
100 AcDbLeader
  3 Standard
 76 2
 10 0.0
 20 0.0
 30 0.0
 10 5.0
 20 5.0
 30 0.0
210 0.0
220 0.0
230 1.0
211 0.6
221 0.8
231 0.0
212 1.5
222 2.5
232 3.5
213 -1.0
223 -2.0
233 -3.0
  0 ENDSEC
  0 EOF
)");
    ASSERT_TRUE(db);
    AcDbObjectId id;
    ASSERT_EQ(db->getAcDbObjectId(id, false, AcDbHandle(0x40)), Acad::eOk);
    ads_name name;
    ASSERT_EQ(acdbGetAdsName(name, id), RTNORM);
    resbuf* list = acdbEntGet(name);
    ASSERT_NE(list, nullptr);
    struct Expected {
        int code;
        double x, y, z;
    } const expected[] = {{210, 0, 0, 1}, {211, 0.6, 0.8, 0}, {212, 1.5, 2.5, 3.5}, {213, -1, -2, -3}};
    for (const Expected& e : expected) {
        const resbuf* item = list;
        while (item && item->restype != e.code) item = item->rbnext;
        ASSERT_NE(item, nullptr) << e.code;
        EXPECT_DOUBLE_EQ(item->resval.rpoint[0], e.x) << e.code;
        EXPECT_DOUBLE_EQ(item->resval.rpoint[1], e.y) << e.code;
        EXPECT_DOUBLE_EQ(item->resval.rpoint[2], e.z) << e.code;
    }
    // The y and z codes were taken into their points.
    for (const resbuf* item = list; item; item = item->rbnext) {
        EXPECT_FALSE(item->restype >= 220 && item->restype <= 233) << item->restype;
    }
    acutRelRb(list);
}

}  // namespace
