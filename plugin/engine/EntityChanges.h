// What differs between an entity of the old drawing and its counterpart in the new one, group by
// group, judged by the comparison's own rules (engine/EntityComparison.h): for tools that show a
// modified entity's changes beside the comparison's verdict. The comparison itself never calls it.
#pragma once

#include <adslib.h>
#include <dbid.h>
#include <standin_os.h>

#include <cstdint>
#include <vector>

// One item's value as its data list holds it.
struct GroupValue {
    // The host's result type: RTREAL, RTSHORT, RTLONG, RTINT64, RTSTR, RTENAME, RT3DPOINT, RTRESBUF
    // (raw bytes), or RTNONE (5000) for an item without a value and for the side a change lacks.
    int kind = 5000;
    double coordinates[3] = {0, 0, 0};  // a real in [0]; a point's x, y and z
    int64_t integer = 0;                // a short, a long or a 64-bit integer
    // A string; the handle text of the object an entity name names (empty for none); raw bytes as
    // upper-case hex digits.
    TString text;
};

// The value of one data-list item: entity names as the handle text of the object they name.
GroupValue GroupValueOf(const resbuf& item);

struct GroupChange {
    enum Kind { kChanged, kAdded, kRemoved };
    Kind kind = kChanged;
    // Where: 0 is the entity's own list, n its n-th vertex or attribute, counted in the old drawing
    // (in the new one for an added item); partType is that part's type name ("LINE", "VERTEX").
    int part = 0;
    TString partType;
    int groupCode = 0;
    GroupValue oldValue;  // none for an added item
    GroupValue newValue;  // none for a removed item
};

// The comparison's verdict on the two entities (kCompareEqual, kCompareModified or
// kCompareNotComparable, engine/EntityComparison.h; two entities of different classes are modified,
// as the drawing pass has it), and for a modified pair what differs. The two lists are aligned on the
// items the comparison takes as equal, so an inserted item shows as added rather than as a change of
// every item after it; an unmatched item pairs with an unmatched one of the same group code as a
// change. Vertices and attributes are aligned the same way: one that only the new drawing has is an
// added part, its type (group 0) and groups listed as added. Both entities must be closed; they are
// closed again on return, and neither drawing is changed.
int ListEntityChanges(const AcDbObjectId& oldId, const AcDbObjectId& newId, std::vector<GroupChange>& changes);
