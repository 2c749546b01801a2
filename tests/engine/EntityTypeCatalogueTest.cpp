#include "engine/EntityTypeCatalogue.h"

#include "DrawingFixtures.h"

#include <dbdim.h>
#include <dbents.h>
#include <dbsymtb.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace fixtures;

namespace {

struct ExpectedRow {
    int32_t code;
    const char* name;
};

// The catalogue as result files and the entity types dialog know it, in table order.
const ExpectedRow kExpectedRows[] = {
    {0, "3DFACE"},     {1, "3DSOLID"},   {2, "ACADPROXY"}, {3, "ARC"},        {4, "ATTDEF"},
    {5, "ATTRIB"},     {6, "BODY"},      {7, "CIRCLE"},    {8, "DIMENSION"},  {9, "ELLIPSE"},
    {10, "HATCH"},     {11, "IMAGE"},    {12, "INSERT"},   {13, "LEADER"},    {14, "LINE"},
    {15, "LWPOLYLINE"}, {16, "MLINE"},   {17, "MTEXT"},    {18, "OLEFRAME"},  {19, "OLE2FRAME"},
    {20, "POINT"},     {21, "POLYLINE"}, {22, "RAY"},      {23, "REGION"},    {24, "SEQEND"},
    {25, "SHAPE"},     {26, "SOLID"},    {27, "SPLINE"},   {28, "TEXT"},      {29, "TOLERANCE"},
    {31, "VERTEX"},    {32, "XLINE"},    {33, "UNKOWN"},
};

std::string NameText(const TCHAR* name)
{
    return name ? U(TString(name)) : std::string("<null>");
}

// 0 to 29, 31 and 32: every selectable code.
EnabledTypeSet EverySelectableCode()
{
    EnabledTypeSet codes;
    for (int32_t code = 0; code <= 32; ++code) {
        if (code != kTypeTrace) codes.insert(code);
    }
    return codes;
}

EntityTypeRow* MutableRowOf(int32_t code)
{
    for (int i = 0; i < kEntityTypeRowCount; ++i) {
        if (EntityTypeTable()[i].typeCode == code) return &EntityTypeTable()[i];
    }
    return nullptr;
}

void DisableEverySelectableRow()
{
    for (int i = 0; i < SelectableTypeCount(); ++i) EntityTypeTable()[i].enabled = 0;
}

// ---- The table ----------------------------------------------------------------------------------

TEST(EntityTypeCatalogue, TableHoldsTheRowsInOrderWithEveryFlagOn)
{
    ASSERT_EQ(std::size(kExpectedRows), static_cast<size_t>(kEntityTypeRowCount));
    const EntityTypeRow* table = EntityTypeTable();
    ASSERT_NE(table, nullptr);
    for (int i = 0; i < kEntityTypeRowCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table[i].typeCode, kExpectedRows[i].code);
        EXPECT_EQ(NameText(table[i].name), kExpectedRows[i].name);
        EXPECT_NE(table[i].enabled, 0);
    }
    // The one row past the selectable ones is the catch-all, and no row carries the trace code.
    EXPECT_EQ(SelectableTypeCount(), 32);
    EXPECT_EQ(table[SelectableTypeCount()].typeCode, kTypeUnknown);
    for (int i = 0; i < kEntityTypeRowCount; ++i) EXPECT_NE(table[i].typeCode, kTypeTrace) << i;
}

TEST(EntityTypeCatalogue, RowsAreFoundByCodeAndCodesWithoutARowFindNone)
{
    for (int i = 0; i < kEntityTypeRowCount; ++i) {
        const EntityTypeRow& row = EntityTypeTable()[i];
        EXPECT_EQ(EntityTypeRowByCode(row.typeCode), &row) << row.typeCode;
    }
    for (int32_t code : {static_cast<int32_t>(kTypeTrace), -1, 34, std::numeric_limits<int32_t>::min(),
                         std::numeric_limits<int32_t>::max()}) {
        EXPECT_EQ(EntityTypeRowByCode(code), nullptr) << code;
    }
}

TEST(EntityTypeCatalogue, EveryCodeHasItsNameAndCodesWithoutARowTheCatchAllName)
{
    for (const ExpectedRow& row : kExpectedRows) EXPECT_EQ(NameText(EntityTypeName(row.code)), row.name) << row.code;
    // Never a null text, even for a code no entity of a comparison can carry.
    for (int32_t code : {static_cast<int32_t>(kTypeTrace), -1, 34}) {
        EXPECT_EQ(NameText(EntityTypeName(code)), "UNKOWN") << code;
    }
}

// ---- Enabled flags and the enabled-type set -----------------------------------------------------

// Every test here changes flags; the table goes back to how a fresh load leaves it.
class EntityTypeFlags : public ::testing::Test {
protected:
    void TearDown() override { ResetEntityTypeTable(); }
};

TEST_F(EntityTypeFlags, EveryFlagOnGivesTheSelectableCodesAndNeverTraceOrUnknown)
{
    EnabledTypeSet codes = BuildEnabledTypeSet();
    EXPECT_EQ(codes, EverySelectableCode());
    EXPECT_EQ(codes.size(), 32u);
    EXPECT_EQ(codes.count(kTypeTrace), 0u);
    EXPECT_EQ(codes.count(kTypeUnknown), 0u);
}

TEST_F(EntityTypeFlags, OnlyXlineEnabledGivesOnlyItsCode)
{
    DisableEverySelectableRow();
    EntityTypeRow* xline = MutableRowOf(kTypeXline);
    ASSERT_NE(xline, nullptr);
    xline->enabled = 1;
    EXPECT_EQ(BuildEnabledTypeSet(), (EnabledTypeSet{kTypeXline}));
    // The catch-all row's flag is still on and still brings nothing in.
    ASSERT_NE(MutableRowOf(kTypeUnknown), nullptr);
    EXPECT_NE(MutableRowOf(kTypeUnknown)->enabled, 0);
}

TEST_F(EntityTypeFlags, EachDisabledRowLeavesOutItsOwnCodeAlone)
{
    for (int i = 0; i < SelectableTypeCount(); ++i) {
        EntityTypeRow& row = EntityTypeTable()[i];
        row.enabled = 0;
        EnabledTypeSet expected = EverySelectableCode();
        expected.erase(row.typeCode);
        EXPECT_EQ(BuildEnabledTypeSet(), expected) << "row " << i << ", code " << row.typeCode;
        row.enabled = 1;
    }
}

TEST_F(EntityTypeFlags, AnyNonZeroFlagCountsAsOn)
{
    DisableEverySelectableRow();
    EXPECT_TRUE(BuildEnabledTypeSet().empty());
    ASSERT_NE(MutableRowOf(kTypeArc), nullptr);
    ASSERT_NE(MutableRowOf(kTypeVertex), nullptr);
    MutableRowOf(kTypeArc)->enabled = 2;
    MutableRowOf(kTypeVertex)->enabled = -1;
    EXPECT_EQ(BuildEnabledTypeSet(), (EnabledTypeSet{kTypeArc, kTypeVertex}));
}

TEST_F(EntityTypeFlags, ResetTurnsEveryFlagOnAgain)
{
    for (int i = 0; i < kEntityTypeRowCount; ++i) EntityTypeTable()[i].enabled = 0;
    ResetEntityTypeTable();
    for (int i = 0; i < kEntityTypeRowCount; ++i) EXPECT_NE(EntityTypeTable()[i].enabled, 0) << i;
    EXPECT_EQ(BuildEnabledTypeSet(), EverySelectableCode());
}

// ---- Classification ---------------------------------------------------------------------------

struct CloseEntity {
    void operator()(AcDbEntity* entity) const { entity->close(); }
};
using OpenedEntity = std::unique_ptr<AcDbEntity, CloseEntity>;

OpenedEntity OpenForRead(AcDbDatabase& db, uint64_t handle)
{
    AcDbObjectId id;
    if (db.getAcDbObjectId(id, false, AcDbHandle(handle)) != Acad::eOk) {
        ADD_FAILURE() << "no object with handle " << std::hex << handle;
        return nullptr;
    }
    AcDbEntity* entity = nullptr;
    Acad::ErrorStatus status = acdbOpenAcDbEntity(entity, id, AcDb::kForRead);
    if (status != Acad::eOk) {
        ADD_FAILURE() << "cannot open " << std::hex << handle << ": status " << std::dec << status;
        return nullptr;
    }
    return OpenedEntity(entity);
}

struct ClassificationCase {
    uint64_t handle;
    const char* what;          // the DXF type and flags, for the messages
    AcRxClass* (*loadedAs)();  // the class the database gives it; null: a class of its own
    int32_t expected;
};

// The release-2000 drawing: one case per DXF type and per POLYLINE, VERTEX, INSERT and
// DIMENSION kind.
const ClassificationCase kR2000Cases[] = {
    {0x40, "LINE", &AcDbLine::desc, kTypeLine},
    {0x41, "LWPOLYLINE", &AcDbPolyline::desc, kTypeLwPolyline},
    {0x42, "POLYLINE 70=0", &AcDb2dPolyline::desc, kTypePolyline},
    {0x43, "VERTEX 70=0", &AcDb2dVertex::desc, kTypeVertex},
    {0x45, "SEQEND of a 2D polyline", &AcDbSequenceEnd::desc, kTypeSeqEnd},
    {0x46, "POLYLINE 70=4 (spline-fit 2D)", &AcDb2dPolyline::desc, kTypePolyline},
    {0x47, "VERTEX 70=16 (frame control point)", &AcDb2dVertex::desc, kTypeVertex},
    {0x49, "VERTEX 70=8 (spline-fit vertex)", &AcDb2dVertex::desc, kTypeVertex},
    {0x4B, "POLYLINE 70=8", &AcDb3dPolyline::desc, kTypePolyline},
    {0x4C, "VERTEX 70=32", &AcDb3dPolylineVertex::desc, kTypeVertex},
    // Mesh polylines are neither 2D nor 3D polylines in the host's tree, and no row lists their
    // classes: they fall through every test. Their vertices still derive from AcDbVertex.
    {0x4F, "POLYLINE 70=16 (polygon mesh)", &AcDbPolygonMesh::desc, kTypeUnknown},
    {0x50, "VERTEX 70=64", &AcDbPolygonMeshVertex::desc, kTypeVertex},
    {0x54, "SEQEND of a polygon mesh", &AcDbSequenceEnd::desc, kTypeSeqEnd},
    {0x55, "POLYLINE 70=64 (polyface mesh)", &AcDbPolyFaceMesh::desc, kTypeUnknown},
    {0x56, "VERTEX 70=192", &AcDbPolyFaceMeshVertex::desc, kTypeVertex},
    {0x59, "VERTEX 70=128 (face record)", &AcDbFaceRecord::desc, kTypeVertex},
    {0x5B, "INSERT", &AcDbBlockReference::desc, kTypeInsert},
    {0x5C, "INSERT 70=2 (columns)", &AcDbMInsertBlock::desc, kTypeInsert},
    {0x5D, "INSERT 71=3 (rows)", &AcDbMInsertBlock::desc, kTypeInsert},
    {0x5E, "INSERT 66=1", &AcDbBlockReference::desc, kTypeInsert},
    // Attributes and attribute definitions are texts in the tree; they are tested before AcDbText.
    {0x5F, "ATTRIB", &AcDbAttribute::desc, kTypeAttrib},
    {0x60, "SEQEND of an insert", &AcDbSequenceEnd::desc, kTypeSeqEnd},
    {0x33, "ATTDEF in block MARK", &AcDbAttributeDefinition::desc, kTypeAttDef},
    {0x32, "LINE in block MARK", &AcDbLine::desc, kTypeLine},
    // A table is a block reference in the tree.
    {0x61, "ACAD_TABLE", &AcDbTable::desc, kTypeInsert},
    // The block's own begin and end entities have no row.
    {0x31, "BLOCK", &AcDbBlockBegin::desc, kTypeUnknown},
    {0x34, "ENDBLK", &AcDbBlockEnd::desc, kTypeUnknown},
    {0x62, "MTEXT", &AcDbMText::desc, kTypeMText},
    {0x63, "TEXT", &AcDbText::desc, kTypeText},
    {0x64, "SPLINE", &AcDbSpline::desc, kTypeSpline},
    {0x65, "CIRCLE", &AcDbCircle::desc, kTypeCircle},
    {0x66, "DIMENSION 70=32 (rotated)", &AcDbRotatedDimension::desc, kTypeDimension},
    {0x67, "DIMENSION 70=33 (aligned)", &AcDbAlignedDimension::desc, kTypeDimension},
    {0x68, "DIMENSION 70=34 (two-line angular)", &AcDb2LineAngularDimension::desc, kTypeDimension},
    {0x69, "DIMENSION 70=35 (diametric)", &AcDbDiametricDimension::desc, kTypeDimension},
    {0x6A, "DIMENSION 70=36 (radial)", &AcDbRadialDimension::desc, kTypeDimension},
    {0x6B, "DIMENSION 70=37 (three-point angular)", &AcDb3PointAngularDimension::desc, kTypeDimension},
    {0x6C, "DIMENSION 70=38 (ordinate)", &AcDbOrdinateDimension::desc, kTypeDimension},
    {0x6D, "DIMENSION 70=102 (ordinate, X type)", &AcDbOrdinateDimension::desc, kTypeDimension},
    {0x6E, "DIMENSION 70=161 (aligned, text moved)", &AcDbAlignedDimension::desc, kTypeDimension},
    {0x6F, "ARC_DIMENSION", &AcDbArcDimension::desc, kTypeDimension},
    {0x70, "LARGE_RADIAL_DIMENSION", &AcDbRadialDimensionLarge::desc, kTypeDimension},
    // An ARC carries an AcDbCircle subclass marker, but its class does not derive from AcDbCircle.
    {0x71, "ARC", &AcDbArc::desc, kTypeArc},
    {0x72, "ELLIPSE", &AcDbEllipse::desc, kTypeEllipse},
    {0x73, "3DFACE", &AcDbFace::desc, kType3dFace},
    {0x74, "3DSOLID", &AcDb3dSolid::desc, kType3dSolid},
    {0x75, "ACAD_PROXY_ENTITY", &AcDbProxyEntity::desc, kTypeAcadProxy},
    {0x76, "BODY", &AcDbBody::desc, kTypeBody},
    {0x77, "HATCH", &AcDbHatch::desc, kTypeHatch},
    {0x78, "IMAGE", &AcDbRasterImage::desc, kTypeImage},
    // A wipeout is a raster image in the tree.
    {0x79, "WIPEOUT", &AcDbWipeout::desc, kTypeImage},
    {0x7A, "LEADER", &AcDbLeader::desc, kTypeLeader},
    {0x7B, "MLINE", &AcDbMline::desc, kTypeMline},
    {0x7C, "OLEFRAME", &AcDbOleFrame::desc, kTypeOleFrame},
    // AcDbOle2Frame derives from AcDbOleFrame, which is tested first: an OLE2FRAME is "OLEFRAME".
    {0x7D, "OLE2FRAME", &AcDbOle2Frame::desc, kTypeOleFrame},
    {0x7E, "POINT", &AcDbPoint::desc, kTypePoint},
    {0x7F, "RAY", &AcDbRay::desc, kTypeRay},
    {0x80, "REGION", &AcDbRegion::desc, kTypeRegion},
    {0x81, "SHAPE", &AcDbShape::desc, kTypeShape},
    // A SOLID's subclass marker is AcDbTrace; its class is AcDbSolid all the same.
    {0x82, "SOLID", &AcDbSolid::desc, kTypeSolid},
    {0x83, "TOLERANCE", &AcDbFcf::desc, kTypeTolerance},
    {0x84, "TRACE", &AcDbTrace::desc, kTypeTrace},
    {0x85, "XLINE", &AcDbXline::desc, kTypeXline},
    {0x86, "MESH", nullptr, kTypeUnknown},
    {0x87, "LIGHT", nullptr, kTypeUnknown},
    {0x88, "ACME_WIDGET", nullptr, kTypeUnknown},
    {0x89, "MULTILEADER", &AcDbMLeader::desc, kTypeUnknown},
    {0x8A, "VIEWPORT", &AcDbViewport::desc, kTypeUnknown},
};

// The R12 drawing has no subclass markers: classes, and so codes, come from types and flags.
const ClassificationCase kR12Cases[] = {
    {0x40, "LINE", &AcDbLine::desc, kTypeLine},
    {0x41, "POLYLINE 70=8", &AcDb3dPolyline::desc, kTypePolyline},
    {0x42, "VERTEX 70=32", &AcDb3dPolylineVertex::desc, kTypeVertex},
    {0x44, "SEQEND of a 3D polyline", &AcDbSequenceEnd::desc, kTypeSeqEnd},
    {0x45, "POLYLINE 70=64 (polyface mesh)", &AcDbPolyFaceMesh::desc, kTypeUnknown},
    {0x46, "VERTEX 70=192", &AcDbPolyFaceMeshVertex::desc, kTypeVertex},
    {0x49, "VERTEX 70=128 (face record)", &AcDbFaceRecord::desc, kTypeVertex},
    {0x4B, "POLYLINE 70=16 (polygon mesh)", &AcDbPolygonMesh::desc, kTypeUnknown},
    {0x4C, "VERTEX 70=64", &AcDbPolygonMeshVertex::desc, kTypeVertex},
    {0x51, "INSERT 66=1", &AcDbBlockReference::desc, kTypeInsert},
    {0x52, "ATTRIB", &AcDbAttribute::desc, kTypeAttrib},
    {0x53, "SEQEND of an insert", &AcDbSequenceEnd::desc, kTypeSeqEnd},
    {0x21, "ATTDEF in block MARK", &AcDbAttributeDefinition::desc, kTypeAttDef},
    {0x54, "DIMENSION 70=1 (aligned)", &AcDbAlignedDimension::desc, kTypeDimension},
    {0x55, "DIMENSION 70=70 (ordinate, X type)", &AcDbOrdinateDimension::desc, kTypeDimension},
    {0x56, "TEXT", &AcDbText::desc, kTypeText},
    {0x57, "SOLID", &AcDbSolid::desc, kTypeSolid},
    {0x58, "TRACE", &AcDbTrace::desc, kTypeTrace},
};

// tests/fixtures/catalogue-r2000.dxf and catalogue-r12.dxf: one entity of every type and kind the
// cases name, at the handles they name.
class CatalogueDrawings : public ::testing::Test {
protected:
    void SetUp() override
    {
        r2000 = LoadFixture(dir, "catalogue-r2000.dxf");
        r12 = LoadFixture(dir, "catalogue-r12.dxf");
        ASSERT_TRUE(r2000);
        ASSERT_TRUE(r12);
    }
    void TearDown() override { ResetEntityTypeTable(); }

    // Checks every case; returns the codes the classifier gave.
    static std::set<int32_t> Classify(AcDbDatabase& db, const ClassificationCase* begin, const ClassificationCase* end)
    {
        std::set<int32_t> given;
        for (const ClassificationCase* c = begin; c != end; ++c) {
            SCOPED_TRACE(testing::Message() << c->what << " (handle " << std::hex << c->handle << ")");
            OpenedEntity entity = OpenForRead(db, c->handle);
            if (!entity) continue;
            if (c->loadedAs) {
                EXPECT_EQ(entity->isA(), c->loadedAs()) << "loaded as " << entity->isA()->nameUtf8();
            } else {
                // Not a modelled class: one of its own, straight under AcDbEntity.
                EXPECT_EQ(entity->isA()->myParent(), AcDbEntity::desc()) << entity->isA()->nameUtf8();
            }
            int32_t code = ClassifyEntity(entity.get());
            EXPECT_EQ(code, c->expected);
            given.insert(code);
        }
        return given;
    }

    ScratchDir dir;
    std::unique_ptr<AcDbDatabase> r2000;
    std::unique_ptr<AcDbDatabase> r12;
};

TEST_F(CatalogueDrawings, EveryTypeOfTheRelease2000DrawingGetsTheCodeOfItsClass)
{
    std::set<int32_t> given = Classify(*r2000, std::begin(kR2000Cases), std::end(kR2000Cases));
    // The drawing reaches every code but OLE2FRAME's: no class is an AcDbOle2Frame without also
    // being an AcDbOleFrame, so code 19 is out of reach by the order of the tests.
    std::set<int32_t> reachable;
    for (int32_t code = 0; code <= kTypeUnknown; ++code) {
        if (code != kTypeOle2Frame) reachable.insert(code);
    }
    EXPECT_EQ(given, reachable);
}

TEST_F(CatalogueDrawings, R12EntitiesWithoutSubclassMarkersClassifyAlike)
{
    Classify(*r12, std::begin(kR12Cases), std::end(kR12Cases));
}

TEST_F(CatalogueDrawings, AMissingEntityIsUnknown)
{
    EXPECT_EQ(ClassifyEntity(nullptr), kTypeUnknown);
}

// What the comparison pass keeps of model space: the entities whose code is in the set.
TEST_F(CatalogueDrawings, TheEnabledSetSelectsModelSpaceEntitiesByTheirCode)
{
    auto selected = [this]() {
        EnabledTypeSet enabled = BuildEnabledTypeSet();
        std::set<uint64_t> handles;
        for (uint64_t handle : ModelSpaceHandles(*r2000)) {
            OpenedEntity entity = OpenForRead(*r2000, handle);
            if (entity && enabled.count(ClassifyEntity(entity.get()))) handles.insert(handle);
        }
        return handles;
    };
    std::vector<uint64_t> modelSpace = ModelSpaceHandles(*r2000);
    ASSERT_FALSE(modelSpace.empty());

    // Every flag on: all but the trace, the two mesh polylines and the types without a row.
    std::set<uint64_t> expected(modelSpace.begin(), modelSpace.end());
    for (uint64_t left : {0x4F, 0x55, 0x84, 0x86, 0x87, 0x88, 0x89}) EXPECT_EQ(expected.erase(left), 1u) << left;
    EXPECT_EQ(selected(), expected);

    // Only XLINE: the construction line alone, under the name "XLINE".
    DisableEverySelectableRow();
    ASSERT_NE(MutableRowOf(kTypeXline), nullptr);
    MutableRowOf(kTypeXline)->enabled = 1;
    EXPECT_EQ(selected(), (std::set<uint64_t>{0x85}));
    OpenedEntity xline = OpenForRead(*r2000, 0x85);
    ASSERT_TRUE(xline);
    EXPECT_EQ(NameText(EntityTypeName(ClassifyEntity(xline.get()))), "XLINE");
}

// An entity of another application's class, made in memory: only its run-time class counts.
class ApplicationEntity : public AcDbEntity {
public:
    explicit ApplicationEntity(AcRxClass* ownClass) : AcDbEntity(ownClass) {}
};

TEST(ClassifyEntity, ApplicationClassesTakeTheCodeOfTheFirstListedClassTheyDeriveFrom)
{
    AcRxClass tag("AcmeTag", AcDbAttribute::desc());
    AcRxClass revisionTag("AcmeRevisionTag", &tag);
    AcRxClass field("AcmeField", AcDbAttributeDefinition::desc());
    AcRxClass label("AcmeLabel", AcDbText::desc());
    AcRxClass callout("AcmeCallout", AcDbMText::desc());
    AcRxClass linkedSheet("AcmeLinkedSheet", AcDbOle2Frame::desc());
    AcRxClass wall("AcmeWall", AcDbPolyline::desc());
    AcRxClass pipe("AcmePipe", AcDb3dPolyline::desc());
    AcRxClass door("AcmeDoorArray", AcDbMInsertBlock::desc());
    AcRxClass stripe("AcmeStripe", AcDbTrace::desc());
    AcRxClass node("AcmeNode", AcDbPolygonMeshVertex::desc());
    AcRxClass curve("AcmeCurve", AcDbCurve::desc());
    AcRxClass picture("AcmePicture", AcDbImage::desc());
    AcRxClass frame("AcmeFrame", AcDbFrame::desc());
    struct Case {
        AcRxClass* ownClass;
        int32_t expected;
    } cases[] = {
        {&tag, kTypeAttrib},       {&revisionTag, kTypeAttrib}, {&field, kTypeAttDef},
        {&label, kTypeText},       {&callout, kTypeMText},      {&linkedSheet, kTypeOleFrame},
        {&wall, kTypeLwPolyline},  {&pipe, kTypePolyline},      {&door, kTypeInsert},
        {&stripe, kTypeTrace},     {&node, kTypeVertex},
        // Unlisted bases of listed classes give nothing: not every curve, image or frame has a row.
        {&curve, kTypeUnknown},    {&picture, kTypeUnknown},    {&frame, kTypeUnknown},
    };
    for (const Case& c : cases) {
        ApplicationEntity entity(c.ownClass);
        ASSERT_EQ(entity.isA(), c.ownClass);
        EXPECT_EQ(ClassifyEntity(&entity), c.expected) << c.ownClass->nameUtf8();
    }
}

}  // namespace
