// Whether an entity of the old drawing and its counterpart in the new one are equal: their data
// lists walked in step under the user's ignore options, with polyline vertices and block
// attributes walked after their owner.
#pragma once

#include "module/ArxGuards.h"

#include <adslib.h>

#include <cstdint>

class AcDbEntity;
class AcDbDatabase;

enum CompareStatus {
    kCompareEqual = 0,
    kCompareModified = 1,
    kCompareDeleted = 2,       // only the drawing pass gives this
    kCompareNotComparable = 3,
};

// Both entities come open for write. The call closes them, reads their data lists and opens them
// again for write into the same references; a reference that could not be reopened comes back
// null, and the caller must look at both. Returns equal, modified or not comparable.
int CompareEntities(AcDbEntity*& oldEntity, AcDbEntity*& newEntity, int32_t typeCode);

// Two reals (and coordinates) differ when they are further apart than this.
constexpr double kCompareTolerance = 1e-8;

// Names of symbol table records: the host finds a record by its name in any case of ASCII
// letters, so a table cannot hold two names that differ only so, and one writer's "STANDARD" is
// another's "Standard".
bool SameRecordName(const ACHAR* a, const ACHAR* b);

class AcDbObjectId;

// Whether a pointer of the old drawing and one of the new name the same object, when the two
// drawings' handles are not the same numbering (engine/GeometricPairing.h).
class PointerPairing {
public:
    virtual ~PointerPairing() = default;
    virtual bool sameObject(const AcDbObjectId& oldId, const AcDbObjectId& newId) const = 0;
};

// While one is in force, pointers compare through it; else by the handles they name. The
// comparison runs on one thread, and the scope puts back what was in force before.
class ScopedPointerPairing {
public:
    explicit ScopedPointerPairing(const PointerPairing* pairing);
    ~ScopedPointerPairing();
    ScopedPointerPairing(const ScopedPointerPairing&) = delete;
    ScopedPointerPairing& operator=(const ScopedPointerPairing&) = delete;

private:
    const PointerPairing* m_previous;
};

// ---- The walk's rules, for tools that show what differs (engine/EntityChanges.h) ----

// The five ignore options of the settings file; text height only counts for texts and multiline texts.
struct IgnoreOptions {
    bool layer = false;
    bool textHeight = false;
    bool zAxis = false;
    bool colour = false;
    bool linetype = false;
};

// What the comparison of one pair goes by: the options as read for the old entity's type, and that type.
struct CompareRules {
    IgnoreOptions options;
    int32_t typeCode = 0;
    // The part whose items are compared (the entity, or one of its vertices or attributes), which
    // tells what a name group names, and the two drawings that names are looked up in: names of
    // anonymous blocks compare by the records they name, which needs both (without them, as names).
    int32_t partType = 0;
    AcDbDatabase* oldDatabase = nullptr;
    AcDbDatabase* newDatabase = nullptr;
};

// Read afresh from the settings file, as every comparison reads them.
CompareRules ReadCompareRules(int32_t typeCode);
// Two items the walk meets at the same place count as equal: the same group code, and the group is
// passed over or the values agree.
bool ItemsAgree(const resbuf& oldItem, const resbuf& newItem, const CompareRules& rules);
// An item the walk steps over even where the other list lacks it (a linetype while LINETYPE is on).
bool ItemSteppedOver(const resbuf& item, const CompareRules& rules);
// The walk of two whole lists, as for a vertex or an attribute: true when it finds them equal.
bool DataListsAgree(const resbuf* oldList, const resbuf* newList, const CompareRules& rules);
// An entity's data list as the comparison reads it: every application's extended data included.
ResbufList ReadComparedDataList(const ads_name name);
