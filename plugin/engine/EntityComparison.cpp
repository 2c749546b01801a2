#include "engine/EntityComparison.h"

#include "module/ArxGuards.h"
#include "engine/EntityTypeCatalogue.h"
#include "engine/GroupValueType.h"
#include "settings/SettingsStore.h"

#include <adslib.h>
#include <dbmain.h>
#include <dbsymtb.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

enum WalkResult { kWalkEqual, kWalkDifferent, kWalkNotComparable };

const PointerPairing* g_pointerPairing = nullptr;

// Read afresh for every pair: a change in the settings applies to the next comparison.
IgnoreOptions ReadIgnoreOptions(int32_t typeCode)
{
    IgnoreOptions options;
    options.layer = ReadSettingInt(SETTING_LAYER, 0) != 0;
    options.zAxis = ReadSettingInt(SETTING_ZAXIS, 0) != 0;
    options.colour = ReadSettingInt(SETTING_COLOR, 0) != 0;
    options.linetype = ReadSettingInt(SETTING_LINETYPE, 0) != 0;
    if (typeCode == kTypeText || typeCode == kTypeMText) {
        options.textHeight = ReadSettingInt(SETTING_TEXTHEIGHT, 0) != 0;
    }
    return options;
}

// A damaged value that is no number differs from every number (the difference of NaN compares
// false with anything), and equals another such value.
bool RealsDiffer(double a, double b)
{
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) != std::isnan(b);
    return std::fabs(a - b) > kCompareTolerance;
}

// Pointers of two drawings can never share an entity name, so they are compared by what they
// name: equal when both are null or both name objects with the same handle.
bool PointersDiffer(const resbuf& o, const resbuf& n)
{
    AcDbObjectId oldId, newId;
    bool oldNull = acdbNameNil(o.resval.rlname) || acdbGetObjectId(oldId, o.resval.rlname) != RTNORM;
    bool newNull = acdbNameNil(n.resval.rlname) || acdbGetObjectId(newId, n.resval.rlname) != RTNORM;
    if (oldNull || newNull) return oldNull != newNull;
    if (g_pointerPairing) return !g_pointerPairing->sameObject(oldId, newId);
    return oldId.handle() != newId.handle();
}

// What the lists of one walk name their drawings' table records in: the two drawings, and the
// type of the part walked (the entity, or one of its vertices or attributes), which tells what a
// name group names.
struct NameScope {
    int32_t partType = kTypeUnknown;
    AcDbDatabase* oldDatabase = nullptr;
    AcDbDatabase* newDatabase = nullptr;
};

enum class NameKind { kNone, kRecord, kBlock };

// Groups that hold the name of a symbol table record: linetype, text style, layer, and the
// application and layer names of extended data everywhere; the block of a reference or a
// dimension (a table's too: it is a reference), and the dimension style of a dimension, a leader
// or a tolerance. An attribute's tag (2) and a multiline text's chunks (3) are no names.
NameKind NameKindOf(int code, int32_t partType)
{
    switch (code) {
    case 6:
    case 7:
    case 8:
    case 1001:
    case 1003: return NameKind::kRecord;
    case 2: return partType == kTypeInsert || partType == kTypeDimension ? NameKind::kBlock : NameKind::kNone;
    case 3:
        return partType == kTypeDimension || partType == kTypeLeader || partType == kTypeTolerance ? NameKind::kRecord
                                                                                                  : NameKind::kNone;
    default: return NameKind::kNone;
    }
}

// "*D3", "*U12", "*T1", "*X2", "*E5": a name the host gives the block as it loads, numbered anew
// by every writer. The two spaces are named blocks of a fixed name.
bool IsAnonymousBlockName(const ACHAR* name)
{
    if (name[0] != '*') return false;
    static const ACHAR kModel[] = ACRX_T("*MODEL_SPACE");
    static const ACHAR kPaper[] = ACRX_T("*PAPER_SPACE");
    auto startsWith = [name](const ACHAR* prefix) {
        for (size_t i = 0; prefix[i]; ++i) {
            ACHAR c = name[i];
            if (c >= 'a' && c <= 'z') c = static_cast<ACHAR>(c - 'a' + 'A');
            if (c != prefix[i]) return false;
        }
        return true;
    };
    return !SameRecordName(name, kModel) && !startsWith(kPaper);
}

bool FindBlockRecord(AcDbDatabase* database, const ACHAR* name, AcDbObjectId& id)
{
    if (!database) return false;
    OpenObject<AcDbBlockTable> table;
    if (database->getSymbolTable(table.out(), AcDb::kForRead) != Acad::eOk) return false;
    return table->getAt(name, id) == Acad::eOk && !id.isNull();
}

bool BlockContentsDiffer(const AcDbObjectId& oldRecord, const AcDbObjectId& newRecord);

// Two anonymous block names of a pair: the name is no block's identity, its record is. By handle
// the records are the same one when their handles are. Paired by geometry, the handles of a
// renumbered drawing tell nothing, and records go by their names as every pointer to one does
// (engine/GeometricPairing.h); where the names differ too, the records are the same when they
// hold the same. A dimension's block is its picture, drawn from the groups compared beside it, so
// there it tells nothing more (and its lines would differ as two releases' lines do). A
// release-12 drawing's records have no handles: its names are all there is.
bool AnonymousBlocksDiffer(const ACHAR* oldName, const ACHAR* newName, const NameScope& scope)
{
    const bool namesDiffer = _tcscmp(oldName, newName) != 0;
    if (g_pointerPairing && (!namesDiffer || scope.partType == kTypeDimension)) return false;
    AcDbObjectId oldRecord, newRecord;
    if (!FindBlockRecord(scope.oldDatabase, oldName, oldRecord) || !FindBlockRecord(scope.newDatabase, newName, newRecord)) {
        return namesDiffer;
    }
    const AcDbHandle oldHandle = oldRecord.handle(), newHandle = newRecord.handle();
    if (!oldHandle.isNull() && oldHandle == newHandle) return false;
    if (g_pointerPairing) return BlockContentsDiffer(oldRecord, newRecord);
    return oldHandle.isNull() || newHandle.isNull() ? namesDiffer : true;
}

// Whether two texts of one group differ; names of table records by what they name.
bool TextsDiffer(const ACHAR* a, const ACHAR* b, int code, const NameScope& scope)
{
    const NameKind kind = NameKindOf(code, scope.partType);
    if (kind == NameKind::kBlock && IsAnonymousBlockName(a) && IsAnonymousBlockName(b)) {
        return AnonymousBlocksDiffer(a, b, scope);
    }
    if (_tcscmp(a, b) == 0) return false;
    return kind == NameKind::kNone || !SameRecordName(a, b);
}

bool ChunksDiffer(const resbuf& o, const resbuf& n)
{
    const ads_binary& a = o.resval.rbinary;
    const ads_binary& b = n.resval.rbinary;
    if (a.clen != b.clen) return true;
    return a.clen > 0 && std::memcmp(a.buf, b.buf, static_cast<size_t>(a.clen)) != 0;
}

// Binary chunks (310 to 319) fall in the pointer range of the table; their bytes decide.
constexpr int kComparedChunks = -100;

int KindComparedOf(int code)
{
    int kind = GroupValueType(code);
    // Where the host's list holds a point for a code the table calls a string (110 to 112), the
    // value is compared as what it is; reading a point as text would read garbage.
    const int held = acdbGroupCodeValueType(code);
    if (kind == RTENAME && held == RTRESBUF) return kComparedChunks;
    if (kind != RTNONE && held != RTNONE && held != kind) kind = held;
    return kind;
}

// What may have a group passed over: always, or one option or another.
enum PassReason : uint8_t {
    kPassAlways = 1,
    kPassPaired = 2,  // drawings paired by geometry
    kPassLayer = 4,
    kPassColour = 8,
    kPassLinetype = 16,
    kPassTextHeight = 32,   // of a text
    kPassMTextHeight = 64,  // of a multiline text
};

uint8_t PassReasonsOf(int code)
{
    switch (code) {
    case -1:
    case 330:
    case 360: return kPassAlways;
    // Drawings paired by geometry number their objects apart: an entity's own handle (and the
    // handle texts of extended data) tell nothing then, and pointers compare through the pairing.
    case 5:
    case 105:
    case 1005: return kPassPaired;
    case 8: return kPassLayer;
    case 62: return kPassColour;
    case 6: return kPassLinetype;
    case 40: return kPassTextHeight | kPassMTextHeight;
    case 42:
    case 43: return kPassMTextHeight;
    default: return 0;
    }
}

struct CodeFacts {
    short kind;
    uint8_t passes;
};

CodeFacts FactsOf(int code)
{
    return CodeFacts{static_cast<short>(KindComparedOf(code)), PassReasonsOf(code)};
}

constexpr int kFirstFactsCode = -5;
using FactsTable = std::array<CodeFacts, kGroupValueTypeSize - kFirstFactsCode>;

// Made once, and kept out of the walk that asks it.
[[gnu::noinline]] FactsTable BuildFactsTable()
{
    FactsTable built{};
    for (int c = kFirstFactsCode; c < kGroupValueTypeSize; ++c) {
        built[static_cast<size_t>(c - kFirstFactsCode)] = FactsOf(c);
    }
    return built;
}

// Every item asks: each code's facts are worked out once (neither table changes while the host runs).
inline CodeFacts CodeFactsOf(int code)
{
    static const FactsTable facts = BuildFactsTable();
    if (code < kFirstFactsCode || code >= kGroupValueTypeSize) return FactsOf(code);
    return facts[static_cast<size_t>(code - kFirstFactsCode)];
}

// The reasons that hold for a pair under these options.
uint8_t PassMask(const IgnoreOptions& options, int32_t typeCode)
{
    uint8_t mask = kPassAlways;
    if (g_pointerPairing) mask |= kPassPaired;
    if (options.layer) mask |= kPassLayer;
    if (options.colour) mask |= kPassColour;
    if (options.linetype) mask |= kPassLinetype;
    if (options.textHeight && typeCode == kTypeText) mask |= kPassTextHeight;
    if (options.textHeight && typeCode == kTypeMText) mask |= kPassMTextHeight;
    return mask;
}

bool PassedOver(int code, const IgnoreOptions& options, int32_t typeCode)
{
    return (CodeFactsOf(code).passes & PassMask(options, typeCode)) != 0;
}

bool ValuesDiffer(const resbuf& o, const resbuf& n, int code, int kind, const IgnoreOptions& options, const NameScope& scope)
{
    switch (kind) {
    case RTREAL: return RealsDiffer(o.resval.rreal, n.resval.rreal);
    case RTSHORT: return o.resval.rint != n.resval.rint;
    case RTLONG: return o.resval.rlong != n.resval.rlong;
    case RTSTR: {
        const ACHAR* a = o.resval.rstring ? o.resval.rstring : ACRX_T("");
        const ACHAR* b = n.resval.rstring ? n.resval.rstring : ACRX_T("");
        return TextsDiffer(a, b, code, scope);
    }
    case kComparedChunks: return ChunksDiffer(o, n);
    case RTENAME: return PointersDiffer(o, n);
    case RT3DPOINT:
        return RealsDiffer(o.resval.rpoint[0], n.resval.rpoint[0]) ||
               RealsDiffer(o.resval.rpoint[1], n.resval.rpoint[1]) ||
               (!options.zAxis && RealsDiffer(o.resval.rpoint[2], n.resval.rpoint[2]));
    default: return false;
    }
}

// Walks two data lists in step. On the first walk of an insert, remembers its attributes-follow
// flag (group 66).
WalkResult WalkLists(const resbuf* o, const resbuf* n, const IgnoreOptions& options, int32_t typeCode,
                     bool firstWalk, short& attributesFollow, const NameScope& scope)
{
    const uint8_t passes = PassMask(options, typeCode);
    while (o) {
        if (!n) return kWalkEqual;
        if (options.linetype) {
            // A linetype group that only one list holds is stepped over too.
            if (o->restype == 6) o = o->rbnext;
            if (n->restype == 6) n = n->rbnext;
            if (!o || !n) return kWalkNotComparable;
        }
        if (o->restype != n->restype) return kWalkDifferent;
        const int code = o->restype;
        const CodeFacts facts = CodeFactsOf(code);
        if (!(facts.passes & passes)) {
            if (firstWalk && typeCode == kTypeInsert && code == 66) attributesFollow = o->resval.rint;
            if (ValuesDiffer(*o, *n, code, facts.kind, options, scope)) return kWalkDifferent;
        }
        o = o->rbnext;
        n = n->rbnext;
    }
    return kWalkEqual;
}

// The type of an entity whose data list was just read, so that it is neither erased nor open for
// write and opening it for read would succeed: told by the class its identifier names, without
// the open and close.
bool ClassifyListed(const ads_name name, int32_t& typeCode)
{
    AcDbObjectId id;
    if (acdbGetObjectId(id, name) != RTNORM) return false;
    const AcRxClass* objectClass = id.objectClass();
    if (!objectClass || !objectClass->isDerivedFrom(AcDbEntity::desc())) return false;
    typeCode = ClassifyClass(objectClass);
    return true;
}

ResbufList ReadDataList(const ads_name name)
{
    // Every application's extended data; the one-item list is made once.
    static const ResbufList applications(acutBuildList(RTSTR, ACRX_T("*"), 0));
    return ResbufList(acdbEntGetX(name, applications.get()));
}

// Two definitions hold the same when their entities, in order, are of the same types and their
// data lists agree by the comparison's rules; their handles and owners are passed over while
// pairing is in force, which is when this is asked. A definition that reaches itself through its
// references (only a damaged drawing holds one) ends the descent as a difference.
bool BlockContentsDiffer(const AcDbObjectId& oldRecord, const AcDbObjectId& newRecord)
{
    static int depth = 0;
    constexpr int kDeepestNesting = 16;
    if (depth >= kDeepestNesting) return true;
    struct Descent {
        Descent() { ++depth; }
        ~Descent() { --depth; }
    } descent;

    auto iterate = [](const AcDbObjectId& id) {
        std::unique_ptr<AcDbBlockTableRecordIterator> walk;
        OpenObject<AcDbBlockTableRecord> record;
        if (acdbOpenObject<AcDbBlockTableRecord>(record.out(), id, AcDb::kForRead) != Acad::eOk) return walk;
        AcDbBlockTableRecordIterator* raw = nullptr;
        if (record->newIterator(raw, true, true) == Acad::eOk) walk.reset(raw);
        return walk;
    };
    std::unique_ptr<AcDbBlockTableRecordIterator> oldWalk = iterate(oldRecord);
    std::unique_ptr<AcDbBlockTableRecordIterator> newWalk = iterate(newRecord);
    if (!oldWalk || !newWalk) return true;
    for (; !oldWalk->done() && !newWalk->done(); oldWalk->step(true, true), newWalk->step(true, true)) {
        AcDbObjectId oldId, newId;
        ads_name oldName, newName;
        if (oldWalk->getEntityId(oldId) != Acad::eOk || newWalk->getEntityId(newId) != Acad::eOk ||
            acdbGetAdsName(oldName, oldId) != RTNORM || acdbGetAdsName(newName, newId) != RTNORM) {
            return true;
        }
        int32_t oldType = kTypeUnknown, newType = kTypeUnknown;
        if (!ClassifyByName(oldName, oldType) || !ClassifyByName(newName, newType) || oldType != newType) return true;
        ResbufList oldList = ReadDataList(oldName);
        ResbufList newList = ReadDataList(newName);
        if (!oldList || !newList) return true;
        short attributesFollow = 0;
        const NameScope scope{oldType, oldRecord.database(), newRecord.database()};
        if (WalkLists(oldList.get(), newList.get(), ReadIgnoreOptions(oldType), oldType, true, attributesFollow, scope) !=
            kWalkEqual) {
            return true;
        }
    }
    return !oldWalk->done() || !newWalk->done();
}

}  // namespace

int CompareEntities(AcDbEntity*& oldEntity, AcDbEntity*& newEntity, int32_t typeCode)
{
    // 1. Names and options, with both entities still open as they came.
    if (!oldEntity || !newEntity) return kCompareNotComparable;
    const AcDbObjectId oldId = oldEntity->objectId();
    const AcDbObjectId newId = newEntity->objectId();
    const IgnoreOptions options = ReadIgnoreOptions(typeCode);
    ads_name oldName, newName;
    if (acdbGetAdsName(oldName, oldId) != RTNORM || acdbGetAdsName(newName, newId) != RTNORM) {
        return kCompareNotComparable;
    }

    // 2. - 4. The host gives no data list of an entity open for write: close, read, reopen.
    oldEntity->close();
    newEntity->close();
    oldEntity = nullptr;
    newEntity = nullptr;
    ResbufList oldList = ReadDataList(oldName);
    ResbufList newList = ReadDataList(newName);
    if (acdbOpenAcDbEntity(oldEntity, oldId, AcDb::kForWrite) != Acad::eOk) {
        oldEntity = nullptr;
        return kCompareNotComparable;
    }
    if (acdbOpenAcDbEntity(newEntity, newId, AcDb::kForWrite) != Acad::eOk) {
        newEntity = nullptr;
        return kCompareNotComparable;
    }

    // 5.
    if (!oldList || !newList) return kCompareNotComparable;

    short attributesFollow = 0;
    bool firstWalk = true;
    NameScope scope{typeCode, oldId.database(), newId.database()};
    for (;;) {
        // 6. The lists of the current pair.
        switch (WalkLists(oldList.get(), newList.get(), options, typeCode, firstWalk, attributesFollow, scope)) {
        case kWalkDifferent: return kCompareModified;
        case kWalkNotComparable: return kCompareNotComparable;
        case kWalkEqual: break;
        }
        // 7. Only polylines and inserts with attributes go on into what follows them.
        if (firstWalk) {
            const bool hasSubEntities = typeCode == kTypePolyline || (typeCode == kTypeInsert && attributesFollow != 0);
            if (!hasSubEntities) return kCompareEqual;
            firstWalk = false;
        }

        // 8. The next vertex or attribute of each, up to the end of both sequences.
        ads_name oldNext, newNext;
        if (acdbEntNext(oldName, oldNext) != RTNORM || acdbEntNext(newName, newNext) != RTNORM) {
            return kCompareNotComparable;
        }
        ads_name_set(oldNext, oldName);
        ads_name_set(newNext, newName);
        oldList.reset();
        newList.reset();
        oldList = ReadDataList(oldName);
        newList = ReadDataList(newName);
        if (!oldList || !newList) return kCompareNotComparable;
        int32_t oldType = kTypeUnknown, newType = kTypeUnknown;
        if (!ClassifyListed(oldName, oldType) || !ClassifyListed(newName, newType)) return kCompareNotComparable;
        // One has more vertices or attributes than the other.
        if (oldType != newType) return kCompareModified;
        if (oldType != kTypeVertex && oldType != kTypeAttrib) return kCompareEqual;
        scope.partType = oldType;
    }
}

bool SameRecordName(const ACHAR* a, const ACHAR* b)
{
    for (;; ++a, ++b) {
        ACHAR x = *a, y = *b;
        if (x >= 'a' && x <= 'z') x = static_cast<ACHAR>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<ACHAR>(y - 'a' + 'A');
        if (x != y) return false;
        if (x == 0) return true;
    }
}

ScopedPointerPairing::ScopedPointerPairing(const PointerPairing* pairing) : m_previous(g_pointerPairing)
{
    g_pointerPairing = pairing;
}

ScopedPointerPairing::~ScopedPointerPairing()
{
    g_pointerPairing = m_previous;
}

CompareRules ReadCompareRules(int32_t typeCode)
{
    CompareRules rules;
    rules.options = ReadIgnoreOptions(typeCode);
    rules.typeCode = typeCode;
    rules.partType = typeCode;
    return rules;
}

bool ItemsAgree(const resbuf& oldItem, const resbuf& newItem, const CompareRules& rules)
{
    if (oldItem.restype != newItem.restype) return false;
    const int code = oldItem.restype;
    const NameScope scope{rules.partType, rules.oldDatabase, rules.newDatabase};
    return PassedOver(code, rules.options, rules.typeCode) ||
           !ValuesDiffer(oldItem, newItem, code, CodeFactsOf(code).kind, rules.options, scope);
}

bool ItemSteppedOver(const resbuf& item, const CompareRules& rules)
{
    return rules.options.linetype && item.restype == 6;
}

bool DataListsAgree(const resbuf* oldList, const resbuf* newList, const CompareRules& rules)
{
    short attributesFollow = 0;
    const NameScope scope{rules.partType, rules.oldDatabase, rules.newDatabase};
    return WalkLists(oldList, newList, rules.options, rules.typeCode, false, attributesFollow, scope) == kWalkEqual;
}

ResbufList ReadComparedDataList(const ads_name name)
{
    return ReadDataList(name);
}
