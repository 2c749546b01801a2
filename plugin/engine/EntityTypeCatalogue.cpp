/*
 * Keeps one process-wide table of entity types with on/off flags and turns a run-time class into a
 * type code. The flags and the classifier meet only in the codes: callers build a set from the
 * enabled rows, then look up the code of an entity in it. Classification never reads the flags, so
 * an entity of a disabled type still gets its own code. The settings text replaces the flags as a
 * whole, so it undoes flag changes made before it is applied.
 */
#include "engine/EntityTypeCatalogue.h"

#include "module/ArxGuards.h"
#include "settings/SettingsStore.h"

#include <dbdim.h>
#include <dbents.h>
#include <standin_os.h>
#include <windows.h>

#include <unordered_map>

namespace {

// "UNKOWN" is spelled as the result files and dialogs have always spelled it.
EntityTypeRow g_entityTypes[kEntityTypeRowCount] = {
    {kType3dFace, 1, _T("3DFACE")},       {kType3dSolid, 1, _T("3DSOLID")},
    {kTypeAcadProxy, 1, _T("ACADPROXY")}, {kTypeArc, 1, _T("ARC")},
    {kTypeAttDef, 1, _T("ATTDEF")},       {kTypeAttrib, 1, _T("ATTRIB")},
    {kTypeBody, 1, _T("BODY")},           {kTypeCircle, 1, _T("CIRCLE")},
    {kTypeDimension, 1, _T("DIMENSION")}, {kTypeEllipse, 1, _T("ELLIPSE")},
    {kTypeHatch, 1, _T("HATCH")},         {kTypeImage, 1, _T("IMAGE")},
    {kTypeInsert, 1, _T("INSERT")},       {kTypeLeader, 1, _T("LEADER")},
    {kTypeLine, 1, _T("LINE")},           {kTypeLwPolyline, 1, _T("LWPOLYLINE")},
    {kTypeMline, 1, _T("MLINE")},         {kTypeMText, 1, _T("MTEXT")},
    {kTypeOleFrame, 1, _T("OLEFRAME")},   {kTypeOle2Frame, 1, _T("OLE2FRAME")},
    {kTypePoint, 1, _T("POINT")},         {kTypePolyline, 1, _T("POLYLINE")},
    {kTypeRay, 1, _T("RAY")},             {kTypeRegion, 1, _T("REGION")},
    {kTypeSeqEnd, 1, _T("SEQEND")},       {kTypeShape, 1, _T("SHAPE")},
    {kTypeSolid, 1, _T("SOLID")},         {kTypeSpline, 1, _T("SPLINE")},
    {kTypeText, 1, _T("TEXT")},           {kTypeTolerance, 1, _T("TOLERANCE")},
    {kTypeVertex, 1, _T("VERTEX")},       {kTypeXline, 1, _T("XLINE")},
    {kTypeUnknown, 1, _T("UNKOWN")},
};

// Holds the address of a class's desc() function, not its result, so filling the table asks for no
// class descriptor; ClassifyClass makes the call when it runs the test.
struct ClassTest {
    AcRxClass* (*desc)();
    int32_t typeCode;
};

// Attribute definitions and attributes before texts, OLE frames before their derived class:
// the first class the entity is or derives from wins.
const ClassTest kClassTests[] = {
    {&AcDbPolyline::desc, kTypeLwPolyline},
    {&AcDb2dPolyline::desc, kTypePolyline},
    {&AcDb3dPolyline::desc, kTypePolyline},
    {&AcDbLine::desc, kTypeLine},
    {&AcDbBlockReference::desc, kTypeInsert},
    {&AcDbMText::desc, kTypeMText},
    {&AcDbAttributeDefinition::desc, kTypeAttDef},
    {&AcDbAttribute::desc, kTypeAttrib},
    {&AcDbText::desc, kTypeText},
    {&AcDbSpline::desc, kTypeSpline},
    {&AcDbCircle::desc, kTypeCircle},
    {&AcDbDimension::desc, kTypeDimension},
    {&AcDbArc::desc, kTypeArc},
    {&AcDbEllipse::desc, kTypeEllipse},
    {&AcDbFace::desc, kType3dFace},
    {&AcDb3dSolid::desc, kType3dSolid},
    {&AcDbProxyEntity::desc, kTypeAcadProxy},
    {&AcDbBody::desc, kTypeBody},
    {&AcDbHatch::desc, kTypeHatch},
    {&AcDbRasterImage::desc, kTypeImage},
    {&AcDbLeader::desc, kTypeLeader},
    {&AcDbMline::desc, kTypeMline},
    {&AcDbOleFrame::desc, kTypeOleFrame},
    {&AcDbOle2Frame::desc, kTypeOle2Frame},
    {&AcDbPoint::desc, kTypePoint},
    {&AcDbRay::desc, kTypeRay},
    {&AcDbRegion::desc, kTypeRegion},
    {&AcDbSequenceEnd::desc, kTypeSeqEnd},
    {&AcDbShape::desc, kTypeShape},
    {&AcDbSolid::desc, kTypeSolid},
    {&AcDbFcf::desc, kTypeTolerance},
    {&AcDbTrace::desc, kTypeTrace},
    {&AcDbVertex::desc, kTypeVertex},
    {&AcDbXline::desc, kTypeXline},
};

}  // namespace

// Hands out the table itself, so a flag written through the pointer shows in the next
// BuildEnabledTypeSet.
EntityTypeRow* EntityTypeTable()
{
    return g_entityTypes;
}

int SelectableTypeCount()
{
    // Leaving off one row works because "UNKOWN" is last; a new type's row must go above it.
    return kEntityTypeRowCount - 1;
}

// Searches by code because code and row index part after 29: code 30 has no row, so VERTEX, code
// 31, sits at index 30.
const EntityTypeRow* EntityTypeRowByCode(int32_t typeCode)
{
    for (const EntityTypeRow& row : g_entityTypes) {
        if (row.typeCode == typeCode) return &row;
    }
    return nullptr;
}

const TCHAR* EntityTypeName(int32_t typeCode)
{
    const EntityTypeRow* row = EntityTypeRowByCode(typeCode);
    // The fallback is dereferenced unchecked, so the table must keep its kTypeUnknown row. A
    // trace, code 30, is also named "UNKOWN".
    return row ? row->name : EntityTypeRowByCode(kTypeUnknown)->name;
}

// With every selectable flag off the set is empty, which EntityPairing takes as no filter at all.
EnabledTypeSet BuildEnabledTypeSet()
{
    EnabledTypeSet codes;
    for (int i = 0; i < SelectableTypeCount(); ++i) {
        if (g_entityTypes[i].enabled) codes.insert(g_entityTypes[i].typeCode);
    }
    return codes;
}

void ResetEntityTypeTable()
{
    for (EntityTypeRow& row : g_entityTypes) row.enabled = 1;
}

void ApplyEntityTypeSetting()
{
    TCHAR buffer[kTextBufferSize] = {0};
    ReadSettingText(SETTING_ENTITIES, SETTING_DEFAULT_TEXT, buffer);
    // Holds row indices, not type codes: "LINE, arc" gives 14 and 3, and XLINE would give 31
    // although its code is 32.
    std::set<int> named;
    const TString names = buffer;
    for (size_t start = 0; start <= names.size();) {
        size_t end = names.find(_T(','), start);
        if (end == TString::npos) end = names.size();
        TString name = names.substr(start, end - start);
        while (!name.empty() && name.front() == _T(' ')) name.erase(0, 1);
        while (!name.empty() && name.back() == _T(' ')) name.pop_back();
        for (int i = 0; i < SelectableTypeCount(); ++i) {
            if (!name.empty() && lstrcmpi(name.c_str(), g_entityTypes[i].name) == 0) named.insert(i);
        }
        // Steps past the comma. After the last name this is size + 1, which ends the loop before
        // substr could get a start beyond the text.
        start = end + 1;
    }
    // At least one type always takes part, as the entity types dialog insists.
    if (named.empty()) return;
    for (int i = 0; i < SelectableTypeCount(); ++i) g_entityTypes[i].enabled = named.count(i) ? 1 : 0;
}

int32_t ClassifyEntity(const AcDbEntity* entity)
{
    return entity ? ClassifyClass(entity->isA()) : kTypeUnknown;
}

// The map has no lock, so calls must stay on one thread. Classes outside the catalogue are kept
// too, as kTypeUnknown.
int32_t ClassifyClass(const AcRxClass* objectClass)
{
    if (!objectClass) return kTypeUnknown;
    // The answer depends on the run-time class alone: each class is tested once, in the table's
    // order, and its code kept for the next entity of that class.
    static std::unordered_map<const AcRxClass*, int32_t> codeOfClass;
    auto known = codeOfClass.find(objectClass);
    if (known != codeOfClass.end()) return known->second;
    int32_t code = kTypeUnknown;
    for (const ClassTest& test : kClassTests) {
        if (objectClass->isDerivedFrom(test.desc())) {
            code = test.typeCode;
            break;
        }
    }
    codeOfClass.emplace(objectClass, code);
    return code;
}

// On false typeCode is left as it was; an entity outside the catalogue still returns true, with
// kTypeUnknown. An entity already open for write cannot be opened here, so close it first.
bool ClassifyByName(const ads_name name, int32_t& typeCode)
{
    AcDbObjectId id;
    if (acdbGetObjectId(id, name) != RTNORM) return false;
    OpenObject<AcDbEntity> entity;
    if (acdbOpenAcDbEntity(entity.out(), id, AcDb::kForRead) != Acad::eOk) return false;
    typeCode = ClassifyEntity(entity.get());
    return true;
}
