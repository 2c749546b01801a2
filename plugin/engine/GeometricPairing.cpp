#include "engine/GeometricPairing.h"

#include "module/ArxGuards.h"
#include "engine/GroupValueType.h"
#include "settings/SettingsStore.h"

#include <adslib.h>
#include <dbsymtb.h>
#include <standin_os.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>

namespace {

// Geometry as the pairing reads it: what an entity is and where, in the order its list holds it.
struct Signature {
    AcDbObjectId id;
    uint64_t handle = 0;
    const AcRxClass* entityClass = nullptr;
    TString layer;
    TString texts;                // texts and names (1, 2, 3), each ended by a zero
    std::vector<double> values;   // coordinates and reals, vertices' after their owner's
    std::vector<double> points;   // x, y, z of each point, for the near pairing
    double anchor[3] = {0, 0, 0}; // the first point
    double centre[3] = {0, 0, 0}; // the mean of the points
    double size = 0;              // the points' span, or twice a radius or height
    bool paired = false;
};

// Coordinates fall into cells this much larger than the tolerance; a value near a cell's edge is
// looked for in the neighbour cell too, so that two values within the tolerance always meet.
constexpr double kCellSize = kCompareTolerance * 64;

double Distance(const double a[3], const double b[3])
{
    double sum = 0;
    for (int axis = 0; axis < 3; ++axis) sum += (a[axis] - b[axis]) * (a[axis] - b[axis]);
    return std::sqrt(sum);
}

bool IsGeometryCode(int code)
{
    return (code >= 10 && code <= 18) || (code >= 38 && code <= 59) || code == 210;
}

bool IsTextCode(int code)
{
    return code == 1 || code == 2 || code == 3;
}

void AddList(const resbuf* item, Signature& signature, bool withZ, size_t& points, bool ownGroups)
{
    for (; item; item = item->rbnext) {
        const int code = item->restype;
        if (ownGroups && code == 8 && item->resval.rstring) signature.layer = item->resval.rstring;
        if (ownGroups && IsTextCode(code) && acdbGroupCodeValueType(code) == RTSTR) {
            if (item->resval.rstring) signature.texts += item->resval.rstring;
            signature.texts += TCHAR(0);
            continue;
        }
        if (!IsGeometryCode(code)) continue;
        const int held = acdbGroupCodeValueType(code);
        if (held == RT3DPOINT && code == 210) {
            // The extrusion is a direction, no place: it tells twins apart but moves nothing.
            signature.values.insert(signature.values.end(), item->resval.rpoint, item->resval.rpoint + 3);
        } else if (held == RT3DPOINT) {
            const double* p = item->resval.rpoint;
            if (points == 0) std::copy(p, p + 3, signature.anchor);
            for (int axis = 0; axis < 3; ++axis) signature.centre[axis] += withZ || axis < 2 ? p[axis] : 0;
            ++points;
            signature.points.insert(signature.points.end(), p, p + 3);
            signature.values.push_back(p[0]);
            signature.values.push_back(p[1]);
            if (withZ) signature.values.push_back(p[2]);
        } else if (held == RTREAL) {
            signature.values.push_back(item->resval.rreal);
            if (ownGroups && code == 40 && std::isfinite(item->resval.rreal)) {
                signature.size = std::max(signature.size, 2 * std::fabs(item->resval.rreal));
            }
        }
    }
}

// Whether a data list is of the type: its group 0 (after the entity name) says so.
bool IsTypeItem(const resbuf* list, const ACHAR* typeName)
{
    for (; list; list = list->rbnext) {
        if (list->restype == 0) return list->resval.rstring && _tcscmp(list->resval.rstring, typeName) == 0;
    }
    return false;
}

// The signature of one entity: its own list and, for a polyline, its vertices'.
bool ReadSignature(const AcDbObjectId& id, bool withZ, Signature& signature)
{
    ads_name name;
    if (acdbGetAdsName(name, id) != RTNORM) return false;
    ResbufList list(acdbEntGet(name));
    if (!list) return false;
    signature.id = id;
    signature.handle = id.handle().value();
    signature.entityClass = id.objectClass();
    size_t points = 0;
    AddList(list.get(), signature, withZ, points, true);
    if (IsTypeItem(list.get(), ACRX_T("POLYLINE"))) {
        ads_name vertex;
        ads_name_set(name, vertex);
        for (;;) {
            ads_name next;
            if (acdbEntNext(vertex, next) != RTNORM) break;
            ads_name_set(next, vertex);
            ResbufList vertexList(acdbEntGet(vertex));
            if (!IsTypeItem(vertexList.get(), ACRX_T("VERTEX"))) break;
            AddList(vertexList.get(), signature, withZ, points, false);
        }
    }
    if (points > 0) {
        for (double& axis : signature.centre) axis /= static_cast<double>(points);
        double low[3], high[3];
        std::copy(signature.anchor, signature.anchor + 3, low);
        std::copy(signature.anchor, signature.anchor + 3, high);
        for (size_t i = 0; i + 2 < signature.points.size(); i += 3) {
            for (int axis = 0; axis < 3; ++axis) {
                low[axis] = std::min(low[axis], signature.points[i + axis]);
                high[axis] = std::max(high[axis], signature.points[i + axis]);
            }
        }
        const double span = Distance(low, high);
        if (std::isfinite(span)) signature.size = std::max(signature.size, span);
    }
    return true;
}

bool SameKind(const Signature& a, const Signature& b, bool byLayer)
{
    return a.entityClass == b.entityClass && (!byLayer || a.layer == b.layer);
}

bool SameGeometry(const Signature& a, const Signature& b, bool byLayer)
{
    if (!SameKind(a, b, byLayer) || a.texts != b.texts || a.values.size() != b.values.size()) return false;
    for (size_t i = 0; i < a.values.size(); ++i) {
        const double x = a.values[i], y = b.values[i];
        if (std::isnan(x) || std::isnan(y) ? std::isnan(x) != std::isnan(y) : std::fabs(x - y) > kCompareTolerance) {
            return false;
        }
    }
    return true;
}

uint64_t Mix(uint64_t seed, uint64_t value)
{
    return seed ^ (value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2));
}

uint64_t KindHash(const Signature& signature, bool byLayer)
{
    uint64_t hash = Mix(0, reinterpret_cast<uintptr_t>(signature.entityClass));
    if (byLayer) hash = Mix(hash, std::hash<TString>()(signature.layer));
    return hash;
}

int64_t Cell(double value, double size)
{
    const double scaled = std::floor(value / size);
    if (!(std::fabs(scaled) < 4e18)) return std::isnan(value) ? 0 : (value < 0 ? -1 : 1) * 4000000000000000000ll;
    return static_cast<int64_t>(scaled);
}

// The exact pairing's key: kind, texts, the number of values and the anchor's cell.
uint64_t ExactKey(const Signature& s, bool byLayer, const int64_t cell[3])
{
    uint64_t hash = Mix(KindHash(s, byLayer), std::hash<TString>()(s.texts));
    hash = Mix(hash, s.values.size());
    for (int axis = 0; axis < 3; ++axis) hash = Mix(hash, static_cast<uint64_t>(cell[axis]));
    return hash;
}

// The cells a point within the tolerance of this one may fall in: one or two per axis.
template <typename Visit>
void ForNeighbourCells(const double point[3], double size, double reach, Visit visit)
{
    int64_t low[3], high[3];
    for (int axis = 0; axis < 3; ++axis) {
        low[axis] = Cell(point[axis] - reach, size);
        high[axis] = Cell(point[axis] + reach, size);
    }
    int64_t cell[3];
    for (cell[0] = low[0]; cell[0] <= high[0]; ++cell[0])
        for (cell[1] = low[1]; cell[1] <= high[1]; ++cell[1])
            for (cell[2] = low[2]; cell[2] <= high[2]; ++cell[2]) visit(cell);
}

// The points of two entities that stayed where they were, point for point.
size_t PointsKept(const Signature& a, const Signature& b)
{
    size_t kept = 0;
    const size_t count = std::min(a.points.size(), b.points.size());
    for (size_t i = 0; i + 2 < count; i += 3) {
        if (Distance(&a.points[i], &b.points[i]) <= kCompareTolerance) ++kept;
    }
    return kept;
}

// How far apart two entities of one kind lie: where they start and where their middle is. One
// that kept more of its points in place is nearer: of two outlines moved apart on one side, each
// keeps the points of the other side.
double Apart(const Signature& a, const Signature& b)
{
    const double d = (Distance(a.anchor, b.anchor) + Distance(a.centre, b.centre)) / double(1 + PointsKept(a, b));
    return std::isnan(d) ? std::numeric_limits<double>::infinity() : d;
}

void SortHandles(std::vector<uint64_t>& handles)
{
    if (!std::is_sorted(handles.begin(), handles.end())) std::sort(handles.begin(), handles.end());
}

bool Holds(const std::vector<uint64_t>& handles, uint64_t handle)
{
    return std::binary_search(handles.begin(), handles.end(), handle);
}

bool IsEnabled(const EnabledTypeSet& enabledTypes, const AcDbObjectId& id)
{
    if (enabledTypes.empty()) return true;
    ads_name name;
    int32_t typeCode = kTypeUnknown;
    return acdbGetAdsName(name, id) == RTNORM && ClassifyByName(name, typeCode) && enabledTypes.count(typeCode) != 0;
}

template <typename Visit>
void ForModelSpace(AcDbDatabase* database, Visit visit)
{
    OpenObject<AcDbBlockTable> table;
    if (database->getSymbolTable(table.out(), AcDb::kForRead) != Acad::eOk) return;
    OpenObject<AcDbBlockTableRecord> modelSpace;
    if (table->getAt(ACRX_T("*Model_Space"), modelSpace.out(), AcDb::kForRead) != Acad::eOk) return;
    table.reset();
    AcDbBlockTableRecordIterator* raw = nullptr;
    if (modelSpace->newIterator(raw, true, true) != Acad::eOk) return;
    modelSpace.reset();
    std::unique_ptr<AcDbBlockTableRecordIterator> walk(raw);
    for (; !walk->done(); walk->step(true, true)) {
        AcDbObjectId id;
        if (walk->getEntityId(id) == Acad::eOk && !id.isNull()) visit(id);
    }
}

// The entity under the handle in the other drawing, when it is one of the same class.
bool SameClassUnderHandle(AcDbDatabase* database, const AcDbObjectId& id)
{
    AcDbObjectId other;
    if (database->getAcDbObjectId(other, false, id.handle(), 0) != Acad::eOk || other.isNull()) return false;
    return !other.isErased() && other.objectClass() == id.objectClass();
}

// Pairs the exact twins: for each old entity in order, the first unpaired new one of the same
// kind, texts and values within the tolerance.
size_t PairExactly(std::vector<Signature>& olds, std::vector<Signature>& news, bool byLayer,
                   std::vector<std::pair<size_t, size_t>>& pairs)
{
    // Key and entry, sorted once: a million small buckets of a hash map would cost more than the
    // whole search. Within a key the new drawing's order stays.
    std::vector<std::pair<uint64_t, size_t>> cells;
    cells.reserve(news.size());
    for (size_t i = 0; i < news.size(); ++i) {
        int64_t cell[3];
        for (int axis = 0; axis < 3; ++axis) cell[axis] = Cell(news[i].anchor[axis], kCellSize);
        cells.emplace_back(ExactKey(news[i], byLayer, cell), i);
    }
    std::sort(cells.begin(), cells.end());
    size_t found = 0;
    for (size_t o = 0; o < olds.size(); ++o) {
        Signature& old = olds[o];
        size_t match = news.size();
        ForNeighbourCells(old.anchor, kCellSize, kCompareTolerance, [&](const int64_t cell[3]) {
            if (match != news.size()) return;
            const uint64_t key = ExactKey(old, byLayer, cell);
            auto at = std::lower_bound(cells.begin(), cells.end(), std::make_pair(key, size_t(0)));
            for (; at != cells.end() && at->first == key; ++at) {
                const size_t n = at->second;
                if (!news[n].paired && SameGeometry(old, news[n], byLayer)) {
                    match = n;
                    return;
                }
            }
        });
        if (match == news.size()) continue;
        old.paired = news[match].paired = true;
        pairs.emplace_back(o, match);
        ++found;
    }
    return found;
}

// The nearest and second-nearest distance from one entity to the unpaired entities of its kind
// in the grid's cells around it.
struct Nearest {
    size_t index = SIZE_MAX;
    double first = std::numeric_limits<double>::infinity();
    double second = std::numeric_limits<double>::infinity();
};

class KindGrid {
public:
    KindGrid(const std::vector<Signature>& items, const std::vector<size_t>& members, double cellSize, bool byLayer)
        : m_items(items), m_cellSize(cellSize), m_byLayer(byLayer)
    {
        m_cells.reserve(members.size());
        for (size_t i : members) m_cells[key(items[i], items[i].centre)].push_back(i);
    }
    Nearest nearestTo(const Signature& from) const
    {
        Nearest nearest;
        ForNeighbourCells(from.centre, m_cellSize, m_cellSize, [&](const int64_t cell[3]) {
            const auto bucket = m_cells.find(cellKey(from, cell));
            if (bucket == m_cells.end()) return;
            for (size_t i : bucket->second) {
                const Signature& candidate = m_items[i];
                if (candidate.paired || !SameKind(from, candidate, m_byLayer)) continue;
                const double d = Apart(from, candidate);
                if (d < nearest.first) {
                    nearest.second = nearest.first;
                    nearest.first = d;
                    nearest.index = i;
                } else if (d < nearest.second) {
                    nearest.second = d;
                }
            }
        });
        return nearest;
    }

private:
    uint64_t cellKey(const Signature& s, const int64_t cell[3]) const
    {
        uint64_t hash = KindHash(s, m_byLayer);
        for (int axis = 0; axis < 3; ++axis) hash = Mix(hash, static_cast<uint64_t>(cell[axis]));
        return hash;
    }
    uint64_t key(const Signature& s, const double point[3]) const
    {
        int64_t cell[3];
        for (int axis = 0; axis < 3; ++axis) cell[axis] = Cell(point[axis], m_cellSize);
        return cellKey(s, cell);
    }
    const std::vector<Signature>& m_items;
    double m_cellSize;
    bool m_byLayer;
    std::unordered_map<uint64_t, std::vector<size_t>> m_cells;
};

// A change is a little one when some point stayed where it was, or the entity moved by less than
// its own size: a line drawn elsewhere, even the only one left, is another line. What has no size
// of its own (a point, a block reference) may move by a hundredth of the drawing's spread.
bool ALittleChanged(const Signature& a, const Signature& b, double drawingSpread)
{
    const double moved = Distance(a.centre, b.centre);
    const double size = std::max(a.size, b.size);
    return PointsKept(a, b) > 0 || moved <= size || (size == 0 && moved <= drawingSpread / 100);
}

// The largest extent along an axis of the entities' middles.
double CentreSpread(const std::vector<Signature>& olds, const std::vector<Signature>& news,
                    const std::vector<size_t>& oldLeft, const std::vector<size_t>& newLeft)
{
    double low[3], high[3];
    std::fill(low, low + 3, std::numeric_limits<double>::infinity());
    std::fill(high, high + 3, -std::numeric_limits<double>::infinity());
    auto widen = [&](const Signature& s) {
        for (int axis = 0; axis < 3; ++axis) {
            if (!std::isfinite(s.centre[axis])) continue;
            low[axis] = std::min(low[axis], s.centre[axis]);
            high[axis] = std::max(high[axis], s.centre[axis]);
        }
    };
    for (size_t i : oldLeft) widen(olds[i]);
    for (size_t i : newLeft) widen(news[i]);
    double spread = 0;
    for (int axis = 0; axis < 3; ++axis) {
        if (high[axis] > low[axis]) spread = std::max(spread, high[axis] - low[axis]);
    }
    return spread;
}

// A cell size that puts about one leftover entity in a cell: the spread of the leftovers' middles
// over the square root of their number.
double LeftoverCellSize(const std::vector<Signature>& olds, const std::vector<Signature>& news,
                        const std::vector<size_t>& oldLeft, const std::vector<size_t>& newLeft)
{
    const double spread = CentreSpread(olds, news, oldLeft, newLeft);
    const double count = static_cast<double>(std::max(oldLeft.size(), newLeft.size()));
    const double size = spread / std::max(1.0, std::floor(std::sqrt(count)));
    return size > kCellSize ? size : 1.0;
}

// Pairs what is left with its nearest candidate of the same kind when that is unambiguous: each
// is the other's nearest, and the next candidate of either lies more than twice as far.
size_t PairNearest(std::vector<Signature>& olds, std::vector<Signature>& news, bool byLayer,
                   std::vector<std::pair<size_t, size_t>>& pairs)
{
    size_t found = 0;
    double drawingSpread = 0;
    {
        std::vector<size_t> allOld(olds.size()), allNew(news.size());
        for (size_t i = 0; i < allOld.size(); ++i) allOld[i] = i;
        for (size_t i = 0; i < allNew.size(); ++i) allNew[i] = i;
        drawingSpread = CentreSpread(olds, news, allOld, allNew);
    }
    // A pair made may leave the next one unambiguous; a few rounds settle it.
    for (int round = 0; round < 3; ++round) {
        std::vector<size_t> oldLeft, newLeft;
        for (size_t i = 0; i < olds.size(); ++i) if (!olds[i].paired) oldLeft.push_back(i);
        for (size_t i = 0; i < news.size(); ++i) if (!news[i].paired) newLeft.push_back(i);
        if (oldLeft.empty() || newLeft.empty()) break;
        const double cellSize = LeftoverCellSize(olds, news, oldLeft, newLeft);
        const KindGrid newGrid(news, newLeft, cellSize, byLayer);
        const KindGrid oldGrid(olds, oldLeft, cellSize, byLayer);
        size_t madeThisRound = 0;
        for (size_t o : oldLeft) {
            if (olds[o].paired) continue;
            const Nearest forward = newGrid.nearestTo(olds[o]);
            if (forward.index == SIZE_MAX || news[forward.index].paired) continue;
            const Nearest back = oldGrid.nearestTo(news[forward.index]);
            if (back.index != o) continue;
            const double limit = 2 * forward.first + kCompareTolerance;
            if (forward.second <= limit || back.second <= limit) continue;
            if (!ALittleChanged(olds[o], news[forward.index], drawingSpread)) continue;
            olds[o].paired = news[forward.index].paired = true;
            pairs.emplace_back(o, forward.index);
            ++madeThisRound;
        }
        found += madeThisRound;
        if (madeThisRound == 0) break;
    }
    return found;
}

bool ReadRecordName(const AcDbObjectId& id, TString& table, TString& name)
{
    OpenObject<AcDbObject> object;
    if (acdbOpenObject<AcDbObject>(object.out(), id, AcDb::kForRead) != Acad::eOk) return false;
    const AcDbSymbolTableRecord* record = AcDbSymbolTableRecord::cast(object.get());
    if (!record) return false;
    name = record->name();
    table = object->isA()->name();
    return true;
}

}  // namespace

PairingMode ReadPairingMode()
{
    return ReadSettingInt(SETTING_MATCH, kDefaultMatch) == kPairByGeometry ? kPairByGeometry : kPairByHandle;
}

EntityPairing::EntityPairing(AcDbDatabase* oldDatabase, AcDbDatabase* newDatabase, const EnabledTypeSet& enabledTypes)
{
    if (!oldDatabase || !newDatabase) return;
    // The pairing follows the ignore options: a layer or an elevation the comparison passes over
    // does not keep two entities apart.
    const IgnoreOptions ignore = ReadCompareRules(kTypeUnknown).options;
    const bool byLayer = !ignore.layer;
    const bool withZ = !ignore.zAxis;

    std::vector<AcDbObjectId> oldLeft;
    ForModelSpace(oldDatabase, [&](const AcDbObjectId& id) {
        if (!IsEnabled(enabledTypes, id)) return;
        if (SameClassUnderHandle(newDatabase, id)) m_pairedByHandle.push_back(id.handle().value());
        else oldLeft.push_back(id);
    });
    SortHandles(m_pairedByHandle);
    m_counts.byHandle = m_pairedByHandle.size();

    std::vector<Signature> olds, news;
    olds.reserve(oldLeft.size());
    for (const AcDbObjectId& id : oldLeft) {
        Signature signature;
        if (ReadSignature(id, withZ, signature)) olds.push_back(std::move(signature));
    }
    oldLeft = {};
    if (!olds.empty()) {
        ForModelSpace(newDatabase, [&](const AcDbObjectId& id) {
            if (Holds(m_pairedByHandle, id.handle().value()) || !IsEnabled(enabledTypes, id)) return;
            Signature signature;
            if (ReadSignature(id, withZ, signature)) news.push_back(std::move(signature));
        });
    }

    std::vector<std::pair<size_t, size_t>> pairs;
    m_counts.exact = PairExactly(olds, news, byLayer, pairs);
    m_counts.near = PairNearest(olds, news, byLayer, pairs);
    std::sort(pairs.begin(), pairs.end());
    m_geometricInOrder.reserve(pairs.size());
    for (const auto& [o, n] : pairs) m_geometricInOrder.emplace_back(olds[o].handle, news[n].handle);
    m_geometric = m_geometricInOrder;
    std::sort(m_geometric.begin(), m_geometric.end());

    m_pairedNew = m_pairedByHandle;
    for (const auto& pair : m_geometric) m_pairedNew.push_back(pair.second);
    std::sort(m_pairedNew.begin(), m_pairedNew.end());
}

bool EntityPairing::counterpartOf(const AcDbHandle& oldHandle, AcDbHandle& newHandle, bool& byGeometry) const
{
    byGeometry = false;
    if (Holds(m_pairedByHandle, oldHandle.value())) {
        newHandle = oldHandle;
        return true;
    }
    const auto at = std::lower_bound(m_geometric.begin(), m_geometric.end(),
                                     std::make_pair(oldHandle.value(), uint64_t(0)));
    if (at == m_geometric.end() || at->first != oldHandle.value()) return false;
    newHandle = AcDbHandle(at->second);
    byGeometry = true;
    return true;
}

bool EntityPairing::isPairedNew(const AcDbHandle& newHandle) const
{
    return Holds(m_pairedNew, newHandle.value());
}

bool EntityPairing::sameObject(const AcDbObjectId& oldId, const AcDbObjectId& newId) const
{
    AcDbHandle counterpart;
    bool byGeometry = false;
    if (counterpartOf(oldId.handle(), counterpart, byGeometry)) return counterpart == newId.handle();
    TString oldTable, oldName, newTable, newName;
    const bool oldRecord = ReadRecordName(oldId, oldTable, oldName);
    const bool newRecord = ReadRecordName(newId, newTable, newName);
    if (oldRecord || newRecord) return oldRecord == newRecord && oldTable == newTable && SameRecordName(oldName.c_str(), newName.c_str());
    if (oldId.handle() == newId.handle()) return true;
    return oldId.objectClass() == newId.objectClass();
}

bool DrawingsLookUnrelated(AcDbDatabase* oldDatabase, AcDbDatabase* newDatabase)
{
    if (!oldDatabase || !newDatabase) return false;
    size_t oldCount = 0, sameClass = 0, newCount = 0;
    ForModelSpace(oldDatabase, [&](const AcDbObjectId& id) {
        ++oldCount;
        if (SameClassUnderHandle(newDatabase, id)) ++sameClass;
    });
    ForModelSpace(newDatabase, [&](const AcDbObjectId&) { ++newCount; });
    // A few entities tell nothing; a drawing mostly kept keeps most of its handles.
    const size_t smaller = std::min(oldCount, newCount);
    return smaller >= 4 && sameClass * 2 < smaller;
}
