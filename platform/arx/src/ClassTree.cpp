// The host's class tree: one descriptor per class, the DXF types they stand for, and the classes
// made at load time for types the stand-in does not model.
#include "DatabaseImpl.h"

#include <dbdim.h>
#include <dbents.h>
#include <dbsymtb.h>

#include <standin_os.h>

#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>

// Builds the class descriptors and picks one for each DXF object. A desc() creates its static
// descriptor on first call and asks the parent's desc() for the link, so a chain builds itself up
// to AcRxObject. ClassOf chooses by section, type name and sometimes tag values, and NamedClass
// supplies a cached descriptor where no C++ class fits. Kinship is tested by comparing descriptor
// addresses, so each class must keep exactly one. In the constructor, m_name has to stay declared
// before m_nameUtf8, because the name is converted first and then moved from.
AcRxClass::AcRxClass(std::string name, AcRxClass* parent, std::string dxfName, Creator creator)
    : m_creator(creator),
      m_name(arx::ToAchar(name)),
      m_nameUtf8(std::move(name)),
      m_dxfName(std::move(dxfName)),
      m_parent(parent)
{
}

// Starts at the class itself, so a class counts as derived from itself. AcDbArc, for example,
// passes through AcDbCurve, AcDbEntity and AcDbObject to AcRxObject. A null argument gives false,
// since the loop stops before comparing null.
bool AcRxClass::isDerivedFrom(const AcRxClass* other) const
{
    for (const AcRxClass* c = this; c; c = c->m_parent) {
        if (c == other) return true;
    }
    return false;
}

// The root, written by hand because the macro needs a parent. Its null parent ends each walk up
// the chain, and without a creator its create() returns null.
AcRxClass* AcRxObject::desc()
{
    static AcRxClass c("AcRxObject", nullptr);
    return &c;
}

// Answer for objects whose class does not override it; classes using ACRX_DECLARE_MEMBERS put the
// attached class first.
AcRxClass* AcRxObject::isA() const
{
    return AcRxObject::desc();
}

bool AcRxObject::isKindOf(const AcRxClass* aClass) const
{
    // Virtual call, so an object with an attached class is judged by that class and its ancestors,
    // not by its C++ type.
    const AcRxClass* own = isA();
    return own && aClass && own->isDerivedFrom(aClass);
}

// Defines desc() with a local static, so the definitions below may stand in any order: a parent is
// built when a child first asks for it. The creator is a lambda without captures, which converts
// to the plain function pointer Creator, and it needs CLASS_NAME to have a default constructor.
// What it makes comes from new, so the receiver has to take ownership.
#define ARX_DEFINE_CLASS(CLASS_NAME, PARENT_NAME, DXF_NAME)                                        \
    AcRxClass* CLASS_NAME::desc()                                                                  \
    {                                                                                              \
        static AcRxClass c(#CLASS_NAME, PARENT_NAME::desc(), DXF_NAME,                             \
                           []() -> AcRxObject* { return new CLASS_NAME; });                        \
        return &c;                                                                                 \
    }

// An empty last argument means the class has no DXF type of its own. DXF names are not unique
// here: POLYLINE, VERTEX, INSERT and DIMENSION each stand for several classes, so ClassOf looks at
// tags to tell them apart.
ARX_DEFINE_CLASS(AcDbObject, AcRxObject, "")
ARX_DEFINE_CLASS(AcDbEntity, AcDbObject, "")
ARX_DEFINE_CLASS(AcDbCurve, AcDbEntity, "")
ARX_DEFINE_CLASS(AcDbLine, AcDbCurve, "LINE")
ARX_DEFINE_CLASS(AcDbCircle, AcDbCurve, "CIRCLE")
ARX_DEFINE_CLASS(AcDbArc, AcDbCurve, "ARC")
ARX_DEFINE_CLASS(AcDbEllipse, AcDbCurve, "ELLIPSE")
ARX_DEFINE_CLASS(AcDbSpline, AcDbCurve, "SPLINE")
ARX_DEFINE_CLASS(AcDbRay, AcDbCurve, "RAY")
ARX_DEFINE_CLASS(AcDbXline, AcDbCurve, "XLINE")
ARX_DEFINE_CLASS(AcDbLeader, AcDbCurve, "LEADER")
ARX_DEFINE_CLASS(AcDbPolyline, AcDbCurve, "LWPOLYLINE")
ARX_DEFINE_CLASS(AcDb2dPolyline, AcDbCurve, "POLYLINE")
ARX_DEFINE_CLASS(AcDb3dPolyline, AcDbCurve, "POLYLINE")
ARX_DEFINE_CLASS(AcDbText, AcDbEntity, "TEXT")
ARX_DEFINE_CLASS(AcDbAttribute, AcDbText, "ATTRIB")
ARX_DEFINE_CLASS(AcDbAttributeDefinition, AcDbText, "ATTDEF")
ARX_DEFINE_CLASS(AcDbBlockReference, AcDbEntity, "INSERT")
ARX_DEFINE_CLASS(AcDbMInsertBlock, AcDbBlockReference, "INSERT")
ARX_DEFINE_CLASS(AcDbTable, AcDbBlockReference, "ACAD_TABLE")
ARX_DEFINE_CLASS(AcDbMText, AcDbEntity, "MTEXT")
ARX_DEFINE_CLASS(AcDbFace, AcDbEntity, "3DFACE")
ARX_DEFINE_CLASS(AcDbFcf, AcDbEntity, "TOLERANCE")
ARX_DEFINE_CLASS(AcDbPoint, AcDbEntity, "POINT")
ARX_DEFINE_CLASS(AcDbShape, AcDbEntity, "SHAPE")
ARX_DEFINE_CLASS(AcDbSolid, AcDbEntity, "SOLID")
ARX_DEFINE_CLASS(AcDbTrace, AcDbEntity, "TRACE")
ARX_DEFINE_CLASS(AcDbSequenceEnd, AcDbEntity, "SEQEND")
ARX_DEFINE_CLASS(AcDbHatch, AcDbEntity, "HATCH")
ARX_DEFINE_CLASS(AcDbMline, AcDbEntity, "MLINE")
ARX_DEFINE_CLASS(AcDbProxyEntity, AcDbEntity, "ACAD_PROXY_ENTITY")
ARX_DEFINE_CLASS(AcDbViewport, AcDbEntity, "VIEWPORT")
ARX_DEFINE_CLASS(AcDbPolyFaceMesh, AcDbEntity, "POLYLINE")
ARX_DEFINE_CLASS(AcDbPolygonMesh, AcDbEntity, "POLYLINE")
ARX_DEFINE_CLASS(AcDbRegion, AcDbEntity, "REGION")
ARX_DEFINE_CLASS(AcDb3dSolid, AcDbEntity, "3DSOLID")
ARX_DEFINE_CLASS(AcDbBody, AcDbEntity, "BODY")
ARX_DEFINE_CLASS(AcDbMLeader, AcDbEntity, "MULTILEADER")
ARX_DEFINE_CLASS(AcDbBlockBegin, AcDbEntity, "BLOCK")
ARX_DEFINE_CLASS(AcDbBlockEnd, AcDbEntity, "ENDBLK")
ARX_DEFINE_CLASS(AcDbVertex, AcDbEntity, "VERTEX")
ARX_DEFINE_CLASS(AcDb2dVertex, AcDbVertex, "VERTEX")
ARX_DEFINE_CLASS(AcDb3dPolylineVertex, AcDbVertex, "VERTEX")
ARX_DEFINE_CLASS(AcDbPolygonMeshVertex, AcDbVertex, "VERTEX")
ARX_DEFINE_CLASS(AcDbPolyFaceMeshVertex, AcDbVertex, "VERTEX")
ARX_DEFINE_CLASS(AcDbFaceRecord, AcDbVertex, "VERTEX")
ARX_DEFINE_CLASS(AcDbImage, AcDbEntity, "")
ARX_DEFINE_CLASS(AcDbRasterImage, AcDbImage, "IMAGE")
ARX_DEFINE_CLASS(AcDbWipeout, AcDbRasterImage, "WIPEOUT")
ARX_DEFINE_CLASS(AcDbFrame, AcDbEntity, "")
ARX_DEFINE_CLASS(AcDbOleFrame, AcDbFrame, "OLEFRAME")
ARX_DEFINE_CLASS(AcDbOle2Frame, AcDbOleFrame, "OLE2FRAME")
ARX_DEFINE_CLASS(AcDbDimension, AcDbEntity, "DIMENSION")
ARX_DEFINE_CLASS(AcDbAlignedDimension, AcDbDimension, "DIMENSION")
ARX_DEFINE_CLASS(AcDbRotatedDimension, AcDbDimension, "DIMENSION")
ARX_DEFINE_CLASS(AcDbRadialDimension, AcDbDimension, "DIMENSION")
ARX_DEFINE_CLASS(AcDbDiametricDimension, AcDbDimension, "DIMENSION")
ARX_DEFINE_CLASS(AcDb2LineAngularDimension, AcDbDimension, "DIMENSION")
ARX_DEFINE_CLASS(AcDb3PointAngularDimension, AcDbDimension, "DIMENSION")
ARX_DEFINE_CLASS(AcDbOrdinateDimension, AcDbDimension, "DIMENSION")
ARX_DEFINE_CLASS(AcDbArcDimension, AcDbDimension, "ARC_DIMENSION")
ARX_DEFINE_CLASS(AcDbRadialDimensionLarge, AcDbDimension, "LARGE_RADIAL_DIMENSION")
ARX_DEFINE_CLASS(AcDbSymbolTable, AcDbObject, "TABLE")
ARX_DEFINE_CLASS(AcDbBlockTable, AcDbSymbolTable, "TABLE")
ARX_DEFINE_CLASS(AcDbLayerTable, AcDbSymbolTable, "TABLE")
ARX_DEFINE_CLASS(AcDbSymbolTableRecord, AcDbObject, "")
ARX_DEFINE_CLASS(AcDbBlockTableRecord, AcDbSymbolTableRecord, "BLOCK_RECORD")
ARX_DEFINE_CLASS(AcDbLayerTableRecord, AcDbSymbolTableRecord, "LAYER")

namespace arx {

namespace {

// Classes named after DXF types the stand-in does not model, made once per name and parent.
AcRxClass* NamedClass(const std::string& typeName, AcRxClass* parent)
{
    // The parent is part of the key because one type name can turn up both as an entity and as a
    // plain object, and these need different chains. Descriptors are held by pointer and never
    // erased, so their addresses stay good for isDerivedFrom and for objects that refer to them.
    static std::map<std::pair<std::string, AcRxClass*>, std::unique_ptr<AcRxClass>> made;
    // Inserts an empty slot for a new key, so the test below tells first use from a repeat.
    auto& slot = made[{typeName, parent}];
    if (!slot) {
        AcRxClass::Creator creator = nullptr;
        // The object itself is a view of its nearest modelled ancestor.
        for (AcRxClass* c = parent; c && !creator; c = c->myParent()) {
            // One lambda per base: a creator is a plain function pointer and cannot capture c. The
            // walk goes upwards and stops at the first match, so a parent of AcDbEntity yields
            // entities although AcDbObject is also in its chain.
            if (c == AcDbEntity::desc()) creator = [] () -> AcRxObject* { return AcDbEntity::desc()->create(); };
            else if (c == AcDbSymbolTableRecord::desc()) creator = [] () -> AcRxObject* { return AcDbSymbolTableRecord::desc()->create(); };
            else if (c == AcDbSymbolTable::desc()) creator = [] () -> AcRxObject* { return AcDbSymbolTable::desc()->create(); };
            else if (c == AcDbObject::desc()) creator = [] () -> AcRxObject* { return AcDbObject::desc()->create(); };
        }
        // The type name serves as class name and DXF name alike, so an unmodelled type answers
        // with its own DXF name.
        slot = std::make_unique<AcRxClass>(typeName, parent, typeName, creator);
    }
    return slot.get();
}

// Returns the first tag with the code, or 0 if there is none. Callers rely on that 0 as the
// default: a POLYLINE without code 70 becomes a 2D polyline.
int64_t FirstInt(const dxf::Drawing& drawing, std::span<const dxf::Tag> tags, int code)
{
    for (const dxf::Tag& tag : tags) {
        if (tag.code == code) return dxf::IntValue(drawing, tag);
    }
    return 0;
}

// Tests single bits, so other flags don't disturb the choice: 9 (8 + 1) gives a 3D polyline, 17
// (16 + 1) a polygon mesh, and 1 alone falls through to the 2D polyline.
AcRxClass* PolylineClass(int64_t flags)
{
    if (flags & 8) return AcDb3dPolyline::desc();
    if (flags & 16) return AcDbPolygonMesh::desc();
    if (flags & 64) return AcDbPolyFaceMesh::desc();
    return AcDb2dPolyline::desc();
}

// The pair 128 and 64 must be tested first, since either bit alone means another class: 192 is a
// polyface mesh vertex, 128 a face record and 64 a polygon mesh vertex.
AcRxClass* VertexClass(int64_t flags)
{
    if ((flags & 128) && (flags & 64)) return AcDbPolyFaceMeshVertex::desc();
    if (flags & 128) return AcDbFaceRecord::desc();
    if (flags & 64) return AcDbPolygonMeshVertex::desc();
    if (flags & 32) return AcDb3dPolylineVertex::desc();
    return AcDb2dVertex::desc();
}

// The low three bits hold the kind and higher bits are masked off: 33 is 32 + 1, so it gives the
// aligned dimension, and 160 gives 0, the rotated one. A 7 falls to the general dimension class.
AcRxClass* DimensionClass(int64_t type)
{
    switch (type & 7) {
    case 0: return AcDbRotatedDimension::desc();
    case 1: return AcDbAlignedDimension::desc();
    case 2: return AcDb2LineAngularDimension::desc();
    case 3: return AcDbDiametricDimension::desc();
    case 4: return AcDbRadialDimension::desc();
    case 5: return AcDb3PointAngularDimension::desc();
    case 6: return AcDbOrdinateDimension::desc();
    default: return AcDbDimension::desc();
    }
}

// Hashed: every entity of a drawing being opened is looked up here.
const std::unordered_map<std::string_view, AcRxClass* (*)()>& EntityClassesByType()
{
    // Maps to the desc functions, not to descriptors, so a class is built when first looked up.
    // The string_view keys point at literals, which last as long as the program. POLYLINE, VERTEX,
    // DIMENSION and INSERT are left out because ClassOf settles them from their tags first.
    static const std::unordered_map<std::string_view, AcRxClass* (*)()> byType = {
        {"LINE", &AcDbLine::desc},          {"CIRCLE", &AcDbCircle::desc},
        {"ARC", &AcDbArc::desc},            {"ELLIPSE", &AcDbEllipse::desc},
        {"SPLINE", &AcDbSpline::desc},      {"RAY", &AcDbRay::desc},
        {"XLINE", &AcDbXline::desc},        {"LEADER", &AcDbLeader::desc},
        {"LWPOLYLINE", &AcDbPolyline::desc}, {"TEXT", &AcDbText::desc},
        {"ATTRIB", &AcDbAttribute::desc},   {"ATTDEF", &AcDbAttributeDefinition::desc},
        {"ACAD_TABLE", &AcDbTable::desc},   {"MTEXT", &AcDbMText::desc},
        {"3DFACE", &AcDbFace::desc},        {"TOLERANCE", &AcDbFcf::desc},
        {"POINT", &AcDbPoint::desc},        {"SHAPE", &AcDbShape::desc},
        {"SOLID", &AcDbSolid::desc},        {"TRACE", &AcDbTrace::desc},
        {"SEQEND", &AcDbSequenceEnd::desc}, {"HATCH", &AcDbHatch::desc},
        {"MLINE", &AcDbMline::desc},        {"ACAD_PROXY_ENTITY", &AcDbProxyEntity::desc},
        {"VIEWPORT", &AcDbViewport::desc},  {"REGION", &AcDbRegion::desc},
        {"3DSOLID", &AcDb3dSolid::desc},    {"BODY", &AcDbBody::desc},
        {"MULTILEADER", &AcDbMLeader::desc}, {"MLEADER", &AcDbMLeader::desc},
        {"BLOCK", &AcDbBlockBegin::desc},   {"ENDBLK", &AcDbBlockEnd::desc},
        {"IMAGE", &AcDbRasterImage::desc},  {"WIPEOUT", &AcDbWipeout::desc},
        {"OLEFRAME", &AcDbOleFrame::desc},  {"OLE2FRAME", &AcDbOle2Frame::desc},
        {"ARC_DIMENSION", &AcDbArcDimension::desc},
        {"LARGE_RADIAL_DIMENSION", &AcDbRadialDimensionLarge::desc},
    };
    return byType;
}

}  // namespace

namespace {

// The class of an object; with makeNamed false, null where a class of its own would be made.
AcRxClass* ClassOf(const std::string& typeText, dxf::SectionKind section, const dxf::Drawing& drawing,
                   std::span<const dxf::Tag> tags, bool makeNamed)
{
    const std::string_view typeName = typeText;
    // The section is decided first because a type name has meaning only within it: LAYER is a
    // layer record here, but would be an unmodelled entity in the entities section.
    if (section == dxf::SectionKind::Tables) {
        if (typeName == "TABLE") {
            for (const dxf::Tag& tag : tags) {
                // The first code 2 tag names the table and settles the class; later ones are not
                // looked at.
                if (tag.code != 2) continue;
                const std::string tableName = dxf::TextValue(drawing, tag);
                // Has to come before TableClassOf, which would make a class for any other table.
                // The two names must match the ones that function models.
                if (!makeNamed && tableName != "BLOCK_RECORD" && tableName != "LAYER") return nullptr;
                return TableClassOf(tableName);
            }
            // A TABLE without a name tag still gets the general table class.
            return AcDbSymbolTable::desc();
        }
        if (typeName == "LAYER") return AcDbLayerTableRecord::desc();
        if (typeName == "BLOCK_RECORD") return AcDbBlockTableRecord::desc();
        return makeNamed ? NamedClass(typeText, AcDbSymbolTableRecord::desc()) : nullptr;
    }
    // Outside tables, entities and blocks no type is modelled, so even a name found in the entity
    // map gets a class under AcDbObject, or null if none may be made.
    if (section != dxf::SectionKind::Entities && section != dxf::SectionKind::Blocks) {
        return makeNamed ? NamedClass(typeText, AcDbObject::desc()) : nullptr;
    }
    if (typeName == "POLYLINE") return PolylineClass(FirstInt(drawing, tags, 70));
    if (typeName == "VERTEX") return VertexClass(FirstInt(drawing, tags, 70));
    if (typeName == "DIMENSION") return DimensionClass(FirstInt(drawing, tags, 70));
    if (typeName == "INSERT") {
        // An INSERT with more than one row or column is a multiple insert.
        bool multiple = FirstInt(drawing, tags, 70) > 1 || FirstInt(drawing, tags, 71) > 1;
        // Missing counts read as 0 and so mean a plain reference. Code 70 absent with 71 set to 3
        // gives the multiple insert.
        return multiple ? AcDbMInsertBlock::desc() : AcDbBlockReference::desc();
    }
    const auto& byType = EntityClassesByType();
    auto found = byType.find(typeName);
    // The map holds a function, so the descriptor is fetched by this call.
    if (found != byType.end()) return found->second();
    return makeNamed ? NamedClass(typeText, AcDbEntity::desc()) : nullptr;
}

}  // namespace

// Never returns null: where no class is modelled, one is made and kept for later calls.
AcRxClass* ClassOfObject(const std::string& typeText, dxf::SectionKind section, const dxf::Drawing& drawing,
                         std::span<const dxf::Tag> tags)
{
    return ClassOf(typeText, section, drawing, tags, true);
}

// Null tells the caller that the type has no class of its own here. Asking adds nothing to the
// made classes.
AcRxClass* ModelledClassOf(const std::string& typeText, dxf::SectionKind section, const dxf::Drawing& drawing,
                           std::span<const dxf::Tag> tags)
{
    return ClassOf(typeText, section, drawing, tags, false);
}

// The suffix keeps a table's class name apart from that of its records: table LTYPE becomes
// LTYPE_TABLE, while its records are named LTYPE.
AcRxClass* TableClassOf(const std::string& tableName)
{
    if (tableName == "BLOCK_RECORD") return AcDbBlockTable::desc();
    if (tableName == "LAYER") return AcDbLayerTable::desc();
    return NamedClass(tableName + "_TABLE", AcDbSymbolTable::desc());
}

// Null for a null class and for one without a creator. Otherwise the object is new and belongs to
// the caller.
AcRxObject* CreateObjectOf(AcRxClass* objectClass)
{
    return objectClass ? objectClass->create() : nullptr;
}

std::basic_string<ACHAR> ToAchar(const std::string& utf8)
{
    return cadtext::FromUtf8(utf8);
}

std::string FromAchar(const ACHAR* text)
{
    return cadtext::ToUtf8(text);
}

// Folds ASCII letters only. Bytes of other characters in UTF-8 must match exactly, so an accented
// capital differs from its small letter.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        // Subtracting 32 turns a small ASCII letter into its capital: 'k' is 107 and becomes 75,
        // 'K'.
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace arx
