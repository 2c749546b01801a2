// The table of every entity class's data list and the one walk that shapes a file's tags by it.
//
// A class's list is a run of sections, one per subclass marker (100 AcDbEntity, 100 AcDbLine ...),
// each a row of rules in the host's order. A rule says what the host's list does with its group:
// always holds it (with its documented default where the file has none), holds it only when it is
// not at its default, or holds it as the file has it. A section may hold a run: the repeated groups
// of vertices, boundaries, knots or cells, kept in the file's order. The order and defaults come
// from the DXF reference's group tables and the entity lists its programming guide prints; where
// the reference is silent, the order is the one the host's own files are written in.
//
// The walk assigns each of the file's groups to a rule of its section (a marker names the section;
// files without markers, as R12 writes them, find a group's section by its code), to the section's
// run, or, when the table does not know it, keeps it right after the group it followed in the file:
// nothing is dropped that the host would hold. The walk's result, a row of operations, depends on
// the file's codes and markers only, but for the few operations that read a value; each thread
// remembers the rows it made, so that the entities of one layout (most lines, most texts of a
// drawing) are shaped without walking again.
#include "EntityListShapes.h"

#include "DatabaseImpl.h"
#include "ListKinds.h"
#include "dxf/TagQueries.h"

#include <adslib.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace arx {
namespace {

constexpr double kPi = 3.14159265358979323846;

// ---- The table ----------------------------------------------------------------------------------

enum class Presence : uint8_t {
    kAlways,         // the host's list always holds it: its default fills in where the file has none
    kUnlessDefault,  // held only when not at its default (62 and 6 by layer, 370, 48, 60 ...)
    kKept,           // held as the file has it, where it has it
};

enum class RuleKind : uint8_t {
    kGroup,       // one group
    kRun,         // where the section's run stands
    kTextChunks,  // a text cut into 250-character chunks: groups 3, then the last in group 1
};

// Defaults that are not a constant.
enum class Fill : uint8_t {
    kValue,             // the rule's value or text
    kStandardStyle,     // the text style STANDARD, named as its record names it
    kMlineStyle,        // the name of the multiline style the entity's 340 names
    kDirectionOfAngle,  // the direction (cos, sin, 0) of the section's angle 50
    kAngleOfDirection,  // the angle of the section's direction 11
    kConstantWidth,     // the polyline's constant width 43
    kLockedPosition,    // an attribute's locked position, which R2004 keeps as extended data
};

struct Rule {
    int16_t code = 0;
    Presence presence = Presence::kKept;
    RuleKind kind = RuleKind::kGroup;
    Fill fill = Fill::kValue;
    int16_t alias = 0;  // another code writers give the group under
    double value[3] = {0, 0, 0};
    const char* text = nullptr;
    bool twoDefaults = false;  // value[1] is a default too (a count of 0 or 1 means one)
};

constexpr Rule A(int code, double x = 0, double y = 0, double z = 0)
{
    Rule r;
    r.code = static_cast<int16_t>(code);
    r.presence = Presence::kAlways;
    r.value[0] = x;
    r.value[1] = y;
    r.value[2] = z;
    return r;
}
constexpr Rule At(int code, const char* text)
{
    Rule r = A(code);
    r.text = text;
    return r;
}
constexpr Rule Af(int code, Fill fill, const char* text = nullptr)
{
    Rule r = A(code);
    r.fill = fill;
    r.text = text;
    return r;
}
constexpr Rule U(int code, double x = 0, double y = 0, double z = 0)
{
    Rule r = A(code, x, y, z);
    r.presence = Presence::kUnlessDefault;
    return r;
}
constexpr Rule Ut(int code, const char* text)
{
    Rule r = U(code);
    r.text = text;
    return r;
}
// A count where 0 and 1 both mean one.
constexpr Rule Ucount(int code)
{
    Rule r = U(code, 1, 0);
    r.twoDefaults = true;
    return r;
}
constexpr Rule K(int code, int alias = 0)
{
    Rule r;
    r.code = static_cast<int16_t>(code);
    r.alias = static_cast<int16_t>(alias);
    return r;
}
constexpr Rule Run()
{
    Rule r;
    r.kind = RuleKind::kRun;
    return r;
}
constexpr Rule TextChunks()
{
    Rule r = At(1, "");
    r.kind = RuleKind::kTextChunks;
    return r;
}

enum class RunKind : uint8_t {
    kNone,
    kCodes,    // groups of the run's codes, anywhere in the section
    kRecords,  // records of the run's codes, each begun by the first code, given in the record's order
    kRest,     // every group from the first one that no rule before the run takes, to the section's end
};

struct Section {
    const char* marker = nullptr;
    std::span<const Rule> rules = {};
    RunKind run = RunKind::kNone;
    std::span<const int16_t> runCodes = {};
    std::span<const Rule> record = {};  // kRecords: a record's groups, in order
    bool optional = false;              // given only where the file holds something of it
    const char* alias = nullptr;        // another marker writers give it under
};

struct Shape {
    const char* className;
    std::span<const Section> sections;
};

// The common part of every entity, after its type, handle, brackets and owner.
constexpr int16_t kProxyGraphicsCodes[] = {310};
constexpr Rule kEntityRules[] = {
    A(67, 0),      Ut(410, "Model"), At(8, "0"),  Ut(6, "ByLayer"), K(347), K(348),  U(62, 256),
    K(420),        K(430),           K(440),      K(390),          U(48, 1), U(60, 0), U(370, -1),
    K(160, 92),    Run(),            K(284),
};
constexpr Section kEntitySection{.marker = "AcDbEntity",
                                 .rules = kEntityRules,
                                 .run = RunKind::kCodes,
                                 .runCodes = kProxyGraphicsCodes};

constexpr Rule kLineRules[] = {U(39, 0), A(10), A(11), A(210, 0, 0, 1)};
constexpr Section kLine[] = {{.marker = "AcDbLine", .rules = kLineRules}};

constexpr Rule kPointRules[] = {A(10), U(39, 0), A(210, 0, 0, 1), A(50, 0)};
constexpr Section kPoint[] = {{.marker = "AcDbPoint", .rules = kPointRules}};

constexpr Rule kCircleRules[] = {U(39, 0), A(10), A(40, 0), A(210, 0, 0, 1)};
constexpr Rule kArcRules[] = {A(50, 0), A(51, 0)};
constexpr Section kCircle[] = {{.marker = "AcDbCircle", .rules = kCircleRules}};
constexpr Section kArc[] = {{.marker = "AcDbCircle", .rules = kCircleRules}, {.marker = "AcDbArc", .rules = kArcRules}};

constexpr Rule kEllipseRules[] = {A(10), A(11), A(210, 0, 0, 1), A(40, 1), A(41, 0), A(42, 2 * kPi)};
constexpr Section kEllipse[] = {{.marker = "AcDbEllipse", .rules = kEllipseRules}};

// Knots, weights, control points and fit points follow the header in the file's order: a converter
// that gives fit points where the other gives knots differs, as it should.
constexpr Rule kSplineRules[] = {U(210, 0, 0, 1), A(70, 0), A(71, 3), A(72, 0), A(73, 0), A(74, 0),
                                 K(42),           K(43),    K(44),    K(12),    K(13),    Run()};
constexpr Section kSpline[] = {{.marker = "AcDbSpline", .rules = kSplineRules, .run = RunKind::kRest}};

constexpr Rule kRayRules[] = {A(10), A(11)};
constexpr Section kRay[] = {{.marker = "AcDbRay", .rules = kRayRules}};
constexpr Section kXline[] = {{.marker = "AcDbXline", .rules = kRayRules}};

constexpr int16_t kLeaderVertexCodes[] = {10};
constexpr Rule kLeaderRules[] = {K(3),  A(71, 1), A(72, 0), K(73),  K(74),           K(75),
                                 K(40), K(41),    K(76),    Run(),  K(77),           K(340),
                                 A(210, 0, 0, 1), A(211, 1, 0, 0), A(212, 0, 0, 0), A(213, 0, 0, 0)};
constexpr Section kLeader[] = {
    {.marker = "AcDbLeader", .rules = kLeaderRules, .run = RunKind::kCodes, .runCodes = kLeaderVertexCodes}};

constexpr int16_t kPolylineVertexCodes[] = {10, 40, 41, 42, 91};
constexpr Rule kPolylineVertex[] = {K(10), Af(40, Fill::kConstantWidth), Af(41, Fill::kConstantWidth), A(42, 0),
                                    U(91, 0)};
constexpr Rule kLwPolylineRules[] = {K(90), A(70, 0), A(43, 0), A(38, 0), A(39, 0), Run(), A(210, 0, 0, 1)};
constexpr Section kLwPolyline[] = {{.marker = "AcDbPolyline",
                                    .rules = kLwPolylineRules,
                                    .run = RunKind::kRecords,
                                    .runCodes = kPolylineVertexCodes,
                                    .record = kPolylineVertex}};

// The 2D polyline's list as the host's entity lists print it: normal before the mesh counts.
constexpr Rule k2dPolylineRules[] = {A(66, 1), A(10), U(39, 0), A(70, 0), A(40, 0), A(41, 0), A(210, 0, 0, 1),
                                     A(71, 0), A(72, 0), A(73, 0), A(74, 0), A(75, 0)};
constexpr Rule k3dPolylineRules[] = {A(66, 1), A(10),    U(39, 0), A(70, 8), U(40, 0), U(41, 0), A(210, 0, 0, 1),
                                     U(71, 0), U(72, 0), U(73, 0), U(74, 0), U(75, 0)};
constexpr Rule kMeshRules[] = {A(66, 1), A(10),    U(39, 0), A(70, 0), U(40, 0), U(41, 0), A(210, 0, 0, 1),
                               K(71),    K(72),    U(73, 0), U(74, 0), U(75, 0)};
constexpr Section k2dPolyline[] = {{.marker = "AcDb2dPolyline", .rules = k2dPolylineRules}};
constexpr Section k3dPolyline[] = {{.marker = "AcDb3dPolyline", .rules = k3dPolylineRules}};
constexpr Section kPolygonMesh[] = {{.marker = "AcDbPolygonMesh", .rules = kMeshRules}};
constexpr Section kPolyFaceMesh[] = {{.marker = "AcDbPolyFaceMesh", .rules = kMeshRules}};

constexpr Rule k2dVertexRules[] = {A(10), A(40, 0), A(41, 0), A(42, 0), U(91, 0), A(70, 0), A(50, 0)};
constexpr Rule kOtherVertexRules[] = {A(10), U(40, 0), U(41, 0), U(42, 0), U(91, 0), K(70), U(50, 0),
                                      K(71), K(72),    K(73),    K(74)};
constexpr Section k2dVertex[] = {{.marker = "AcDbVertex"}, {.marker = "AcDb2dVertex", .rules = k2dVertexRules}};
constexpr Section k3dVertex[] = {{.marker = "AcDbVertex"},
                                 {.marker = "AcDb3dPolylineVertex", .rules = kOtherVertexRules}};
constexpr Section kMeshVertex[] = {{.marker = "AcDbVertex"},
                                   {.marker = "AcDbPolygonMeshVertex", .rules = kOtherVertexRules}};
constexpr Section kFaceVertex[] = {{.marker = "AcDbVertex"},
                                   {.marker = "AcDbPolyFaceMeshVertex", .rules = kOtherVertexRules}};
// A face record is written without the vertex marker by the host; other writers give it one.
constexpr Section kFaceRecord[] = {{.marker = "AcDbVertex", .optional = true},
                                   {.marker = "AcDbFaceRecord", .rules = kOtherVertexRules}};

// Texts: the single-line text's groups as the host's entity lists print them, its vertical
// alignment in a second AcDbText part.
constexpr Rule kTextRules[] = {U(39, 0), A(10), K(40), At(1, ""),   A(50, 0), A(41, 1),
                               A(51, 0), Af(7, Fill::kStandardStyle), A(71, 0), A(72, 0), A(11), A(210, 0, 0, 1)};
constexpr Rule kTextAlignmentRules[] = {A(73, 0)};
constexpr Section kText[] = {{.marker = "AcDbText", .rules = kTextRules},
                             {.marker = "AcDbText", .rules = kTextAlignmentRules}};

// An attribute (definition): its version, its tag (and prompt), flags, field length, vertical
// alignment and locked position; a multiline one's text follows as an embedded object. The
// record of the duplicate-cloning flag some writers give it holds nothing else when at its default.
constexpr Rule kAttributeDefinitionRules[] = {A(280, 0), At(3, ""), At(2, ""), A(70, 0), A(73, 0),
                                              A(74, 0),  Af(280, Fill::kLockedPosition), Run()};
constexpr Rule kAttributeRules[] = {A(280, 0), At(2, ""), A(70, 0), A(73, 0), A(74, 0),
                                    Af(280, Fill::kLockedPosition), Run()};
constexpr Rule kAttributeRecordRules[] = {U(280, 0), Run()};
constexpr Section kAttributeDefinition[] = {
    {.marker = "AcDbText", .rules = kTextRules},
    {.marker = "AcDbAttributeDefinition", .rules = kAttributeDefinitionRules, .run = RunKind::kRest},
    {.marker = "AcDbXrecord", .rules = kAttributeRecordRules, .run = RunKind::kRest, .optional = true}};
constexpr Section kAttribute[] = {
    {.marker = "AcDbText", .rules = kTextRules},
    {.marker = "AcDbAttribute", .rules = kAttributeRules, .run = RunKind::kRest},
    {.marker = "AcDbXrecord", .rules = kAttributeRecordRules, .run = RunKind::kRest, .optional = true}};

constexpr Rule kInsertRules[] = {U(66, 0), K(2),      A(10),     A(41, 1),  A(42, 1),  A(43, 1),
                                 A(50, 0), Ucount(70), Ucount(71), U(44, 0), U(45, 0), A(210, 0, 0, 1)};
constexpr Rule kMInsertRules[] = {U(66, 0), K(2),  A(10),    A(41, 1), A(42, 1), A(43, 1),
                                  A(50, 0), K(70), K(71),    U(44, 0), U(45, 0), A(210, 0, 0, 1)};
constexpr Rule kTableRules[] = {Run()};
constexpr Section kInsert[] = {{.marker = "AcDbBlockReference", .rules = kInsertRules, .alias = "AcDbMInsertBlock"}};
constexpr Section kMInsert[] = {{.marker = "AcDbBlockReference", .rules = kMInsertRules, .alias = "AcDbMInsertBlock"}};
constexpr Section kTable[] = {{.marker = "AcDbBlockReference", .rules = kInsertRules},
                              {.marker = "AcDbTable", .rules = kTableRules, .run = RunKind::kRest}};

// The multiline text: its text in 250-character chunks, and its direction and angle each from the
// other where a file gives only one.
constexpr Rule kMTextRules[] = {A(10),   K(40),    A(41, 0),  A(46, 0), K(71), K(72),
                                TextChunks(), Af(7, Fill::kStandardStyle), A(210, 0, 0, 1),
                                Af(11, Fill::kDirectionOfAngle), K(42), K(43),
                                Af(50, Fill::kAngleOfDirection), A(73, 1), A(44, 1), Run()};
constexpr Section kMText[] = {{.marker = "AcDbMText", .rules = kMTextRules, .run = RunKind::kRest}};

constexpr Rule kToleranceRules[] = {K(3), A(10), At(1, ""), A(210, 0, 0, 1), A(11, 1, 0, 0)};
constexpr Section kTolerance[] = {{.marker = "AcDbFcf", .rules = kToleranceRules}};

constexpr Rule kShapeRules[] = {U(39, 0), A(10), K(40), K(2), A(50, 0), A(41, 1), A(51, 0), A(210, 0, 0, 1)};
constexpr Section kShape[] = {{.marker = "AcDbShape", .rules = kShapeRules}};

// Solids and traces: an elevation (38) at 0 says no more than its absence.
constexpr Rule kTraceRules[] = {A(10), A(11), K(12), K(13), U(39, 0), U(38, 0), A(210, 0, 0, 1)};
constexpr Section kTrace[] = {{.marker = "AcDbTrace", .rules = kTraceRules}};

constexpr Rule kFaceRules[] = {A(10), A(11), K(12), K(13), A(70, 0)};
constexpr Section kFace[] = {{.marker = "AcDbFace", .rules = kFaceRules}};

constexpr Rule kHatchRules[] = {A(10), A(210, 0, 0, 1), K(2), A(70, 0), A(71, 0), K(91), Run()};
constexpr Section kHatch[] = {{.marker = "AcDbHatch", .rules = kHatchRules, .run = RunKind::kRest}};

// An image's clip vertices (14) follow their count; writers put its clip mode (290) before or after.
constexpr int16_t kClipVertexCodes[] = {14};
constexpr Rule kImageRules[] = {A(90, 0), A(10), A(11), A(12), A(13), K(340), K(70), A(280, 0), A(281, 50),
                                A(282, 50), A(283, 0), A(290, 0), K(360), A(71, 1), K(91), Run()};
constexpr Section kImage[] = {
    {.marker = "AcDbRasterImage", .rules = kImageRules, .run = RunKind::kCodes, .runCodes = kClipVertexCodes}};
constexpr Section kWipeout[] = {
    {.marker = "AcDbWipeout", .rules = kImageRules, .run = RunKind::kCodes, .runCodes = kClipVertexCodes}};

constexpr Rule kMlineRules[] = {Af(2, Fill::kMlineStyle), K(340), A(40, 1),        A(70, 0), A(71, 0),
                                K(72),                    K(73),  A(10),           A(210, 0, 0, 1), Run()};
constexpr Section kMline[] = {{.marker = "AcDbMline", .rules = kMlineRules, .run = RunKind::kRest}};

constexpr Rule kBlockRules[] = {K(2), A(70, 0), A(10), K(3), At(1, ""), K(4)};
constexpr Section kBlockBegin[] = {{.marker = "AcDbBlockBegin", .rules = kBlockRules}};
constexpr Section kBlockEnd[] = {{.marker = "AcDbBlockEnd"}};

// Data kept whole as the file has it: solids' modeler data, proxies, frames, viewports, leaders of
// several lines. Their contents are what a converter may really have lost.
constexpr Rule kWholeRules[] = {Run()};
constexpr Section kRegion[] = {{.marker = "AcDbModelerGeometry", .rules = kWholeRules, .run = RunKind::kRest}};
constexpr Section k3dSolid[] = {{.marker = "AcDbModelerGeometry", .rules = kWholeRules, .run = RunKind::kRest},
                                {.marker = "AcDb3dSolid", .rules = kWholeRules, .run = RunKind::kRest, .optional = true}};
constexpr Section kProxy[] = {{.marker = "AcDbProxyEntity", .rules = kWholeRules, .run = RunKind::kRest}};
constexpr Section kOleFrame[] = {{.marker = "AcDbOleFrame", .rules = kWholeRules, .run = RunKind::kRest}};
constexpr Section kOle2Frame[] = {{.marker = "AcDbOle2Frame", .rules = kWholeRules, .run = RunKind::kRest}};
constexpr Section kViewport[] = {{.marker = "AcDbViewport", .rules = kWholeRules, .run = RunKind::kRest}};
constexpr Section kMLeader[] = {{.marker = "AcDbMLeader", .rules = kWholeRules, .run = RunKind::kRest}};

// Dimensions: the common part, then the kind's own.
constexpr Rule kDimensionRules[] = {A(280, 0), K(2),     A(10),    A(11),    U(12),     A(70, 0),
                                    At(1, ""), K(71),    U(72, 1), U(41, 1), K(42),     A(73, 0),
                                    A(74, 0),  A(75, 0), U(53, 0), U(51, 0), A(210, 0, 0, 1), K(3)};
constexpr Rule kAlignedRules[] = {U(12), A(13), A(14), U(50, 0), U(52, 0)};
constexpr Rule kRadialRules[] = {A(15), A(40, 0)};
constexpr Rule kTwoLineAngularRules[] = {A(13), A(14), A(15), A(16)};
constexpr Rule kThreePointAngularRules[] = {A(13), A(14), A(15)};
constexpr Rule kOrdinateRules[] = {A(13), A(14)};
constexpr Section kAligned[] = {{.marker = "AcDbDimension", .rules = kDimensionRules},
                                {.marker = "AcDbAlignedDimension", .rules = kAlignedRules}};
constexpr Section kRotated[] = {{.marker = "AcDbDimension", .rules = kDimensionRules},
                                {.marker = "AcDbAlignedDimension", .rules = kAlignedRules},
                                {.marker = "AcDbRotatedDimension"}};
constexpr Section kRadial[] = {{.marker = "AcDbDimension", .rules = kDimensionRules},
                               {.marker = "AcDbRadialDimension", .rules = kRadialRules}};
constexpr Section kDiametric[] = {{.marker = "AcDbDimension", .rules = kDimensionRules},
                                  {.marker = "AcDbDiametricDimension", .rules = kRadialRules}};
constexpr Section kTwoLineAngular[] = {{.marker = "AcDbDimension", .rules = kDimensionRules},
                                       {.marker = "AcDb2LineAngularDimension", .rules = kTwoLineAngularRules}};
constexpr Section kThreePointAngular[] = {{.marker = "AcDbDimension", .rules = kDimensionRules},
                                          {.marker = "AcDb3PointAngularDimension", .rules = kThreePointAngularRules}};
constexpr Section kOrdinate[] = {{.marker = "AcDbDimension", .rules = kDimensionRules},
                                 {.marker = "AcDbOrdinateDimension", .rules = kOrdinateRules}};
constexpr Section kArcDimension[] = {{.marker = "AcDbDimension", .rules = kDimensionRules},
                                     {.marker = "AcDbArcDimension", .rules = kWholeRules, .run = RunKind::kRest}};
constexpr Section kLargeRadial[] = {{.marker = "AcDbDimension", .rules = kDimensionRules},
                                    {.marker = "AcDbRadialDimensionLarge", .rules = kWholeRules, .run = RunKind::kRest}};

// Classes the tree models, by name. A class outside the table (MESH, LIGHT, other applications'
// types) has the common part only: everything after it is kept whole, as the file has it.
constexpr Shape kShapes[] = {
    {"AcDbLine", kLine},
    {"AcDbPoint", kPoint},
    {"AcDbCircle", kCircle},
    {"AcDbArc", kArc},
    {"AcDbEllipse", kEllipse},
    {"AcDbSpline", kSpline},
    {"AcDbRay", kRay},
    {"AcDbXline", kXline},
    {"AcDbLeader", kLeader},
    {"AcDbPolyline", kLwPolyline},
    {"AcDb2dPolyline", k2dPolyline},
    {"AcDb3dPolyline", k3dPolyline},
    {"AcDbPolygonMesh", kPolygonMesh},
    {"AcDbPolyFaceMesh", kPolyFaceMesh},
    {"AcDb2dVertex", k2dVertex},
    {"AcDb3dPolylineVertex", k3dVertex},
    {"AcDbPolygonMeshVertex", kMeshVertex},
    {"AcDbPolyFaceMeshVertex", kFaceVertex},
    {"AcDbFaceRecord", kFaceRecord},
    {"AcDbSequenceEnd", {}},
    {"AcDbText", kText},
    {"AcDbAttribute", kAttribute},
    {"AcDbAttributeDefinition", kAttributeDefinition},
    {"AcDbBlockReference", kInsert},
    {"AcDbMInsertBlock", kMInsert},
    {"AcDbTable", kTable},
    {"AcDbMText", kMText},
    {"AcDbFcf", kTolerance},
    {"AcDbShape", kShape},
    {"AcDbSolid", kTrace},
    {"AcDbTrace", kTrace},
    {"AcDbFace", kFace},
    {"AcDbHatch", kHatch},
    {"AcDbRasterImage", kImage},
    {"AcDbWipeout", kWipeout},
    {"AcDbMline", kMline},
    {"AcDbBlockBegin", kBlockBegin},
    {"AcDbBlockEnd", kBlockEnd},
    {"AcDbRegion", kRegion},
    {"AcDbBody", kRegion},
    {"AcDb3dSolid", k3dSolid},
    {"AcDbProxyEntity", kProxy},
    {"AcDbOleFrame", kOleFrame},
    {"AcDbOle2Frame", kOle2Frame},
    {"AcDbViewport", kViewport},
    {"AcDbMLeader", kMLeader},
    {"AcDbAlignedDimension", kAligned},
    {"AcDbRotatedDimension", kRotated},
    {"AcDbRadialDimension", kRadial},
    {"AcDbDiametricDimension", kDiametric},
    {"AcDb2LineAngularDimension", kTwoLineAngular},
    {"AcDb3PointAngularDimension", kThreePointAngular},
    {"AcDbOrdinateDimension", kOrdinate},
    {"AcDbArcDimension", kArcDimension},
    {"AcDbRadialDimensionLarge", kLargeRadial},
};

// ---- The table as lookups, made once -----------------------------------------------------------

constexpr int kCodeCount = 1072;  // codes 0 to 1071 have rules; others are never a rule's

// What the walk asks of a rule, worked out once.
struct RuleFacts {
    int kind = RTNONE;            // the value kind of its code
    const char* table = nullptr;  // the symbol table whose records the group names
    ListStep fallback;            // its default as a step, where the default is a constant
    bool constant = false;
};

struct SectionIndex {
    const Section* section = nullptr;
    std::array<int8_t, kCodeCount> firstRule;  // the first rule of each code (or alias); -1 none
    std::bitset<kCodeCount> runCode;
    int8_t runSlot = -1;
    uint32_t firstSlot = 0;  // of the shape's rule slots
    std::vector<RuleFacts> facts;  // per rule
};

const char* TableNamedBy(int code, const char* marker, bool common);

struct ShapeIndex {
    std::vector<SectionIndex> sections;  // the common part first
    uint32_t slotCount = 0;
};

SectionIndex IndexOf(const Section& section, uint32_t firstSlot)
{
    SectionIndex index;
    index.section = &section;
    index.firstSlot = firstSlot;
    index.firstRule.fill(-1);
    for (size_t r = section.rules.size(); r-- > 0;) {
        const Rule& rule = section.rules[r];
        if (rule.kind == RuleKind::kRun) {
            index.runSlot = static_cast<int8_t>(r);
            continue;
        }
        index.firstRule[rule.code] = static_cast<int8_t>(r);
        if (rule.alias) index.firstRule[rule.alias] = static_cast<int8_t>(r);
        if (rule.kind == RuleKind::kTextChunks) index.firstRule[3] = static_cast<int8_t>(r);
    }
    for (int16_t code : section.runCodes) index.runCode.set(code);
    for (const Rule& rule : section.rules) {
        RuleFacts facts;
        facts.kind = ListKindOf(rule.code);
        facts.table = TableNamedBy(rule.code, section.marker, &section == &kEntitySection);
        ListStep& step = facts.fallback;
        step.code = rule.code;
        for (int k = 0; k < 3; ++k) step.value[k] = rule.value[k];
        facts.constant = rule.kind == RuleKind::kGroup && rule.fill == Fill::kValue;
        switch (facts.kind) {
        case RT3DPOINT: step.kind = ListStep::kPoint; break;
        case RTREAL: step.kind = ListStep::kReal; break;
        case RTSHORT:
        case RTLONG:
        case RTINT64: step.kind = ListStep::kInteger; break;
        case RTSTR:
            step.kind = ListStep::kStaticText;
            step.text = rule.text ? rule.text : "";
            step.size = static_cast<uint32_t>(std::strlen(step.text));
            break;
        default: facts.constant = false; break;
        }
        index.facts.push_back(facts);
    }
    return index;
}

ShapeIndex IndexOf(std::span<const Section> sections)
{
    ShapeIndex shape;
    shape.sections.push_back(IndexOf(kEntitySection, 0));
    shape.slotCount = static_cast<uint32_t>(kEntitySection.rules.size());
    for (const Section& section : sections) {
        shape.sections.push_back(IndexOf(section, shape.slotCount));
        shape.slotCount += static_cast<uint32_t>(section.rules.size());
    }
    return shape;
}

struct Catalogue {
    std::unordered_map<std::string_view, ShapeIndex> byClass;
    ShapeIndex common;  // classes outside the table
};

// Built once under the language's guard, then only read: lists are made side by side.
const Catalogue& TheCatalogue()
{
    static const Catalogue catalogue = [] {
        Catalogue built;
        for (const Shape& shape : kShapes) built.byClass.emplace(shape.className, IndexOf(shape.sections));
        built.common = IndexOf(std::span<const Section>());
        return built;
    }();
    return catalogue;
}

const ShapeIndex& FindShape(const AcRxClass* objectClass)
{
    const Catalogue& catalogue = TheCatalogue();
    if (objectClass) {
        auto found = catalogue.byClass.find(objectClass->nameUtf8());
        if (found != catalogue.byClass.end()) return found->second;
    }
    return catalogue.common;
}


// ---- Values of the file's groups ---------------------------------------------------------------

struct Group {
    int16_t code = 0;
    uint8_t count = 1;  // tags: a point's x, y and z
    uint32_t tag = 0;
};

// A point's x code, which the list gives with its y and z.
inline bool IsPointCode(int code)
{
    return (code >= 10 && code <= 18) || (code >= 110 && code <= 112) || (code >= 210 && code <= 213) ||
           (code >= 1010 && code <= 1013);
}

bool PlainAscii(std::string_view bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\\' || c == '^' || c < 0x20) return false;
    }
    return true;
}

// A name as the drawing holds it, decoded only where it is not plain ASCII (into `scratch`).
std::string_view NameText(const dxf::Drawing& d, const dxf::Tag& tag, std::string& scratch)
{
    const std::string_view bytes = d.Bytes(tag);
    if (PlainAscii(bytes)) return bytes;
    scratch = dxf::TextValue(d, tag);
    return scratch;
}

std::string NameText(const dxf::Drawing& d, const dxf::Tag& tag)
{
    std::string scratch;
    return std::string(NameText(d, tag, scratch));
}

void PointOf(const dxf::Drawing& d, std::span<const dxf::Tag> tags, const Group& g, double point[3])
{
    point[0] = point[1] = point[2] = 0;
    for (uint32_t k = 0; k < g.count; ++k) point[k] = dxf::RealValue(d, tags[g.tag + k]);
}

// A value this close to its default is at it: the comparison takes reals this close as equal, so a
// file that writes a thickness of 1e-9 and one that writes none give the same list.
constexpr double kDefaultTolerance = 1e-8;

// Whether a group holds the rule's default.
bool AtDefault(const dxf::Drawing& d, std::span<const dxf::Tag> tags, const Group& g, const Rule& rule)
{
    const dxf::Tag& tag = tags[g.tag];
    switch (ListKindOf(rule.code)) {
    case RT3DPOINT: {
        double point[3];
        PointOf(d, tags, g, point);
        for (int k = 0; k < 3; ++k) {
            if (!(std::fabs(point[k] - rule.value[k]) <= kDefaultTolerance)) return false;
        }
        return true;
    }
    case RTREAL: return std::fabs(dxf::RealValue(d, tag) - rule.value[0]) <= kDefaultTolerance;
    case RTSHORT:
    case RTLONG:
    case RTINT64: {
        bool ok = false;
        const double value = static_cast<double>(dxf::IntValue(d, tag, &ok));
        return ok && (value == rule.value[0] || (rule.twoDefaults && value == rule.value[1]));
    }
    case RTSTR: return rule.text && EqualsNoCase(NameText(d, tag), rule.text);
    default: return false;
    }
}

// ---- Table records by name ---------------------------------------------------------------------

// The record of a symbol table that a name names (case-blind), remembered per thread: an entity's
// layer is looked up for every list. A remembered record is checked against its name again on
// every use, so a renamed record is never given for its old name.
class RecordNames {
public:
    // The name of the record that `name` names, as the record holds it; null when the table has
    // no record of that name. The text stays until the thread's next plan.
    const std::string* Lookup(const DatabaseImpl& db, const char* table, std::string_view name)
    {
        for (size_t k = 0; k < m_entries.size(); ++k) {
            Entry& e = m_entries[(m_last + k) % m_entries.size()];
            if (e.db != &db || e.serial != db.serial || e.table != table || e.name != name) continue;
            if (e.record == kNone) {
                if (e.recordCount == db.records.size()) return nullptr;
                break;
            }
            // The record's name as it was when it was looked up: its tag unchanged.
            if (e.record < db.records.size()) {
                auto tags = db.TagsOf(e.record);
                if (e.nameAt < tags.size() && SameTag(tags[e.nameAt], e.nameTag)) {
                    m_last = (m_last + k) % m_entries.size();
                    return &e.own;
                }
            }
            break;
        }
        Entry& e = m_entries[m_next];
        m_last = m_next;
        m_next = (m_next + 1) % m_entries.size();
        e.db = &db;
        e.serial = db.serial;
        e.table = table;
        e.name.assign(name);
        e.recordCount = db.records.size();
        e.record = Find(db, table, name, e);
        return e.record == kNone ? nullptr : &e.own;
    }

private:
    struct Entry {
        const DatabaseImpl* db = nullptr;
        int64_t serial = 0;
        const char* table = nullptr;
        std::string name;
        size_t recordCount = 0;
        uint32_t record = kNone;
        size_t nameAt = 0;
        dxf::Tag nameTag;
        std::string own;
    };

    static bool SameTag(const dxf::Tag& a, const dxf::Tag& b)
    {
        return a.code == b.code && a.inPool == b.inPool && a.offset == b.offset && a.length == b.length;
    }

    static uint32_t Find(const DatabaseImpl& db, std::string_view table, std::string_view name, Entry& entry)
    {
        std::string scratch;
        for (const TableInfo& info : db.tables) {
            if (info.name != table) continue;
            for (uint32_t record : info.entries) {
                auto tags = db.TagsOf(record);
                for (size_t t = 0; t < tags.size(); ++t) {
                    if (tags[t].code != 2) continue;
                    const std::string_view recordName = NameText(db.drawing, tags[t], scratch);
                    if (EqualsNoCase(recordName, name)) {
                        entry.own.assign(recordName);
                        entry.nameAt = t;
                        entry.nameTag = tags[t];
                        return record;
                    }
                    break;
                }
            }
        }
        return kNone;
    }

    std::array<Entry, 16> m_entries;
    size_t m_next = 0;
    size_t m_last = 0;
};


// The symbol table whose records a group of a section names, or null.
const char* TableNamedBy(int code, const char* marker, bool common)
{
    if (common) return code == 8 ? "LAYER" : code == 6 ? "LTYPE" : nullptr;
    const std::string_view part = marker ? marker : "";
    if (code == 7 && (part == "AcDbText" || part == "AcDbMText" || part == "AcDbShape")) return "STYLE";
    if (code == 3 && (part == "AcDbDimension" || part == "AcDbLeader" || part == "AcDbFcf")) return "DIMSTYLE";
    return nullptr;
}

// ---- Round-trip data of older releases ---------------------------------------------------------

// What an older release kept for the newer one and the host takes back on load.
struct RoundTrip {
    int64_t trueColour = -1;  // 420, from the ACAD extended data RTTcAl
    std::string colourName;   // 430, likewise
    uint64_t material = 0;    // 347, from RTMaterial
    bool hasMaterial = false;
    int gradientColourIndex[2] = {-1, -1};  // the ACI of a gradient's colours (GradientColorNACI)
    int lockedPosition = -1;  // an attribute's (application AcDbAttr: two 1070, the second)
};

constexpr std::string_view kNoColourName = "$$NoName$$";

// Reads the extended data from `from`: the round-trip groups of application ACAD that the host takes
// in (their tags go to `taken`), and the colours of a gradient.
void ReadRoundTrip(const dxf::Drawing& d, std::span<const dxf::Tag> tags, size_t from, RoundTrip& trip,
                   std::vector<uint32_t>& taken)
{
    std::string scratch, application;
    size_t applicationAt = from;
    size_t keptInApplication = 0;
    auto closeApplication = [&](size_t end) {
        // An application left with nothing but its name goes too.
        if (application == "ACAD" && keptInApplication == 0 && end > applicationAt + 1) {
            taken.push_back(static_cast<uint32_t>(applicationAt));
        }
    };
    for (size_t i = from; i < tags.size(); ++i) {
        const dxf::Tag& tag = tags[i];
        if (tag.code == 1001) {
            closeApplication(i);
            application.assign(NameText(d, tag, scratch));
            applicationAt = i;
            keptInApplication = 0;
            if (application == "AcDbAttr" && i + 2 < tags.size() && tags[i + 1].code == 1070 &&
                tags[i + 2].code == 1070 && (i + 3 == tags.size() || tags[i + 3].code == 1001)) {
                trip.lockedPosition = static_cast<int>(dxf::IntValue(d, tags[i + 2]));
                for (size_t k = i; k <= i + 2; ++k) taken.push_back(static_cast<uint32_t>(k));
                i += 2;
                application.clear();
            }
            continue;
        }
        if (tag.code == 1070 && i > 0 && tags[i - 1].code == 1001) {
            if (application == "GradientColor1ACI") trip.gradientColourIndex[0] = static_cast<int>(dxf::IntValue(d, tag));
            if (application == "GradientColor2ACI") trip.gradientColourIndex[1] = static_cast<int>(dxf::IntValue(d, tag));
        }
        if (application != "ACAD" || tag.code != 1000) {
            ++keptInApplication;
            continue;
        }
        const std::string_view text = NameText(d, tag, scratch);
        const size_t before = taken.size();
        if (text == "RTTcAl" && i + 2 < tags.size() && tags[i + 1].code == 1070 && tags[i + 2].code == 1071) {
            trip.trueColour = dxf::IntValue(d, tags[i + 2]) & 0xFFFFFF;
            size_t last = i + 2;
            if (i + 3 < tags.size() && tags[i + 3].code == 1000) {
                last = i + 3;
                const std::string name = dxf::TextValue(d, tags[last]);
                if (name != kNoColourName) trip.colourName = name;
            }
            for (size_t k = i; k <= last; ++k) taken.push_back(static_cast<uint32_t>(k));
            i = last;
        } else if (text == "RTMaterial" && i + 1 < tags.size() && tags[i + 1].code == 1005) {
            bool ok = false;
            trip.material = dxf::HandleValue(d, tags[i + 1], &ok);
            trip.hasMaterial = ok;
            taken.push_back(static_cast<uint32_t>(i));
            taken.push_back(static_cast<uint32_t>(++i));
        } else if (text == "MTEXTBEGIN") {
            // An R2000 multiline text's copy of its line spacing, which the text holds itself.
            size_t end = i + 1;
            while (end < tags.size() && tags[end].code != 1001 &&
                   !(tags[end].code == 1000 && d.Bytes(tags[end]) == "MTEXTEND")) {
                ++end;
            }
            if (end < tags.size() && tags[end].code == 1000) {
                for (size_t k = i; k <= end; ++k) taken.push_back(static_cast<uint32_t>(k));
                i = end;
            }
        }
        if (taken.size() == before) ++keptInApplication;
    }
    closeApplication(tags.size());
    std::sort(taken.begin(), taken.end());
}

// The entries of a dictionary: name and the record each names.
template <typename Visit>
void VisitDictionary(const DatabaseImpl& db, uint32_t dictionary, Visit visit)
{
    auto tags = db.TagsOf(dictionary);
    for (size_t i = 0; i + 1 < tags.size(); ++i) {
        if (tags[i].code != 3 || (tags[i + 1].code != 350 && tags[i + 1].code != 360)) continue;
        visit(NameText(db.drawing, tags[i]), db.FindHandle(dxf::HandleValue(db.drawing, tags[i + 1])));
    }
}

// Round-trip entries: an older release's copy of what only a newer one holds natively.
bool IsRoundTripEntry(std::string_view name)
{
    return name == "ACAD_XREC_ROUNDTRIP" || name == "ACAD_MTEXT_RT";
}

// ---- Steps -------------------------------------------------------------------------------------

ListStep ValueStep(ListStep::Kind kind, int code, double x = 0, double y = 0, double z = 0)
{
    ListStep step;
    step.kind = kind;
    step.code = static_cast<int16_t>(code);
    step.value[0] = x;
    step.value[1] = y;
    step.value[2] = z;
    return step;
}

// A text that stays as long as the list's plan, or as the caller's text does.
ListStep StaticTextStep(int code, std::string_view utf8)
{
    ListStep step;
    step.kind = ListStep::kStaticText;
    step.code = static_cast<int16_t>(code);
    step.text = utf8.data();
    step.size = static_cast<uint32_t>(utf8.size());
    return step;
}

// A text made for the list, kept in the plan's texts.
ListStep PlanTextStep(std::string& texts, int code, std::string_view utf8)
{
    ListStep step;
    step.kind = ListStep::kText;
    step.code = static_cast<int16_t>(code);
    step.at = static_cast<uint32_t>(texts.size());
    step.size = static_cast<uint32_t>(utf8.size());
    texts.append(utf8);
    return step;
}

// Reads a little-endian number from a round-trip record's bytes.
template <typename T>
bool ReadNumber(std::string_view bytes, size_t& at, T& value)
{
    if (at + sizeof(T) > bytes.size()) return false;
    std::memcpy(&value, bytes.data() + at, sizeof(T));
    at += sizeof(T);
    return true;
}

// The gradient an R2000 file keeps for a hatch in its round-trip record, as the groups 450 to 470
// that later releases write: solid or gradient, reserved, angle, shift, one colour or two, tint,
// the colours (each at its place, with its colour index and true colour) and the name.
bool GradientOf(std::string_view bytes, const RoundTrip& trip, std::vector<ListStep>& steps, std::string& texts)
{
    size_t at = 0;
    uint32_t length = 0, version = 0, gradient = 0, reserved = 0, single = 0, colours = 0;
    double angle = 0, shift = 0, tint = 0;
    if (!ReadNumber(bytes, at, length) || !ReadNumber(bytes, at, version) || !ReadNumber(bytes, at, gradient) ||
        !ReadNumber(bytes, at, reserved) || !ReadNumber(bytes, at, angle) || !ReadNumber(bytes, at, shift) ||
        !ReadNumber(bytes, at, single) || !ReadNumber(bytes, at, tint) || !ReadNumber(bytes, at, colours) ||
        colours > 16) {
        return false;
    }
    auto integer = [&](int code, double value) { steps.push_back(ValueStep(ListStep::kInteger, code, value)); };
    auto real = [&](int code, double value) { steps.push_back(ValueStep(ListStep::kReal, code, value)); };
    const size_t first = steps.size();
    integer(450, gradient);
    integer(451, reserved);
    real(460, angle);
    real(461, shift);
    integer(452, single);
    real(462, tint);
    integer(453, colours);
    for (uint32_t c = 0; c < colours; ++c) {
        double position = 0;
        uint32_t size = 0, method = 0, raw = 0;
        const size_t record = at + sizeof(double);
        if (!ReadNumber(bytes, at, position) || !ReadNumber(bytes, at, size) || !ReadNumber(bytes, at, method) ||
            !ReadNumber(bytes, at, raw) || size < 12 || record + size > bytes.size()) {
            steps.resize(first);
            return false;
        }
        at = record + size;
        real(463, position);
        if (c < 2 && trip.gradientColourIndex[c] >= 0) integer(63, trip.gradientColourIndex[c]);
        integer(421, raw & 0xFFFFFF);
    }
    uint32_t nameLength = 0;
    if (!ReadNumber(bytes, at, nameLength) || at + nameLength > bytes.size()) {
        steps.resize(first);
        return false;
    }
    std::string_view name = bytes.substr(at, nameLength);
    while (!name.empty() && name.back() == '\0') name.remove_suffix(1);
    steps.push_back(PlanTextStep(texts, 470, name));
    return true;
}

// The gradient of a round-trip record (102 Gradient1, then its bytes in 1004).
bool GradientOfRecord(const DatabaseImpl& db, uint32_t record, const RoundTrip& trip, std::vector<ListStep>& steps,
                      std::string& texts)
{
    auto tags = db.TagsOf(record);
    for (size_t i = 0; i + 1 < tags.size(); ++i) {
        if (tags[i].code == 102 && db.drawing.Bytes(tags[i]) == "Gradient1" && tags[i + 1].code == 1004) {
            return GradientOf(dxf::BinaryValue(db.drawing, tags[i + 1]), trip, steps, texts);
        }
    }
    return false;
}

// ---- The walk -----------------------------------------------------------------------------------

constexpr int32_t kNoGroup = -1;

// Groups chained in lists: each group is in one list at most (kept after another group, in a run,
// a text's chunks or a section's trailer), so one link per group serves them all.
struct Chain {
    int32_t first = kNoGroup;
    int32_t last = kNoGroup;
};

struct SectionState {
    int32_t marker = kNoGroup;  // the file's marker group
    bool inFile = false;        // the file holds the marker
    bool entered = false;
    bool runStarted = false;
    bool embedded = false;      // inside an embedded object (101): kept whole
    int cursor = 0;             // the rule after the last one taken
    Chain run;
    Chain trailer;              // parts the table does not know (another marker, an embedded object)
    std::vector<ListStep> appended;  // steps the host's list holds at the section's end
};

// One operation of a walk's row: see "Emission" below.
struct TemplateOp {
    enum Kind : uint8_t {
        kGroup,          // the group, under `code`
        kUnlessDefault,  // the group, where it is not at its rule's default
        kNamed,          // the group, named as its record in `table` names it
        kStep,           // `step` as it stands
        kFill,           // the rule's default, made from the group `group` (or none)
        kWidth,          // a vertex's width: the polyline's constant width, the group `group`
        kChunks,         // a text's chunks, from the group `group` on
    };
    Kind kind = kGroup;
    int16_t code = 0;
    int32_t group = -1;
    const Rule* rule = nullptr;
    const char* table = nullptr;
    ListStep step;
};

// What one list's walk works in: each thread keeps its own, grown once.
struct WalkScratch {
    std::vector<Group> groups;
    std::vector<int16_t> codes;     // the groups' codes and
    std::string markers;            // their markers' texts: what the walk's row depends on
    std::vector<int32_t> link;      // the next group of the group's chain
    std::vector<Chain> keptAfter;   // per group: the unknown groups kept right after it
    std::vector<int32_t> slotGroup; // per rule of the shape: the group it took
    std::vector<SectionState> sections;
    std::vector<std::pair<int32_t, int32_t>> brackets;  // first and last group of each
    std::vector<int32_t> record;    // a polyline vertex's groups, by its rules
    std::vector<int32_t> run;       // a section's run, in order
    std::vector<TemplateOp> ops;
    std::string text, scratch;
};

// Rows of walks remembered by their entity's class, codes and markers.
struct RememberedRow {
    const ShapeIndex* shape = nullptr;
    uint64_t key = 0;
    std::vector<int16_t> codes;
    std::string markers;
    std::vector<TemplateOp> ops;
};

// Each thread's own: lists are made side by side. The state lives on the heap behind one pointer,
// so that the library's part of the static thread-local block stays small (the host may load a
// module that loads the library late).
struct ThreadState {
    WalkScratch scratch;
    RecordNames names;
    EntityListPlan plan;
    // The shapes of the classes met last: most drawings hold a few classes, met again and again.
    std::array<std::pair<const AcRxClass*, const ShapeIndex*>, 8> shapes{};
    size_t nextShape = 0;
    std::array<RememberedRow, 64> rows;
};

ThreadState& TheThreadState()
{
    static thread_local __attribute__((tls_model("initial-exec"))) std::unique_ptr<ThreadState> state;
    if (!state) state = std::make_unique<ThreadState>();
    return *state;
}

const ShapeIndex& ShapeOf(ThreadState& state, const AcRxClass* objectClass)
{
    for (const auto& [known, shape] : state.shapes) {
        if (shape && known == objectClass) return *shape;
    }
    const ShapeIndex& shape = FindShape(objectClass);
    state.shapes[state.nextShape] = {objectClass, &shape};
    state.nextShape = (state.nextShape + 1) % state.shapes.size();
    return shape;
}

class Walk {
public:
    Walk(const DatabaseImpl& db, uint32_t record, std::span<const dxf::Tag> tags, ThreadState& state, ListSink& sink)
        : m_db(db),
          m_d(db.drawing),
          m_tags(tags),
          m_state(state),
          m_plan(state.plan),
          m_sink(sink),
          m_shape(ShapeOf(state, db.records[record].objectClass)),
          m_s(state.scratch)
    {
    }

    void Run();

private:
    size_t ReadGroups(size_t handleAt);
    void FindMarkers();
    void Assign();
    bool Take(size_t section, int code, int32_t group);
    bool TakeRun(size_t section, int code, int32_t group);
    void Append(Chain& chain, int32_t group);
    void ReadBrackets();

    // The walk's row.
    void Emit();
    bool HoldsAnything(size_t section);
    void EmitSection(size_t section);
    bool EmitRoundTrip(size_t section, const Rule& rule);
    void EmitRecords(size_t section);
    void EmitDefault(size_t section, const Rule& rule);
    void Op(TemplateOp::Kind kind, int32_t group, int code, const Rule* rule = nullptr, const char* table = nullptr);
    void OpStep(const ListStep& step);
    void OpValue(ListStep::Kind kind, int code, double x = 0, double y = 0, double z = 0);
    void OpText(int code, std::string_view utf8);
    void OpStaticText(int code, const char* text);
    void OpChain(const Chain& chain);
    void OpTaken(int32_t group, int code, const Rule* rule = nullptr);
    void OpKeptAfter(int32_t group) { OpChain(m_s.keptAfter[static_cast<size_t>(group)]); }
    int32_t TakenGroup(size_t section, int code) const;

    // The row's steps.
    void Instantiate(const std::vector<TemplateOp>& ops);
    void StepOfGroup(int32_t group, int code);
    void StepOfName(int32_t group, const char* table);
    void StepOfFill(const Rule& rule, int32_t source);
    void StepsOfTextChunks(int32_t first);
    void InstantiateKeptAfter(int32_t group);
    void Value(ListStep::Kind kind, int code, double x = 0, double y = 0, double z = 0);
    void Text(int code, std::string_view utf8);
    void StaticText(int code, std::string_view utf8);

    const DatabaseImpl& m_db;
    const dxf::Drawing& m_d;
    std::span<const dxf::Tag> m_tags;
    ThreadState& m_state;
    EntityListPlan& m_plan;
    ListSink& m_sink;
    const ShapeIndex& m_shape;
    WalkScratch& m_s;

    uint64_t m_key = 0;        // of the codes and markers
    bool m_cacheable = true;   // the row depends on the codes and markers only
    int32_t m_owner = kNoGroup;
    size_t m_current = 0;
    int32_t m_anchor = 0;  // the last group the walk placed: unknown groups are kept after it
    bool m_stray = false;  // after a marker the table does not know: kept whole in the trailer
    RoundTrip m_trip;
    bool m_roundTrips = false;           // the extended data holds round-trip data
    Chain m_chunks;                      // the groups of the text cut into chunks
    int32_t m_roundTripBracket = -1;     // an extension dictionary of round-trip data only
    uint32_t m_roundTripRecord = kNone;  // its ACAD_XREC_ROUNDTRIP record
};

void Walk::Run()
{
    m_plan.texts.clear();
    m_plan.takenExtendedData.clear();
    const size_t end = ReadGroups(dxf::HandleTagAt(m_d, m_tags, true));
    m_plan.extendedDataAt = end;
    if (end < m_tags.size()) {
        ReadRoundTrip(m_d, m_tags, end, m_trip, m_plan.takenExtendedData);
        m_roundTrips = m_trip.trueColour >= 0 || !m_trip.colourName.empty() || m_trip.hasMaterial ||
                       m_trip.lockedPosition >= 0;
        if (m_roundTrips) m_cacheable = false;
    }
    RememberedRow& row = m_state.rows[m_key % m_state.rows.size()];
    if (m_cacheable && row.shape == &m_shape && row.key == m_key && row.codes == m_s.codes &&
        row.markers == m_s.markers) {
        Instantiate(row.ops);
        return;
    }
    m_s.link.assign(m_s.groups.size(), kNoGroup);
    m_s.keptAfter.assign(m_s.groups.size(), Chain{});
    m_s.sections.resize(m_shape.sections.size());
    for (SectionState& state : m_s.sections) {
        state.marker = kNoGroup;
        state.inFile = state.entered = state.runStarted = state.embedded = false;
        state.cursor = 0;
        state.run = state.trailer = Chain{};
        state.appended.clear();
    }
    m_s.slotGroup.assign(m_shape.slotCount, kNoGroup);
    m_s.brackets.clear();
    m_s.ops.clear();
    FindMarkers();
    Assign();
    ReadBrackets();
    Emit();
    Instantiate(m_s.ops);
    if (m_cacheable) {
        row.shape = &m_shape;
        row.key = m_key;
        row.codes = m_s.codes;
        row.markers = m_s.markers;
        row.ops = m_s.ops;
    }
}

// The groups (a point's tags together) before the extended data, and what the walk's row depends
// on: their codes, their markers' texts, and whether they hold brackets (whose texts and dictionaries
// decide what the list holds).
size_t Walk::ReadGroups(size_t handleAt)
{
    m_s.groups.clear();
    m_s.codes.clear();
    m_s.markers.clear();
    uint64_t key = 5381;
    size_t end = m_tags.size();
    for (size_t i = 0; i < end; ++i) {
        if (m_tags[i].code == 1001 && i > 0) {
            end = i;
            break;
        }
        if (i == handleAt) continue;
        Group g;
        g.code = m_tags[i].code;
        g.tag = static_cast<uint32_t>(i);
        if (IsPointCode(g.code)) {
            if (i + 1 < end && m_tags[i + 1].code == g.code + 10) {
                ++i, ++g.count;
                if (i + 1 < end && m_tags[i + 1].code == g.code + 20) ++i, ++g.count;
            }
        }
        m_s.groups.push_back(g);
        m_s.codes.push_back(static_cast<int16_t>(g.code * 4 + g.count));
        key = (key << 5) + key + static_cast<uint64_t>(g.code * 4 + g.count);
        if (g.code == 100) {
            const std::string_view marker = m_d.Bytes(m_tags[g.tag]);
            m_s.markers.append(marker);
            m_s.markers.push_back('\0');
            // The marker's length and its last bytes tell the markers apart; the texts themselves
            // are compared before a row is used.
            uint64_t last = 0;
            std::memcpy(&last, marker.data() + (marker.size() > 8 ? marker.size() - 8 : 0), std::min<size_t>(8, marker.size()));
            key = (key << 5) + key + (last ^ marker.size());
        }
        if (g.code == 102) m_cacheable = false;
    }
    m_key = key;
    return end;
}

bool MarkerIs(const Section& section, std::string_view marker)
{
    return (section.marker && marker == section.marker) || (section.alias && marker == section.alias);
}

// Which sections the file names by their markers, in order (a class may have one marker twice).
void Walk::FindMarkers()
{
    size_t next = 0;
    for (const Group& g : m_s.groups) {
        if (g.code != 100) continue;
        const std::string_view marker = m_d.Bytes(m_tags[g.tag]);
        for (size_t s = next; s < m_shape.sections.size(); ++s) {
            if (MarkerIs(*m_shape.sections[s].section, marker)) {
                m_s.sections[s].inFile = true;
                next = s + 1;
                break;
            }
        }
    }
}

void Walk::Append(Chain& chain, int32_t group)
{
    m_s.link[static_cast<size_t>(group)] = kNoGroup;
    if (chain.first == kNoGroup) chain.first = group;
    else m_s.link[static_cast<size_t>(chain.last)] = group;
    chain.last = group;
}

bool Walk::Take(size_t section, int code, int32_t group)
{
    if (code < 0 || code >= kCodeCount) return false;
    const SectionIndex& index = m_shape.sections[section];
    SectionState& state = m_s.sections[section];
    const int from = index.firstRule[static_cast<size_t>(code)];
    if (from < 0) return false;
    if (index.section->run == RunKind::kRest && state.runStarted) return false;
    const std::span<const Rule> rules = index.section->rules;
    // The first free rule of the code from where the last one was taken, else the first free one:
    // a group that two rules share (280 twice in an attribute) goes by its place among the others.
    int found = -1, firstFree = -1;
    for (int r = from; r < static_cast<int>(rules.size()); ++r) {
        const Rule& rule = rules[static_cast<size_t>(r)];
        const bool chunk = rule.kind == RuleKind::kTextChunks && code == 3;
        if (rule.kind == RuleKind::kRun || !(rule.code == code || (rule.alias && rule.alias == code) || chunk)) continue;
        if (m_s.slotGroup[index.firstSlot + static_cast<uint32_t>(r)] != kNoGroup) continue;
        if (firstFree < 0) firstFree = r;
        if (r >= state.cursor) {
            found = r;
            break;
        }
    }
    if (found < 0) found = firstFree;
    if (found < 0) return false;
    const uint32_t slot = index.firstSlot + static_cast<uint32_t>(found);
    if (rules[static_cast<size_t>(found)].kind == RuleKind::kTextChunks) {
        Append(m_chunks, group);
        // The chunks end with the group 1.
        if (code != 3) m_s.slotGroup[slot] = group;
        state.cursor = code == 3 ? found : found + 1;
        return true;
    }
    m_s.slotGroup[slot] = group;
    state.cursor = found + 1;
    return true;
}

bool Walk::TakeRun(size_t section, int code, int32_t group)
{
    const SectionIndex& index = m_shape.sections[section];
    if (index.runSlot < 0) return false;
    SectionState& state = m_s.sections[section];
    const RunKind run = index.section->run;
    if (run != RunKind::kRest && (code < 0 || code >= kCodeCount || !index.runCode[static_cast<size_t>(code)])) {
        return false;
    }
    Append(state.run, group);
    state.runStarted = true;
    return true;
}

void Walk::Assign()
{
    const int32_t count = static_cast<int32_t>(m_s.groups.size());
    m_current = 0;
    m_anchor = 0;
    m_s.sections[0].entered = !m_s.sections[0].inFile;  // the common part begins at the type
    for (int32_t i = 1; i < count; ++i) {
        const Group& g = m_s.groups[static_cast<size_t>(i)];
        const int code = g.code;
        SectionState& current = m_s.sections[m_current];
        if (m_current == 0 && code == 102) {
            // Application brackets ({ACAD_REACTORS ... }) stand among the common groups.
            const std::string_view open = m_d.Bytes(m_tags[g.tag]);
            if (!open.empty() && open.front() == '{') {
                int32_t close = i + 1;
                while (close < count && !(m_s.groups[static_cast<size_t>(close)].code == 102 &&
                                          m_d.Bytes(m_tags[m_s.groups[static_cast<size_t>(close)].tag]) == "}")) {
                    ++close;
                }
                if (close < count) {
                    m_s.brackets.emplace_back(i, close);
                    i = close;
                    continue;
                }
            }
        }
        if (m_current == 0 && code == 330 && m_owner == kNoGroup) {
            m_owner = i;
            continue;
        }
        if (code == 100) {
            const std::string_view marker = m_d.Bytes(m_tags[g.tag]);
            size_t found = m_shape.sections.size();
            for (size_t s = m_current; s < m_shape.sections.size(); ++s) {
                if (!m_s.sections[s].entered && m_s.sections[s].inFile && MarkerIs(*m_shape.sections[s].section, marker)) {
                    found = s;
                    break;
                }
            }
            if (found < m_shape.sections.size()) {
                SectionState& entered = m_s.sections[found];
                entered.entered = true;
                entered.marker = i;
                m_current = found;
                m_stray = false;
                m_anchor = i;
                continue;
            }
            m_stray = true;
            Append(current.trailer, i);
            continue;
        }
        if (m_stray || current.embedded) {
            Append(current.trailer, i);
            continue;
        }
        if (code == 101 && m_current > 0) {
            // An embedded object (a multiline attribute's text, a text's columns) is kept whole.
            current.embedded = true;
            Append(current.trailer, i);
            continue;
        }
        bool placed = Take(m_current, code, i);
        // A section the file does not mark (R12 writes no markers) is found by the group's code:
        // forward first; back, for a common group written after the class's own, only where the
        // current section's run does not take it.
        for (size_t s = m_current + 1; !placed && s < m_shape.sections.size(); ++s) {
            if (m_s.sections[s].inFile || !Take(s, code, i)) continue;
            placed = true;
            m_s.sections[s].entered = true;
            m_current = s;
        }
        placed = placed || TakeRun(m_current, code, i);
        for (size_t s = 0; !placed && s < m_current; ++s) {
            placed = !m_s.sections[s].inFile && Take(s, code, i);
        }
        for (size_t s = m_current + 1; !placed && s < m_shape.sections.size(); ++s) {
            if (m_s.sections[s].inFile || !TakeRun(s, code, i)) continue;
            placed = true;
            m_s.sections[s].entered = true;
            m_current = s;
        }
        if (!placed) {
            Append(m_s.keptAfter[static_cast<size_t>(m_anchor)], i);
            continue;
        }
        m_anchor = i;
    }
}

// An extension dictionary that holds only round-trip data of older releases is what the host takes
// back in on load: its list has no such dictionary.
void Walk::ReadBrackets()
{
    for (size_t b = 0; b < m_s.brackets.size(); ++b) {
        const auto [first, last] = m_s.brackets[b];
        if (m_d.Bytes(m_tags[m_s.groups[static_cast<size_t>(first)].tag]) != "{ACAD_XDICTIONARY") continue;
        for (int32_t k = first + 1; k < last; ++k) {
            const Group& g = m_s.groups[static_cast<size_t>(k)];
            if (g.code != 360) continue;
            const uint32_t dictionary = m_db.FindHandle(dxf::HandleValue(m_d, m_tags[g.tag]));
            if (dictionary == kNone) break;
            bool onlyRoundTrip = true, any = false;
            uint32_t roundTrip = kNone;
            VisitDictionary(m_db, dictionary, [&](std::string_view name, uint32_t entry) {
                any = true;
                if (!IsRoundTripEntry(name)) onlyRoundTrip = false;
                if (name == "ACAD_XREC_ROUNDTRIP") roundTrip = entry;
            });
            if (any && onlyRoundTrip) {
                m_roundTripBracket = static_cast<int32_t>(b);
                m_roundTripRecord = roundTrip;
            }
            break;
        }
    }
    // A hatch's gradient that an R2000 file keeps in its round-trip record.
    if (m_roundTripRecord == kNone) return;
    for (size_t s = 1; s < m_shape.sections.size(); ++s) {
        if (std::strcmp(m_shape.sections[s].section->marker, "AcDbHatch") != 0) continue;
        for (const Group& g : m_s.groups) {
            if (g.code == 450) return;
        }
        GradientOfRecord(m_db, m_roundTripRecord, m_trip, m_s.sections[s].appended, m_plan.texts);
    }
}

// ---- Emission -----------------------------------------------------------------------------------
//
// The walk's result is a row of operations: most are fixed by the file's codes and markers alone
// (a group taken, a default), some read a value (a group given only when not at its default, a
// name looked up in its table, a default taken from another group). Entities whose groups come in
// the same codes (most lines of a drawing, most texts) share the row, which each thread remembers.

void Walk::Op(TemplateOp::Kind kind, int32_t group, int code, const Rule* rule, const char* table)
{
    TemplateOp op;
    op.kind = kind;
    op.group = group;
    op.code = static_cast<int16_t>(code);
    op.rule = rule;
    op.table = table;
    m_s.ops.push_back(op);
}

void Walk::OpStep(const ListStep& step)
{
    TemplateOp op;
    op.kind = TemplateOp::kStep;
    op.step = step;
    m_s.ops.push_back(op);
}

void Walk::OpValue(ListStep::Kind kind, int code, double x, double y, double z)
{
    OpStep(ValueStep(kind, code, x, y, z));
}

void Walk::OpText(int code, std::string_view utf8)
{
    OpStep(PlanTextStep(m_plan.texts, code, utf8));
    m_cacheable = false;  // a text of this entity's own
}

void Walk::OpStaticText(int code, const char* text)
{
    OpStep(StaticTextStep(code, text));
}

void Walk::OpChain(const Chain& chain)
{
    for (int32_t g = chain.first; g != kNoGroup; g = m_s.link[static_cast<size_t>(g)]) {
        OpTaken(g, m_s.groups[static_cast<size_t>(g)].code);
    }
}

// A group the file has, under `code` (where its rule holds it only when not at its default, only
// then), and the unknown groups kept after it.
void Walk::OpTaken(int32_t group, int code, const Rule* rule)
{
    if (rule && rule->presence == Presence::kUnlessDefault) Op(TemplateOp::kUnlessDefault, group, code, rule);
    else Op(TemplateOp::kGroup, group, code);
    OpKeptAfter(group);
}

int32_t Walk::TakenGroup(size_t section, int code) const
{
    const SectionIndex& index = m_shape.sections[section];
    if (code < 0 || code >= kCodeCount) return kNoGroup;
    const int r = index.firstRule[static_cast<size_t>(code)];
    return r < 0 ? kNoGroup : m_s.slotGroup[index.firstSlot + static_cast<uint32_t>(r)];
}

void Walk::Emit()
{
    Op(TemplateOp::kGroup, 0, m_s.groups[0].code);
    OpValue(ListStep::kHandle, 5);
    // Brackets as the host writes them: the extension dictionary, the reactors, then any others.
    for (int pass = 0; pass < 3; ++pass) {
        for (size_t b = 0; b < m_s.brackets.size(); ++b) {
            const auto [first, last] = m_s.brackets[b];
            const std::string_view open = m_d.Bytes(m_tags[m_s.groups[static_cast<size_t>(first)].tag]);
            const int kind = open == "{ACAD_XDICTIONARY" ? 0 : open == "{ACAD_REACTORS" ? 1 : 2;
            if (kind != pass || static_cast<int32_t>(b) == m_roundTripBracket) continue;
            for (int32_t g = first; g <= last; ++g) Op(TemplateOp::kGroup, g, m_s.groups[static_cast<size_t>(g)].code);
        }
    }
    if (m_owner != kNoGroup) Op(TemplateOp::kGroup, m_owner, 330);
    else OpValue(ListStep::kOwner, 330);
    OpKeptAfter(0);
    if (m_owner != kNoGroup) OpKeptAfter(m_owner);
    for (size_t s = 0; s < m_shape.sections.size(); ++s) EmitSection(s);
}

bool Walk::HoldsAnything(size_t section)
{
    const SectionIndex& index = m_shape.sections[section];
    const SectionState& state = m_s.sections[section];
    if (state.run.first != kNoGroup || state.trailer.first != kNoGroup || !state.appended.empty()) return true;
    if (state.marker != kNoGroup && m_s.keptAfter[static_cast<size_t>(state.marker)].first != kNoGroup) return true;
    const std::span<const Rule> rules = index.section->rules;
    for (size_t r = 0; r < rules.size(); ++r) {
        const int32_t g = m_s.slotGroup[index.firstSlot + r];
        if (g == kNoGroup) continue;
        const Rule& rule = rules[r];
        if (rule.presence == Presence::kUnlessDefault) {
            m_cacheable = false;  // whether the section shows depends on the value
            if (AtDefault(m_d, m_tags, m_s.groups[static_cast<size_t>(g)], rule)) continue;
        }
        return true;
    }
    return false;
}

bool Walk::EmitRoundTrip(size_t section, const Rule& rule)
{
    if (section == 0 && rule.code == 420 && m_trip.trueColour >= 0) {
        OpValue(ListStep::kInteger, 420, static_cast<double>(m_trip.trueColour));
    } else if (section == 0 && rule.code == 430 && !m_trip.colourName.empty()) {
        OpText(430, m_trip.colourName);
    } else if (section == 0 && rule.code == 347 && m_trip.hasMaterial) {
        ListStep material;
        material.kind = ListStep::kPointer;
        material.code = 347;
        material.size = m_db.FindHandle(m_trip.material);
        OpStep(material);
    } else if (rule.fill == Fill::kLockedPosition && m_trip.lockedPosition >= 0) {
        OpValue(ListStep::kInteger, rule.code, m_trip.lockedPosition);
    } else {
        return false;
    }
    return true;
}

void Walk::EmitSection(size_t section)
{
    const SectionIndex& index = m_shape.sections[section];
    const Section& definition = *index.section;
    SectionState& state = m_s.sections[section];
    if (definition.optional && !HoldsAnything(section)) return;
    if (definition.marker) {
        if (state.marker != kNoGroup) Op(TemplateOp::kGroup, state.marker, 100);
        else OpStaticText(100, definition.marker);
    }
    if (state.marker != kNoGroup) OpKeptAfter(state.marker);
    const std::span<const Rule> rules = definition.rules;
    for (size_t r = 0; r < rules.size(); ++r) {
        const Rule& rule = rules[r];
        const uint32_t slot = index.firstSlot + static_cast<uint32_t>(r);
        if (rule.kind == RuleKind::kRun) {
            if (definition.run == RunKind::kRecords) EmitRecords(section);
            else OpChain(state.run);
            continue;
        }
        if (rule.kind == RuleKind::kTextChunks) {
            Op(TemplateOp::kChunks, m_chunks.first, 1);
            m_cacheable = false;
            continue;
        }
        const int32_t g = m_s.slotGroup[slot];
        const RuleFacts& facts = index.facts[r];
        // Round-trip data says what an older release could not hold itself: a group the file has
        // for it anyway is its writer's default.
        if (m_roundTrips && EmitRoundTrip(section, rule)) {
            if (g != kNoGroup) OpKeptAfter(g);
            continue;
        }
        if (g == kNoGroup) {
            if (rule.presence != Presence::kAlways) continue;
            if (facts.constant) OpStep(facts.fallback);
            else EmitDefault(section, rule);
            continue;
        }
        if (facts.table && rule.presence != Presence::kUnlessDefault) {
            Op(TemplateOp::kNamed, g, rule.code, nullptr, facts.table);
            OpKeptAfter(g);
        } else {
            OpTaken(g, rule.code, &rule);
        }
    }
    OpChain(state.trailer);
    for (const ListStep& step : state.appended) OpStep(step);
}

// A lightweight polyline's vertices, each in its record's order with the defaults it lacks.
void Walk::EmitRecords(size_t section)
{
    const std::span<const Rule> record = m_shape.sections[section].section->record;
    const int start = record.front().code;
    const int32_t constantWidth = TakenGroup(section, 43);
    std::vector<int32_t>& run = m_s.run;
    run.clear();
    for (int32_t g = m_s.sections[section].run.first; g != kNoGroup; g = m_s.link[static_cast<size_t>(g)]) {
        run.push_back(g);
    }
    auto codeAt = [&](size_t k) { return m_s.groups[static_cast<size_t>(run[k])].code; };
    size_t i = 0;
    // Groups before the first vertex stay where they are.
    for (; i < run.size() && codeAt(i) != start; ++i) OpTaken(run[i], codeAt(i));
    while (i < run.size()) {
        size_t end = i + 1;
        while (end < run.size() && codeAt(end) != start) ++end;
        m_s.record.assign(record.size(), kNoGroup);
        m_s.record[0] = run[i];
        for (size_t k = i + 1; k < end; ++k) {
            size_t r = 1;
            while (r < record.size() && record[r].code != codeAt(k)) ++r;
            if (r < record.size() && m_s.record[r] == kNoGroup) m_s.record[r] = run[k];
        }
        for (size_t r = 0; r < record.size(); ++r) {
            const Rule& rule = record[r];
            const int32_t taken = m_s.record[r];
            if (taken != kNoGroup) {
                OpTaken(taken, rule.code, &rule);
            } else if (rule.presence == Presence::kAlways) {
                if (rule.fill == Fill::kConstantWidth) Op(TemplateOp::kWidth, constantWidth, rule.code);
                else OpValue(ListStep::kReal, rule.code, rule.value[0]);
            }
        }
        // A group a vertex holds twice stays after the vertex.
        for (size_t k = i + 1; k < end; ++k) {
            if (std::find(m_s.record.begin(), m_s.record.end(), run[k]) != m_s.record.end()) continue;
            OpTaken(run[k], codeAt(k));
        }
        i = end;
    }
}

void Walk::EmitDefault(size_t section, const Rule& rule)
{
    int32_t source = kNoGroup;
    switch (rule.fill) {
    case Fill::kMlineStyle: source = TakenGroup(section, 340); break;
    case Fill::kDirectionOfAngle: source = TakenGroup(section, 50); break;
    case Fill::kAngleOfDirection: source = TakenGroup(section, 11); break;
    default: break;
    }
    Op(TemplateOp::kFill, source, rule.code, &rule);
}

// ---- Making the steps of a row ------------------------------------------------------------------

void Walk::Instantiate(const std::vector<TemplateOp>& ops)
{
    std::pair<int32_t, double> width = {kNoGroup, 0.0};  // the constant width, read once
    for (const TemplateOp& op : ops) {
        switch (op.kind) {
        case TemplateOp::kGroup: StepOfGroup(op.group, op.code); break;
        case TemplateOp::kUnlessDefault:
            if (!AtDefault(m_d, m_tags, m_s.groups[static_cast<size_t>(op.group)], *op.rule)) StepOfGroup(op.group, op.code);
            break;
        case TemplateOp::kNamed: StepOfName(op.group, op.table); break;
        case TemplateOp::kStep: m_sink.Add(op.step, m_plan); break;
        case TemplateOp::kFill: StepOfFill(*op.rule, op.group); break;
        case TemplateOp::kWidth: {
            if (op.group != width.first) {
                width = {op.group, op.group == kNoGroup ? 0.0
                                                        : dxf::RealValue(m_d, m_tags[m_s.groups[static_cast<size_t>(op.group)].tag])};
            }
            Value(ListStep::kReal, op.code, width.second);
            break;
        }
        case TemplateOp::kChunks: StepsOfTextChunks(op.group); break;
        }
    }
}

void Walk::StepOfGroup(int32_t group, int code)
{
    const Group& g = m_s.groups[static_cast<size_t>(group)];
    m_sink.AddGroup(code, g.tag, g.count);
}

void Walk::Value(ListStep::Kind kind, int code, double x, double y, double z)
{
    m_sink.Add(ValueStep(kind, code, x, y, z), m_plan);
}

void Walk::StaticText(int code, std::string_view utf8)
{
    m_sink.Add(StaticTextStep(code, utf8), m_plan);
}

void Walk::Text(int code, std::string_view utf8)
{
    m_sink.Add(PlanTextStep(m_plan.texts, code, utf8), m_plan);
}

// A table record's name as its record holds it.
void Walk::StepOfName(int32_t group, const char* table)
{
    const Group& g = m_s.groups[static_cast<size_t>(group)];
    const std::string_view name = NameText(m_d, m_tags[g.tag], m_s.scratch);
    const std::string* own = m_state.names.Lookup(m_db, table, name);
    if (own && *own != name) StaticText(g.code, *own);
    else StepOfGroup(group, g.code);
}

void Walk::StepOfFill(const Rule& rule, int32_t source)
{
    const dxf::Tag* tag = source == kNoGroup ? nullptr : &m_tags[m_s.groups[static_cast<size_t>(source)].tag];
    switch (rule.fill) {
    case Fill::kStandardStyle: {
        const std::string* own = m_state.names.Lookup(m_db, "STYLE", "Standard");
        StaticText(rule.code, own ? std::string_view(*own) : std::string_view("Standard"));
        return;
    }
    case Fill::kMlineStyle: {
        const uint32_t target = tag ? m_db.FindHandle(dxf::HandleValue(m_d, *tag)) : kNone;
        if (target != kNone) {
            for (const dxf::Tag& name : m_db.TagsOf(target)) {
                if (name.code == 2) {
                    Text(rule.code, NameText(m_d, name, m_s.scratch));
                    return;
                }
            }
        }
        StaticText(rule.code, "STANDARD");
        return;
    }
    case Fill::kDirectionOfAngle: {
        const double a = tag ? dxf::RealValue(m_d, *tag) : 0.0;
        Value(ListStep::kPoint, rule.code, std::cos(a), std::sin(a), 0);
        return;
    }
    case Fill::kAngleOfDirection: {
        double direction[3] = {1, 0, 0};
        if (source != kNoGroup) PointOf(m_d, m_tags, m_s.groups[static_cast<size_t>(source)], direction);
        Value(ListStep::kReal, rule.code, std::atan2(direction[1], direction[0]));
        return;
    }
    case Fill::kLockedPosition:
        Value(ListStep::kInteger, rule.code, m_trip.lockedPosition >= 0 ? m_trip.lockedPosition : 0);
        return;
    default: return;
    }
}

constexpr size_t kTextChunkCharacters = 250;

// A text of several groups (3 ... 1) as the host cuts it: every 250 characters a chunk, the last
// in group 1. Paragraph breaks that later releases keep as line feeds read as the \P code.
void Walk::StepsOfTextChunks(int32_t first)
{
    if (first == kNoGroup) {
        StaticText(1, "");
        return;
    }
    const Group& only = m_s.groups[static_cast<size_t>(first)];
    if (m_s.link[static_cast<size_t>(first)] == kNoGroup && only.code == 1) {
        const std::string_view bytes = m_d.Bytes(m_tags[only.tag]);
        if (bytes.size() <= kTextChunkCharacters && PlainAscii(bytes)) {
            StepOfGroup(first, 1);
            InstantiateKeptAfter(first);
            return;
        }
    }
    std::string& text = m_s.text;
    text.clear();
    for (int32_t g = first; g != kNoGroup; g = m_s.link[static_cast<size_t>(g)]) {
        for (char c : dxf::TextValue(m_d, m_tags[m_s.groups[static_cast<size_t>(g)].tag])) {
            if (c == '\n') text += "\\P";
            else text += c;
        }
    }
    size_t at = 0;
    while (true) {
        size_t end = at, characters = 0;
        while (end < text.size() && characters < kTextChunkCharacters) {
            ++end;
            while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
            ++characters;
        }
        const bool last = end >= text.size();
        Text(last ? 1 : 3, std::string_view(text).substr(at, end - at));
        if (last) break;
        at = end;
    }
    for (int32_t g = first; g != kNoGroup; g = m_s.link[static_cast<size_t>(g)]) InstantiateKeptAfter(g);
}

// The groups kept after a chunk of a text, made at once (the text's row is never remembered).
void Walk::InstantiateKeptAfter(int32_t group)
{
    for (int32_t g = m_s.keptAfter[static_cast<size_t>(group)].first; g != kNoGroup; g = m_s.link[static_cast<size_t>(g)]) {
        StepOfGroup(g, m_s.groups[static_cast<size_t>(g)].code);
    }
}

}  // namespace

const EntityListPlan& PlanEntityList(const DatabaseImpl& db, uint32_t record, std::span<const dxf::Tag> tags,
                                     ListSink& sink)
{
    ThreadState& state = TheThreadState();
    Walk walk(db, record, tags, state, sink);
    walk.Run();
    return state.plan;
}

}  // namespace arx
