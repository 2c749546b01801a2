#include "engine/EntityChanges.h"

#include "engine/EntityComparison.h"
#include "engine/EntityTypeCatalogue.h"
#include "module/ArxGuards.h"

#include <adslib.h>
#include <dbmain.h>

#include <algorithm>

namespace {

// Past this many cells the middle of two lists is paired in step instead of aligned: a hatch or a
// spline of thousands of points edited all over would otherwise cost the product of their lengths.
constexpr size_t kMaxAlignmentCells = size_t(4) << 20;

// One step of an alignment: both sides agree, or an item of one side has no partner.
struct AlignedStep {
    int oldIndex;  // -1 when only the new side has the item
    int newIndex;  // -1 when only the old side has it
};

// The two sequences aligned on their longest common subsequence of agreeing pairs: common head and
// tail first, the middle by dynamic programming where it is small enough, else pair by pair.
template <class Agree>
std::vector<AlignedStep> Align(int oldCount, int newCount, Agree agree)
{
    std::vector<AlignedStep> steps;
    int head = 0;
    while (head < oldCount && head < newCount && agree(head, head)) ++head;
    int tail = 0;
    while (tail < oldCount - head && tail < newCount - head && agree(oldCount - 1 - tail, newCount - 1 - tail)) ++tail;
    for (int i = 0; i < head; ++i) steps.push_back({i, i});

    const int a = oldCount - head - tail;
    const int b = newCount - head - tail;
    if (static_cast<size_t>(a + 1) * static_cast<size_t>(b + 1) <= kMaxAlignmentCells) {
        // length[i][j]: the longest agreeing subsequence of old[i..] and new[j..]; the top bit
        // remembers whether old[i] and new[j] agree.
        const size_t width = static_cast<size_t>(b) + 1;
        std::vector<uint32_t> length((static_cast<size_t>(a) + 1) * width, 0);
        constexpr uint32_t kAgrees = 0x80000000u;
        auto at = [&](int i, int j) -> uint32_t& { return length[static_cast<size_t>(i) * width + static_cast<size_t>(j)]; };
        for (int i = a - 1; i >= 0; --i) {
            for (int j = b - 1; j >= 0; --j) {
                if (agree(head + i, head + j)) at(i, j) = ((at(i + 1, j + 1) & ~kAgrees) + 1) | kAgrees;
                else at(i, j) = std::max(at(i + 1, j) & ~kAgrees, at(i, j + 1) & ~kAgrees);
            }
        }
        int i = 0, j = 0;
        while (i < a && j < b) {
            if (at(i, j) & kAgrees) {
                steps.push_back({head + i++, head + j++});
            } else if ((at(i + 1, j) & ~kAgrees) >= (at(i, j + 1) & ~kAgrees)) {
                steps.push_back({head + i++, -1});
            } else {
                steps.push_back({-1, head + j++});
            }
        }
        for (; i < a; ++i) steps.push_back({head + i, -1});
        for (; j < b; ++j) steps.push_back({-1, head + j});
    } else {
        // In step, as the comparison walks: an agreeing pair stays a pair, the rest has no partner.
        for (int k = 0; k < std::max(a, b); ++k) {
            const bool both = k < a && k < b;
            if (both && agree(head + k, head + k)) {
                steps.push_back({head + k, head + k});
                continue;
            }
            if (k < a) steps.push_back({head + k, -1});
            if (k < b) steps.push_back({-1, head + k});
        }
    }
    for (int k = tail; k > 0; --k) steps.push_back({oldCount - k, newCount - k});
    return steps;
}

// The unmatched items between two agreeing pairs of an alignment, pairing up items of the same key
// in order; what stays alone was removed or added.
struct Pairing {
    std::vector<std::pair<int, int>> pairs;  // old index, new index
    std::vector<int> removed;
    std::vector<int> added;
};

template <class KeyOld, class KeyNew>
std::vector<Pairing> PairUnmatched(const std::vector<AlignedStep>& steps, KeyOld keyOld, KeyNew keyNew)
{
    std::vector<Pairing> runs;
    std::vector<int> olds, news;
    auto flush = [&]() {
        if (olds.empty() && news.empty()) return;
        Pairing run;
        std::vector<bool> taken(news.size(), false);
        size_t from = 0;  // pairs keep the order of both sides
        for (int o : olds) {
            size_t found = news.size();
            for (size_t k = from; k < news.size(); ++k) {
                if (!taken[k] && keyOld(o) == keyNew(news[k])) {
                    found = k;
                    break;
                }
            }
            if (found == news.size()) {
                run.removed.push_back(o);
                continue;
            }
            taken[found] = true;
            from = found + 1;
            run.pairs.push_back({o, news[found]});
        }
        for (size_t k = 0; k < news.size(); ++k) {
            if (!taken[k]) run.added.push_back(news[k]);
        }
        runs.push_back(std::move(run));
        olds.clear();
        news.clear();
    };
    for (const AlignedStep& step : steps) {
        if (step.oldIndex >= 0 && step.newIndex >= 0) {
            flush();
        } else if (step.oldIndex >= 0) {
            olds.push_back(step.oldIndex);
        } else {
            news.push_back(step.newIndex);
        }
    }
    flush();
    return runs;
}

TString HandleTextOf(const AcDbObjectId& id)
{
    ACHAR digits[17] = {0};
    id.handle().getIntoAsciiBuffer(digits, 17);
    return digits;
}


// One list the alignment works on: its items in order, less those the walk steps over anyway.
struct PartList {
    ResbufList list;
    std::vector<const resbuf*> items;
    int32_t typeCode = kTypeUnknown;
};

void CollectItems(PartList& part, const CompareRules& rules)
{
    part.items.clear();
    for (const resbuf* item = part.list.get(); item; item = item->rbnext) {
        if (!ItemSteppedOver(*item, rules)) part.items.push_back(item);
    }
}

// Groups that say nothing of their own about an added or removed vertex or attribute: its name, its
// handle, its subclass markers and its owner.
bool NamesNothing(int code)
{
    return code == -1 || code == 5 || code == 100 || code == 330 || code == 360;
}

void ListWholePart(const PartList& part, int partNumber, GroupChange::Kind kind, std::vector<GroupChange>& changes)
{
    const TString type = EntityTypeName(part.typeCode);
    for (const resbuf* item : part.items) {
        if (NamesNothing(item->restype)) continue;
        GroupChange change;
        change.kind = kind;
        change.part = partNumber;
        change.partType = type;
        change.groupCode = item->restype;
        (kind == GroupChange::kAdded ? change.newValue : change.oldValue) = GroupValueOf(*item);
        changes.push_back(std::move(change));
    }
}

// The changes between two lists of one part (the entity, or a vertex or attribute of both).
void ListItemChanges(const PartList& oldPart, const PartList& newPart, int partNumber, const CompareRules& entityRules,
                     std::vector<GroupChange>& changes)
{
    CompareRules rules = entityRules;
    rules.partType = oldPart.typeCode;
    const auto& olds = oldPart.items;
    const auto& news = newPart.items;
    const std::vector<AlignedStep> steps =
        Align(static_cast<int>(olds.size()), static_cast<int>(news.size()),
              [&](int i, int j) { return ItemsAgree(*olds[static_cast<size_t>(i)], *news[static_cast<size_t>(j)], rules); });
    auto codeOld = [&](int i) { return static_cast<int>(olds[static_cast<size_t>(i)]->restype); };
    auto codeNew = [&](int j) { return static_cast<int>(news[static_cast<size_t>(j)]->restype); };
    const TString type = EntityTypeName(oldPart.typeCode);
    for (const Pairing& run : PairUnmatched(steps, codeOld, codeNew)) {
        auto add = [&](GroupChange::Kind kind, int i, int j) {
            GroupChange change;
            change.kind = kind;
            change.part = partNumber;
            change.partType = type;
            if (i >= 0) change.oldValue = GroupValueOf(*olds[static_cast<size_t>(i)]);
            if (j >= 0) change.newValue = GroupValueOf(*news[static_cast<size_t>(j)]);
            change.groupCode = i >= 0 ? codeOld(i) : codeNew(j);
            changes.push_back(std::move(change));
        };
        for (const auto& [i, j] : run.pairs) {
            // Equal items that the alignment could not keep in order moved: gone here, new there.
            if (ItemsAgree(*olds[static_cast<size_t>(i)], *news[static_cast<size_t>(j)], rules)) {
                add(GroupChange::kRemoved, i, -1);
                add(GroupChange::kAdded, -1, j);
                continue;
            }
            add(GroupChange::kChanged, i, j);
        }
        for (int i : run.removed) add(GroupChange::kRemoved, i, -1);
        for (int j : run.added) add(GroupChange::kAdded, -1, j);
    }
}

// The vertices or attributes that follow an entity, up to (not including) the end of the sequence.
std::vector<PartList> SubEntities(const ads_name owner, const CompareRules& rules)
{
    std::vector<PartList> parts;
    ads_name current;
    ads_name_set(owner, current);
    for (;;) {
        ads_name next;
        if (acdbEntNext(current, next) != RTNORM) break;
        ads_name_set(next, current);
        PartList part;
        if (!ClassifyByName(current, part.typeCode)) break;
        if (part.typeCode != kTypeVertex && part.typeCode != kTypeAttrib) break;
        part.list = ReadComparedDataList(current);
        if (!part.list) break;
        CollectItems(part, rules);
        parts.push_back(std::move(part));
    }
    return parts;
}

short AttributesFollow(const PartList& part)
{
    for (const resbuf* item : part.items) {
        if (item->restype == 66) return item->resval.rint;
    }
    return 0;
}

bool HasSubEntities(const PartList& part, int32_t typeCode)
{
    return typeCode == kTypePolyline || (typeCode == kTypeInsert && AttributesFollow(part) != 0);
}

// The comparison's own verdict, from the same call the drawing pass makes.
int Verdict(const AcDbObjectId& oldId, const AcDbObjectId& newId, int32_t& typeCode)
{
    AcDbEntity* oldEntity = nullptr;
    AcDbEntity* newEntity = nullptr;
    if (acdbOpenAcDbEntity(oldEntity, oldId, AcDb::kForWrite) != Acad::eOk) return kCompareNotComparable;
    // Closed on every way out, a failed allocation's included, whatever the comparison reopened.
    const OpenThrough<AcDbEntity> oldHeld(oldEntity);
    if (acdbOpenAcDbEntity(newEntity, newId, AcDb::kForWrite) != Acad::eOk) return kCompareNotComparable;
    const OpenThrough<AcDbEntity> newHeld(newEntity);
    typeCode = ClassifyEntity(oldEntity);
    if (oldEntity->isA() != newEntity->isA()) return kCompareModified;
    return CompareEntities(oldEntity, newEntity, typeCode);
}

}  // namespace

GroupValue GroupValueOf(const resbuf& item)
{
    GroupValue value;
    value.kind = acdbGroupCodeValueType(item.restype);
    switch (value.kind) {
    case RTREAL: value.coordinates[0] = item.resval.rreal; break;
    case RT3DPOINT:
        for (int k = 0; k < 3; ++k) value.coordinates[k] = item.resval.rpoint[k];
        break;
    case RTSHORT: value.integer = item.resval.rint; break;
    case RTLONG: value.integer = item.resval.rlong; break;
    case RTINT64: value.integer = item.resval.mnInt64; break;
    case RTSTR: value.text = item.resval.rstring ? item.resval.rstring : ACRX_T(""); break;
    case RTENAME: {
        AcDbObjectId id;
        if (!acdbNameNil(item.resval.rlname) && acdbGetObjectId(id, item.resval.rlname) == RTNORM) value.text = HandleTextOf(id);
        break;
    }
    case RTRESBUF: {
        const ads_binary& bytes = item.resval.rbinary;
        static const char kDigits[] = "0123456789ABCDEF";
        for (short k = 0; k < bytes.clen; ++k) {
            const auto byte = static_cast<unsigned char>(bytes.buf[k]);
            value.text += static_cast<TCHAR>(kDigits[byte >> 4]);
            value.text += static_cast<TCHAR>(kDigits[byte & 15]);
        }
        break;
    }
    default: value.kind = RTNONE; break;
    }
    return value;
}

int ListEntityChanges(const AcDbObjectId& oldId, const AcDbObjectId& newId, std::vector<GroupChange>& changes)
{
    changes.clear();
    int32_t typeCode = kTypeUnknown;
    const int verdict = Verdict(oldId, newId, typeCode);
    if (verdict != kCompareModified) return verdict;

    CompareRules rules = ReadCompareRules(typeCode);
    rules.oldDatabase = oldId.database();
    rules.newDatabase = newId.database();
    ads_name oldName, newName;
    if (acdbGetAdsName(oldName, oldId) != RTNORM || acdbGetAdsName(newName, newId) != RTNORM) return kCompareNotComparable;
    PartList oldPart, newPart;
    oldPart.list = ReadComparedDataList(oldName);
    newPart.list = ReadComparedDataList(newName);
    if (!oldPart.list || !newPart.list) return kCompareNotComparable;
    oldPart.typeCode = typeCode;
    newPart.typeCode = typeCode;
    CollectItems(oldPart, rules);
    CollectItems(newPart, rules);
    ListItemChanges(oldPart, newPart, 0, rules, changes);

    // Vertices and attributes, on each side that has them (an insert may have gained them).
    const std::vector<PartList> oldSubs = HasSubEntities(oldPart, typeCode) ? SubEntities(oldName, rules) : std::vector<PartList>();
    const std::vector<PartList> newSubs = HasSubEntities(newPart, typeCode) ? SubEntities(newName, rules) : std::vector<PartList>();
    const std::vector<AlignedStep> steps = Align(static_cast<int>(oldSubs.size()), static_cast<int>(newSubs.size()), [&](int i, int j) {
        const PartList& o = oldSubs[static_cast<size_t>(i)];
        const PartList& n = newSubs[static_cast<size_t>(j)];
        CompareRules partRules = rules;
        partRules.partType = o.typeCode;
        return o.typeCode == n.typeCode && DataListsAgree(o.list.get(), n.list.get(), partRules);
    });
    auto typeOld = [&](int i) { return static_cast<int>(oldSubs[static_cast<size_t>(i)].typeCode); };
    auto typeNew = [&](int j) { return static_cast<int>(newSubs[static_cast<size_t>(j)].typeCode); };
    for (const Pairing& run : PairUnmatched(steps, typeOld, typeNew)) {
        for (const auto& [i, j] : run.pairs) {
            ListItemChanges(oldSubs[static_cast<size_t>(i)], newSubs[static_cast<size_t>(j)], i + 1, rules, changes);
        }
        for (int i : run.removed) ListWholePart(oldSubs[static_cast<size_t>(i)], i + 1, GroupChange::kRemoved, changes);
        for (int j : run.added) ListWholePart(newSubs[static_cast<size_t>(j)], j + 1, GroupChange::kAdded, changes);
    }
    return verdict;
}
