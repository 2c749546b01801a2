// The catalogue of entity types the comparison knows: a type code, a name and an enabled flag per
// row, and the classifier that gives any entity exactly one type code.
#pragma once

#include <adslib.h>
#include <tchar.h>

#include <cstdint>
#include <set>

class AcDbEntity;

struct EntityTypeRow {
    int32_t typeCode;
    int32_t enabled;
    const TCHAR* name;
};

enum EntityTypeCode : int32_t {
    kType3dFace = 0,
    kType3dSolid = 1,
    kTypeAcadProxy = 2,
    kTypeArc = 3,
    kTypeAttDef = 4,
    kTypeAttrib = 5,
    kTypeBody = 6,
    kTypeCircle = 7,
    kTypeDimension = 8,
    kTypeEllipse = 9,
    kTypeHatch = 10,
    kTypeImage = 11,
    kTypeInsert = 12,
    kTypeLeader = 13,
    kTypeLine = 14,
    kTypeLwPolyline = 15,
    kTypeMline = 16,
    kTypeMText = 17,
    kTypeOleFrame = 18,
    kTypeOle2Frame = 19,
    kTypePoint = 20,
    kTypePolyline = 21,
    kTypeRay = 22,
    kTypeRegion = 23,
    kTypeSeqEnd = 24,
    kTypeShape = 25,
    kTypeSolid = 26,
    kTypeSpline = 27,
    kTypeText = 28,
    kTypeTolerance = 29,
    kTypeTrace = 30,  // no row: traces never take part in a comparison
    kTypeVertex = 31,
    kTypeXline = 32,
    kTypeUnknown = 33,
};

constexpr int kEntityTypeRowCount = 33;

typedef std::set<int32_t> EnabledTypeSet;

// The process-wide table: 33 rows, every flag on when the module loads.
EntityTypeRow* EntityTypeTable();
int SelectableTypeCount();  // 32: every row but "UNKOWN"
// The row of a type code, or null for a code without a row (traces, 30).
const EntityTypeRow* EntityTypeRowByCode(int32_t typeCode);
const TCHAR* EntityTypeName(int32_t typeCode);
// The codes of the selectable rows whose flag is on, in table order.
EnabledTypeSet BuildEnabledTypeSet();
// Turns every flag on again, as a fresh load of the module does.
void ResetEntityTypeTable();
// The types of the settings' ENTITIES key, names of selectable rows in any case separated by commas,
// take part and the others do not; without the key, or when it names no selectable row, the flags
// stay as they are. Read once as the module loads (a tool's comparison of chosen types).
void ApplyEntityTypeSetting();

// The type code of an open entity, by its run-time class; 33 for a missing entity or a class
// outside the catalogue. The order of the tests decides where one class derives from another.
int32_t ClassifyEntity(const AcDbEntity* entity);
// The same for a run-time class (an entity's isA(), or the class an object identifier names).
int32_t ClassifyClass(const AcRxClass* objectClass);
// The type code of the entity an entity name names, opened for read just to classify it and closed
// again; false when the name names no entity that can be opened for read.
bool ClassifyByName(const ads_name name, int32_t& typeCode);
