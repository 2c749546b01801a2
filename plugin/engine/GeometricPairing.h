// Pairing of the two drawings' model-space entities for a comparison. By handle, as always; with
// MATCH 1 in the settings the entities left without a partner
// are then paired by what they hold: type, layer and geometry, so that a drawing whose handles were
// renumbered on its way through another program still compares entity by entity.
#pragma once

#include "engine/EntityComparison.h"
#include "engine/EntityTypeCatalogue.h"
#include "settings/SettingsStore.h"

#include <dbmain.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

enum PairingMode {
    kPairByHandle = kDefaultMatch,  // the default: an entity's counterpart has its handle
    kPairByGeometry = 1,            // then the rest by type, layer and geometry
};

// MATCH of the settings, read afresh at every comparison; anything but 1 pairs by handle.
PairingMode ReadPairingMode();

struct PairingCounts {
    size_t byHandle = 0;
    size_t exact = 0;  // same geometry within the comparison's tolerance
    size_t near = 0;   // the one nearest candidate of the type and layer
};

class EntityPairing : public PointerPairing {
public:
    // Pairs by handle where the handle names an entity of the same class in the new drawing, then
    // the old and new entities left over by geometry. Entities of types outside the set are not
    // paired (an empty set puts no restriction).
    EntityPairing(AcDbDatabase* oldDatabase, AcDbDatabase* newDatabase, const EnabledTypeSet& enabledTypes);

    // The new handle of an old entity's counterpart; false when it has none.
    bool counterpartOf(const AcDbHandle& oldHandle, AcDbHandle& newHandle, bool& byGeometry) const;
    // Whether a new entity is some old entity's counterpart.
    bool isPairedNew(const AcDbHandle& newHandle) const;
    // The pairs found by geometry, old handle then new, in the old drawing's order.
    const std::vector<std::pair<uint64_t, uint64_t>>& geometricPairs() const { return m_geometricInOrder; }
    const PairingCounts& counts() const { return m_counts; }

    // Entities through the pairing; table records by their table and name; other objects, which
    // nothing pairs, by their class.
    bool sameObject(const AcDbObjectId& oldId, const AcDbObjectId& newId) const override;

private:
    std::vector<uint64_t> m_pairedByHandle;                       // sorted
    std::vector<std::pair<uint64_t, uint64_t>> m_geometric;       // sorted by old handle
    std::vector<std::pair<uint64_t, uint64_t>> m_geometricInOrder;
    std::vector<uint64_t> m_pairedNew;                            // sorted
    PairingCounts m_counts;
};

// When most old entities find no entity of their own class under their handle in the new
// drawing, the two are no revisions of each other as far as handles tell, and pairing by geometry
// is what would compare them.
bool DrawingsLookUnrelated(AcDbDatabase* oldDatabase, AcDbDatabase* newDatabase);
