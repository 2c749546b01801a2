#include "DisplayListBuilder.h"

#include "AciPalette.h"
#include "DimensionColours.h"
#include "DisplayList.h"
#include "EntityData.h"
#include "EntityGeometry.h"
#include "ObjectCoordinates.h"
#include "SideBySide.h"
#include "TextFont.h"

#include <dbobjptr.h>
#include <dbsymtb.h>

#include <QString>

#include <algorithm>
#include <deque>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <numbers>
#include <string_view>

namespace {

constexpr double kDegree = std::numbers::pi / 180;
// A reference may place its block in rows and columns; more copies than this are not drawn.
constexpr long kMostCopies = 100000;

QString NameKey(const std::basic_string<ACHAR>& name)
{
#ifdef CAD_UNICODE
    return QString::fromWCharArray(name.c_str(), static_cast<qsizetype>(name.size())).toUpper();
#else
    return QString::fromUtf8(name.c_str(), static_cast<qsizetype>(name.size())).toUpper();
#endif
}

uint32_t RgbOf(const AcCmColor& colour)
{
    if (colour.isByColor()) return colour.rgb() & 0xFFFFFF;
    return aci::Rgb(colour.colorIndex());
}

// The groups an entity's colour is told by, read where its data list is.
struct ColourGroups {
    QString layer;
    bool trueColour = false;
    uint32_t trueRgb = 0;
    int index = aci::kByLayer;
};

ColourGroups ColourGroupsOf(const EntityData& entity)
{
    ColourGroups groups;
    groups.layer = entity.text(8, QStringLiteral("0"));
    if (const resbuf* trueColour = entity.find(420)) {
        groups.trueColour = true;
        groups.trueRgb = static_cast<uint32_t>(EntityData::IntegerOf(trueColour)) & 0xFFFFFF;
        return groups;
    }
    groups.index = entity.integer(62, aci::kByLayer);
    return groups;
}

// Types whose geometry is drawn from their own data list alone, with nothing of the builder's, the
// font's or other entities': made side by side for a large model space.
bool DrawnAlone(const QString& type)
{
    static constexpr std::u16string_view kTypes[] = {u"LINE",  u"POINT", u"CIRCLE", u"ARC",    u"ELLIPSE", u"LWPOLYLINE", u"SPLINE",
                                                     u"SOLID", u"TRACE", u"3DFACE", u"HATCH",  u"LEADER",  u"RAY",        u"XLINE"};
    for (std::u16string_view name : kTypes) {
        if (QStringView(type) == QStringView(name.data(), static_cast<qsizetype>(name.size()))) return true;
    }
    return false;
}

// Texts too, where every character's advance is known already (textfont::KnownAdvancesOnly).
bool IsText(const QString& type)
{
    return type == QLatin1String("TEXT") || type == QLatin1String("MTEXT");
}

// A top-level entity made ready side by side: its colour's groups and its primitives, which lie in
// its chunk's list as ranges of that list's parts.
struct PreparedEntity {
    ColourGroups colour;
    bool drawn = false;
    uint32_t primitives[2] = {0, 0}, points[2] = {0, 0}, rings[2] = {0, 0}, texts[2] = {0, 0};
};

void Prepare(const EntityData& entity, PrimitiveList& chunkList, PreparedEntity& prepared)
{
    prepared.colour = ColourGroupsOf(entity);
    prepared.primitives[0] = static_cast<uint32_t>(chunkList.primitives.size());
    prepared.points[0] = static_cast<uint32_t>(chunkList.points.size());
    prepared.rings[0] = static_cast<uint32_t>(chunkList.rings.size());
    prepared.texts[0] = static_cast<uint32_t>(chunkList.texts.size());
    PrimitiveWriter out(chunkList, StatedColour());
    prepared.drawn = AddEntityGeometry(entity, out, false);
    prepared.primitives[1] = static_cast<uint32_t>(chunkList.primitives.size());
    prepared.points[1] = static_cast<uint32_t>(chunkList.points.size());
    prepared.rings[1] = static_cast<uint32_t>(chunkList.rings.size());
    prepared.texts[1] = static_cast<uint32_t>(chunkList.texts.size());
}

// Takes back what Prepare added to the chunk's list.
void Unprepare(const PreparedEntity& prepared, PrimitiveList& chunkList)
{
    chunkList.primitives.resize(prepared.primitives[0]);
    chunkList.colours.resize(prepared.primitives[0]);
    chunkList.points.resize(prepared.points[0]);
    chunkList.rings.resize(prepared.rings[0]);
    chunkList.texts.resize(prepared.texts[0]);
}

// Appends what Prepare put in the chunk's list, all in the colour, as the entity's writer would have
// put it straight into the target.
void AppendPrepared(const PreparedEntity& prepared, const PrimitiveList& from, const StatedColour& colour, PrimitiveList& target)
{
    const uint32_t pointShift = static_cast<uint32_t>(target.points.size()) - prepared.points[0];
    const uint32_t ringShift = static_cast<uint32_t>(target.rings.size()) - prepared.rings[0];
    const uint32_t textShift = static_cast<uint32_t>(target.texts.size()) - prepared.texts[0];
    target.points.insert(target.points.end(), from.points.begin() + prepared.points[0], from.points.begin() + prepared.points[1]);
    for (uint32_t r = prepared.rings[0]; r < prepared.rings[1]; ++r) target.rings.push_back({from.rings[r].first + pointShift, from.rings[r].count});
    target.texts.insert(target.texts.end(), from.texts.begin() + prepared.texts[0], from.texts.begin() + prepared.texts[1]);
    for (uint32_t p = prepared.primitives[0]; p < prepared.primitives[1]; ++p) {
        Primitive primitive = from.primitives[p];
        switch (primitive.kind) {
        case PrimitiveKind::kFill: primitive.first += ringShift; break;
        case PrimitiveKind::kText: primitive.first += textShift; break;
        default: primitive.first += pointShift; break;
        }
        target.primitives.push_back(primitive);
        target.colours.push_back(colour);
    }
}

constexpr uint32_t kNoBlock = UINT32_MAX;
// A reference whose block draws more primitives than this, its nested blocks counted on every path,
// is drawn from the blocks when painted instead of copied out into the list.
constexpr uint64_t kMostCopiedPrimitives = 200000;

uint64_t SaturatingAdd(uint64_t a, uint64_t b)
{
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

class Builder {
public:
    Builder(AcDbDatabase* database, const DisplayListFetch& fetch) : m_database(database), m_fetch(fetch) {}
    std::unique_ptr<DisplayList> build();

private:
    struct BlockState {
        std::basic_string<ACHAR> name;
        enum Stage : uint8_t { kUnread, kRead, kOnPath, kDone } stage = kUnread;
    };

    void readLayers();
    int layerIndex(const QString& name);
    int layerOf(const QString& name);
    StatedColour colourOf(const EntityData& entity, bool inBlock) { return colourOf(ColourGroupsOf(entity), inBlock); }
    StatedColour colourOf(const ColourGroups& groups, bool inBlock);
    bool resolve(const StatedColour& colour, uint32_t& rgb) const;
    PrimitiveList& contentOf(uint32_t owner);
    void addEntity(const EntityData& entity, uint32_t owner);
    void addReference(const EntityData& reference, uint32_t owner, const StatedColour& colour);
    void addDimension(const EntityData& dimension, uint32_t owner, const StatedColour& colour);
    bool placesText(const std::basic_string<ACHAR>& blockName);
    void addRegeneratedDimension(const EntityData& dimension, uint32_t owner, const StatedColour& colour,
                                 const DimensionColours& overrides);
    void addAttributes(const EntityData& reference, uint32_t owner, const StatedColour& colour);
    void placeBlock(uint32_t block, const std::vector<QTransform>& copies, uint32_t owner, const StatedColour& colour);
    void copyOut(const BlockPlacement& placement, PrimitiveList& target) const;
    uint32_t blockIndex(const std::basic_string<ACHAR>& name);
    std::optional<std::vector<AcDbObjectId>> entityIdsOf(const std::basic_string<ACHAR>& blockName) const;
    void readBlock(uint32_t block);
    void readPendingBlocks();
    void finishBlocks(uint32_t from);
    void addTopLevel(const AcDbObjectId& id, const EntityData* entity, const PreparedEntity* prepared, const PrimitiveList* chunkList,
                     const std::vector<EntityData>* attributes, const std::vector<PreparedEntity>* preparedAttributes);
    void addModelSpace(AcDbBlockTableRecordIterator* it);

    AcDbDatabase* m_database;
    DisplayListFetch m_fetch;
    std::unique_ptr<DisplayList> m_list;
    AcDbObjectPointer<AcDbBlockTable> m_blockTable;
    std::vector<DisplayLayer> m_layers;
    std::unordered_map<QString, int> m_layerByName;
    int m_layerZero = 0;
    QString m_lastLayerName;
    int m_lastLayer = -1;
    // Blocks are read from a work list, never by recursion: a chain of nested blocks as deep as the
    // drawing is long must not need a stack as deep. A deque, so that a block's content stays put
    // while the blocks it names are added.
    std::deque<DisplayBlock> m_blocks;
    std::vector<BlockState> m_blockStates;
    std::unordered_map<QString, uint32_t> m_blockByName;  // kNoBlock: no block of that name
    std::vector<uint32_t> m_unread;
    std::unordered_map<QString, bool> m_placesText;  // by block name: the arrowheads of every dimension
    size_t m_skipped = 0;
    // The attributes of the top-level reference being added, when they were read side by side.
    const std::vector<EntityData>* m_fetchedAttributes = nullptr;
    // And those of them to draw, drawn there into the chunk's list, when none needed measuring.
    const std::vector<PreparedEntity>* m_preparedAttributes = nullptr;
    const PrimitiveList* m_attributeChunkList = nullptr;
};

void Builder::readLayers()
{
    AcDbLayerTable* rawTable = nullptr;
    if (m_database->getLayerTable(rawTable, AcDb::kForRead) == Acad::eOk) {
        AcDbObjectPointer<AcDbLayerTable> table;
        table.acquire(rawTable);
        AcDbLayerTableIterator* rawIterator = nullptr;
        table->newIterator(rawIterator);
        std::unique_ptr<AcDbLayerTableIterator> it(rawIterator);
        for (; it && !it->done(); it->step()) {
            AcDbLayerTableRecord* rawRecord = nullptr;
            if (it->getRecord(rawRecord, AcDb::kForRead) != Acad::eOk) continue;
            AcDbObjectPointer<AcDbLayerTableRecord> record;
            record.acquire(rawRecord);
            DisplayLayer layer;
            layer.rgb = RgbOf(record->color());
            layer.visible = !record->isOff();
            ads_name name;
            if (acdbGetAdsName(name, record->objectId()) == RTNORM) {
                const EntityData data(name);
                if (data.isValid() && (data.integer(70) & 1)) layer.visible = false;  // frozen
            }
            m_layerByName.emplace(NameKey(record->name()), static_cast<int>(m_layers.size()));
            m_layers.push_back(layer);
        }
    }
    m_layerZero = layerIndex(QStringLiteral("0"));
}

int Builder::layerIndex(const QString& name)
{
    // Entities come in runs on one layer.
    if (m_lastLayer >= 0 && name == m_lastLayerName) return m_lastLayer;
    m_lastLayerName = name;
    m_lastLayer = layerOf(name);
    return m_lastLayer;
}

int Builder::layerOf(const QString& name)
{
    const QString key = name.toUpper();
    auto found = m_layerByName.find(key);
    if (found != m_layerByName.end()) return found->second;
    // An entity on a layer the table lacks: drawn in the foreground colour.
    m_layers.push_back(DisplayLayer{aci::Rgb(aci::kForeground), true});
    m_layerByName.emplace(key, static_cast<int>(m_layers.size() - 1));
    return static_cast<int>(m_layers.size() - 1);
}

StatedColour Builder::colourOf(const ColourGroups& groups, bool inBlock)
{
    const int layer = layerIndex(groups.layer);
    StatedColour colour;
    colour.visibilityLayer = inBlock && layer == m_layerZero ? StatedColour::kReferenceLayer : layer;
    if (groups.trueColour) {
        colour.kind = StatedColour::kFixed;
        colour.rgb = groups.trueRgb;
        return colour;
    }
    const int index = groups.index;
    if (index == aci::kByBlock) {
        colour.kind = StatedColour::kByBlock;
    } else if (index >= 1 && index <= 255) {
        colour.kind = StatedColour::kFixed;
        colour.rgb = aci::Rgb(index);
    } else {
        colour.kind = StatedColour::kLayerColour;
        colour.colourLayer = colour.visibilityLayer;
    }
    return colour;
}

bool Builder::resolve(const StatedColour& colour, uint32_t& rgb) const
{
    const int visibility = colour.visibilityLayer == StatedColour::kReferenceLayer ? m_layerZero : colour.visibilityLayer;
    if (!m_layers[visibility].visible) return false;
    switch (colour.kind) {
    case StatedColour::kFixed: rgb = colour.rgb; break;
    case StatedColour::kByBlock: rgb = aci::Rgb(aci::kForeground); break;  // by block outside any block
    case StatedColour::kLayerColour:
        rgb = m_layers[colour.colourLayer == StatedColour::kReferenceLayer ? m_layerZero : colour.colourLayer].rgb;
        break;
    }
    return true;
}

uint32_t Builder::blockIndex(const std::basic_string<ACHAR>& name)
{
    if (!m_blockTable || name.empty()) return kNoBlock;
    const QString key = NameKey(name);
    auto found = m_blockByName.find(key);
    if (found != m_blockByName.end()) return found->second;
    if (!m_blockTable->has(name.c_str())) {
        m_blockByName.emplace(key, kNoBlock);
        return kNoBlock;
    }
    const auto index = static_cast<uint32_t>(m_blocks.size());
    m_blocks.emplace_back();
    m_blockStates.push_back(BlockState{name});
    m_blockByName.emplace(key, index);
    m_unread.push_back(index);
    return index;
}

// The entities of the block of that name, in drawing order; none when there is no such block. The
// block is closed again before its entities are looked at, whatever they open in turn.
std::optional<std::vector<AcDbObjectId>> Builder::entityIdsOf(const std::basic_string<ACHAR>& blockName) const
{
    AcDbBlockTableRecord* rawRecord = nullptr;
    if (!m_blockTable || blockName.empty() || m_blockTable->getAt(blockName.c_str(), rawRecord, AcDb::kForRead) != Acad::eOk) {
        return std::nullopt;
    }
    AcDbObjectPointer<AcDbBlockTableRecord> record;
    record.acquire(rawRecord);
    AcDbBlockTableRecordIterator* rawIterator = nullptr;
    record->newIterator(rawIterator);
    std::unique_ptr<AcDbBlockTableRecordIterator> it(rawIterator);
    std::vector<AcDbObjectId> ids;
    for (; it && !it->done(); it->step()) {
        AcDbObjectId id;
        if (it->getEntityId(id) == Acad::eOk) ids.push_back(id);
    }
    return ids;
}

void Builder::readBlock(uint32_t index)
{
    m_blockStates[index].stage = BlockState::kRead;
    const std::optional<std::vector<AcDbObjectId>> ids = entityIdsOf(m_blockStates[index].name);
    if (!ids) return;
    for (const AcDbObjectId& id : *ids) {
        ads_name entityName;
        if (acdbGetAdsName(entityName, id) != RTNORM) continue;
        const EntityData entity(entityName);
        if (entity.isValid()) addEntity(entity, index);
    }
}

void Builder::readPendingBlocks()
{
    const uint32_t from = m_unread.empty() ? kNoBlock : m_unread.front();
    while (!m_unread.empty()) {
        const uint32_t next = m_unread.back();
        m_unread.pop_back();
        readBlock(next);
    }
    if (from != kNoBlock) finishBlocks(from);
}

// Each block read since `from` gets its box and its count of primitives from those of the blocks it
// places, which are finished first (depth first, with a stack of our own). A placement that leads
// back to a block on the way there is dropped: a block that holds itself is drawn once.
void Builder::finishBlocks(uint32_t from)
{
    std::vector<std::pair<uint32_t, size_t>> path;  // block, next placement to look at
    for (uint32_t start = from; start < m_blocks.size(); ++start) {
        if (m_blockStates[start].stage != BlockState::kRead) continue;
        m_blockStates[start].stage = BlockState::kOnPath;
        path.emplace_back(start, 0);
        while (!path.empty()) {
            auto& [index, next] = path.back();
            std::vector<BlockPlacement>& placements = m_blocks[index].placements;
            if (next < placements.size()) {
                BlockPlacement& placement = placements[next++];
                BlockState& child = m_blockStates[placement.block];
                if (child.stage == BlockState::kOnPath) {
                    placement.block = kNoBlock;
                    ++m_skipped;
                } else if (child.stage == BlockState::kRead) {
                    child.stage = BlockState::kOnPath;
                    path.emplace_back(placement.block, 0);
                }
                continue;
            }
            DisplayBlock& block = m_blocks[index];
            std::erase_if(placements, [](const BlockPlacement& p) { return p.block == kNoBlock; });
            block.primitivesDrawn = block.content.size();
            for (const Primitive& primitive : block.content.primitives) {
                if (primitive.kind == PrimitiveKind::kRay || primitive.kind == PrimitiveKind::kXline) block.unbounded = true;
                block.box.add(primitive.box);
            }
            for (const BlockPlacement& placement : placements) {
                const DisplayBlock& placed = m_blocks[placement.block];
                block.primitivesDrawn = SaturatingAdd(block.primitivesDrawn, placed.primitivesDrawn);
                block.unbounded = block.unbounded || placed.unbounded;
                block.box.add(PlacedBox(placed.box, placement.transform));
            }
            m_blockStates[index].stage = BlockState::kDone;
            path.pop_back();
        }
    }
}

PrimitiveList& Builder::contentOf(uint32_t owner)
{
    return owner == kNoBlock ? m_list->content : m_blocks[owner].content;
}

// The block's primitives and those of every block it places, in drawing order, copied out into the
// target: a walk with a stack of our own.
void Builder::copyOut(const BlockPlacement& top, PrimitiveList& target) const
{
    struct Step {
        BlockPlacement placement;
        size_t nextPrimitive = 0;
        size_t nextPlacement = 0;
    };
    std::vector<Step> path{{top}};
    while (!path.empty()) {
        Step& step = path.back();
        const DisplayBlock& block = m_blocks[step.placement.block];
        const bool more = step.nextPlacement < block.placements.size();
        const size_t stop = more ? block.placements[step.nextPlacement].at : block.content.size();
        target.appendPlaced(block.content, step.nextPrimitive, stop, step.placement.transform, step.placement.colour);
        step.nextPrimitive = std::max(step.nextPrimitive, stop);
        if (!more) {
            path.pop_back();
            continue;
        }
        const BlockPlacement& inner = block.placements[step.nextPlacement++];
        if (m_blocks[inner.block].primitivesDrawn == 0) continue;
        BlockPlacement placed{inner.block, inner.transform * step.placement.transform, inner.colour.placedBy(step.placement.colour), 0};
        path.push_back(Step{placed});
    }
}

void Builder::placeBlock(uint32_t block, const std::vector<QTransform>& copies, uint32_t owner, const StatedColour& colour)
{
    if (owner != kNoBlock) {
        // Inside a block the block placed is only named: it is read from the work list.
        std::vector<BlockPlacement>& placements = m_blocks[owner].placements;
        const auto at = static_cast<uint32_t>(m_blocks[owner].content.size());
        for (const QTransform& copy : copies) placements.push_back(BlockPlacement{block, copy, colour, at});
        return;
    }
    const uint64_t drawn = m_blocks[block].primitivesDrawn;
    if (drawn == 0) return;
    if (drawn <= kMostCopiedPrimitives / copies.size()) {
        for (const QTransform& copy : copies) copyOut(BlockPlacement{block, copy, colour, 0}, m_list->content);
        return;
    }
    for (const QTransform& copy : copies) m_list->placements.push_back(BlockPlacement{block, copy, colour, 0});
}

void Builder::addAttributes(const EntityData& reference, uint32_t owner, const StatedColour& colour)
{
    if (reference.integer(66) != 1) return;
    const bool inBlock = owner != kNoBlock;
    if (!inBlock && m_preparedAttributes) {
        for (const PreparedEntity& prepared : *m_preparedAttributes) {
            AppendPrepared(prepared, *m_attributeChunkList, colourOf(prepared.colour, false).placedBy(colour), contentOf(owner));
        }
        return;
    }
    std::vector<EntityData> read;
    const std::vector<EntityData>* attributes = !inBlock ? m_fetchedAttributes : nullptr;
    if (!attributes) {
        read = reference.subEntities();
        attributes = &read;
    }
    for (const EntityData& attribute : *attributes) {
        if (attribute.type() != QLatin1String("ATTRIB") || attribute.integer(60) == 1) continue;
        PrimitiveWriter out(contentOf(owner), colourOf(attribute, inBlock).placedBy(colour));
        AddEntityGeometry(attribute, out, inBlock);
    }
}

void Builder::addReference(const EntityData& reference, uint32_t owner, const StatedColour& colour)
{
    const uint32_t placed = blockIndex(reference.rawText(2));
    if (owner == kNoBlock) readPendingBlocks();
    if (placed == kNoBlock) {
        ++m_skipped;
    } else {
        const ObjectCoordinates ocs(reference.normal());
        const AcGePoint3d insertion = reference.point(10);
        const double xScale = reference.real(41, 1), yScale = reference.real(42, 1);
        const double rotation = reference.real(50) * kDegree;
        const long columns = std::clamp(reference.integer(70, 1), 1, 32767);
        const long rows = std::clamp(reference.integer(71, 1), 1, 32767);
        const double columnSpacing = reference.real(44), rowSpacing = reference.real(45);
        const long count = std::min(columns * rows, kMostCopies);
        AcDbBlockTableRecord* rawRecord = nullptr;
        AcGePoint3d base;
        if (m_blockTable->getAt(m_blockStates[placed].name.c_str(), rawRecord, AcDb::kForRead) == Acad::eOk) {
            base = rawRecord->origin();
            rawRecord->close();
        }
        std::vector<QTransform> copies;
        copies.reserve(static_cast<size_t>(count));
        for (long copy = 0; copy < count; ++copy) {
            // Rows and columns are laid out in the reference's rotated frame, unscaled.
            QTransform placement = ocs.plane(insertion.z);
            placement.translate(insertion.x, insertion.y);
            placement.rotateRadians(rotation);
            placement.translate(static_cast<double>(copy % columns) * columnSpacing, static_cast<double>(copy / columns) * rowSpacing);
            placement.scale(xScale, yScale);
            placement.translate(-base.x, -base.y);
            copies.push_back(placement);
        }
        placeBlock(placed, copies, owner, colour);
    }
    addAttributes(reference, owner, colour);
}

void Builder::addEntity(const EntityData& entity, uint32_t owner)
{
    if (entity.integer(60) == 1) return;  // invisible
    const bool inBlock = owner != kNoBlock;
    const QString& type = entity.type();
    const StatedColour colour = colourOf(entity, inBlock);
    if (type == QLatin1String("INSERT")) {
        addReference(entity, owner, colour);
        return;
    }
    if (type == QLatin1String("DIMENSION")) {
        addDimension(entity, owner, colour);
        return;
    }
    PrimitiveWriter out(contentOf(owner), colour);
    if (!AddEntityGeometry(entity, out, inBlock)) ++m_skipped;
}

// A dimension is drawn by its block, which holds its lines, arrows and text in place.
void Builder::addDimension(const EntityData& dimension, uint32_t owner, const StatedColour& colour)
{
    const DimensionColours overrides = ReadDimensionColours(dimension);
    if (overrides.any()) {
        addRegeneratedDimension(dimension, owner, colour, overrides);
        return;
    }
    const uint32_t placed = blockIndex(dimension.rawText(2));
    if (owner == kNoBlock) readPendingBlocks();
    if (placed != kNoBlock) placeBlock(placed, {QTransform()}, owner, colour);
    else ++m_skipped;
}

// Whether the block holds a text: in a dimension's block, the dimension's text made a block.
bool Builder::placesText(const std::basic_string<ACHAR>& blockName)
{
    const QString key = NameKey(blockName);
    auto known = m_placesText.find(key);
    if (known != m_placesText.end()) return known->second;
    bool& holds = m_placesText[key];
    holds = false;
    const std::optional<std::vector<AcDbObjectId>> ids = entityIdsOf(blockName);
    if (!ids) return false;
    for (const AcDbObjectId& id : *ids) {
        ads_name name;
        if (acdbGetAdsName(name, id) != RTNORM) continue;
        const EntityData entity(name);
        if (IsText(entity.type())) return holds = true;
    }
    return false;
}

// A dimension whose overrides colour it: the host would regenerate its block in their colours, so
// each entity of the block is drawn here, for this dimension alone, in the colour its part takes.
void Builder::addRegeneratedDimension(const EntityData& dimension, uint32_t owner, const StatedColour& colour,
                                      const DimensionColours& overrides)
{
    const std::optional<std::vector<AcDbObjectId>> ids = entityIdsOf(dimension.rawText(2));
    if (!ids) {
        ++m_skipped;
        return;
    }
    for (const AcDbObjectId& id : *ids) {
        ads_name partName;
        if (acdbGetAdsName(partName, id) != RTNORM) continue;
        const EntityData part(partName);
        if (!part.isValid() || part.integer(60) == 1) continue;
        const bool reference = part.type() == QLatin1String("INSERT");
        ColourGroups groups = ColourGroupsOf(part);
        const int index = overrides.of(dimension, part, reference && placesText(part.rawText(2)));
        if (index != DimensionColours::kNone) {
            groups.trueColour = false;
            groups.index = index;
        }
        StatedColour partColour = colourOf(groups, true).placedBy(colour);
        if (reference) {
            // Regenerated, an arrowhead's or a text's block is all in the part's colour.
            partColour.forced = index != DimensionColours::kNone;
            addReference(part, owner, partColour);
            continue;
        }
        PrimitiveWriter out(contentOf(owner), partColour);
        AddEntityGeometry(part, out, true);
    }
}

// Without a prepared entity, `entity` is its data list; a prepared one needs none.
void Builder::addTopLevel(const AcDbObjectId& id, const EntityData* entity, const PreparedEntity* prepared,
                          const PrimitiveList* chunkList, const std::vector<EntityData>* attributes,
                          const std::vector<PreparedEntity>* preparedAttributes)
{
    if (!prepared && !entity->isValid()) return;
    DisplayList& list = *m_list;
    PrimitiveList& content = list.content;
    const uint32_t first = static_cast<uint32_t>(content.primitives.size());
    const auto firstPlacement = static_cast<uint32_t>(list.placements.size());
    if (prepared) {
        AppendPrepared(*prepared, *chunkList, colourOf(prepared->colour, false), content);
        if (!prepared->drawn) ++m_skipped;
    } else {
        m_fetchedAttributes = attributes;
        m_preparedAttributes = preparedAttributes;
        m_attributeChunkList = chunkList;
        addEntity(*entity, kNoBlock);
        m_fetchedAttributes = nullptr;
        m_preparedAttributes = nullptr;
    }

    // Colours resolved against the layers; what lies on a hidden layer goes.
    DisplayEntity shown;
    shown.id = id;
    shown.first = first;
    uint32_t kept = first;
    for (size_t i = first; i < content.primitives.size(); ++i) {
        uint32_t rgb = 0;
        if (!resolve(content.colours[i], rgb)) continue;
        Primitive primitive = content.primitives[i];
        primitive.rgb = rgb;
        if (primitive.kind == PrimitiveKind::kRay || primitive.kind == PrimitiveKind::kXline) shown.unbounded = true;
        shown.box.add(primitive.box);
        content.primitives[kept++] = primitive;
    }
    content.primitives.resize(kept);
    content.colours.resize(kept);
    shown.count = kept - first;
    if (shown.count > 0) shown.rgb = content.primitives[first].rgb;
    shown.firstPlacement = firstPlacement;
    shown.placementCount = static_cast<uint32_t>(list.placements.size()) - firstPlacement;
    for (uint32_t p = firstPlacement; p < list.placements.size(); ++p) {
        const BlockPlacement& placement = list.placements[p];
        const DisplayBlock& block = m_blocks[placement.block];
        shown.unbounded = shown.unbounded || block.unbounded;
        shown.box.add(PlacedBox(block.box, placement.transform));
        if (shown.count == 0 && p == firstPlacement && !resolve(placement.colour, shown.rgb)) shown.rgb = aci::Rgb(aci::kForeground);
    }
    if (shown.count == 0 && shown.placementCount == 0) return;
    list.extents.add(shown.box);
    list.entities.push_back(shown);
}

// The model space's entities in windows of some thousands per thread. A window's data lists are
// fetched side by side (the data-list calls may be, as nothing is opened for write meanwhile) while
// the window before it is added on this thread, entity after entity in drawing order as always:
// what needs the builder's state (layers, blocks read on first use, the lists themselves) stays
// here, so the list is the same as one fetched entity by entity. A drawing that does not fill one
// window is fetched here too.
void Builder::addModelSpace(AcDbBlockTableRecordIterator* it)
{
    struct Window {
        std::vector<AcDbObjectId> ids;
        std::vector<std::optional<EntityData>> entities;
        // Side by side, the entities drawn alone are made ready too, into their chunk's list.
        std::vector<std::optional<PreparedEntity>> prepared;
        std::vector<PrimitiveList> chunkLists;
        // And the attributes of references that have them.
        std::vector<std::optional<std::vector<EntityData>>> attributes;
        std::vector<std::optional<std::vector<PreparedEntity>>> preparedAttributes;
    };
    const unsigned threads = std::max(m_fetch.threads ? m_fetch.threads : RenderThreads(), 1u);
    const size_t chunk = std::max<size_t>(m_fetch.chunk, 1);
    const size_t capacity = chunk * threads;
    auto gather = [&](Window& window) {
        window.ids.clear();
        for (; !it->done() && window.ids.size() < capacity; it->step()) {
            AcDbObjectId id;
            if (it->getEntityId(id) == Acad::eOk) window.ids.push_back(id);
        }
    };
    // Each slot's old list is released by the thread that fills it again.
    auto fetch = [chunk](Window& window, unsigned fetchThreads) {
        const bool prepare = fetchThreads > 1;
        window.entities.resize(window.ids.size());
        window.prepared.resize(prepare ? window.ids.size() : 0);
        window.attributes.resize(prepare ? window.ids.size() : 0);
        window.preparedAttributes.resize(prepare ? window.ids.size() : 0);
        window.chunkLists.resize(prepare ? (window.ids.size() + chunk - 1) / chunk : 0);
        RunChunksSideBySide(window.ids.size(), chunk, fetchThreads, [&window, prepare, chunk](size_t begin, size_t end) {
            PrimitiveList* chunkList = prepare ? &window.chunkLists[begin / chunk] : nullptr;
            if (chunkList) {
                chunkList->primitives.clear();
                chunkList->colours.clear();
                chunkList->points.clear();
                chunkList->rings.clear();
                chunkList->texts.clear();
            }
            for (size_t i = begin; i < end; ++i) {
                std::optional<EntityData>& slot = window.entities[i];
                slot.reset();
                if (prepare) {
                    window.prepared[i].reset();
                    window.attributes[i].reset();
                    window.preparedAttributes[i].reset();
                }
                ads_name name;
                if (acdbGetAdsName(name, window.ids[i]) != RTNORM) continue;
                const EntityData& entity = slot.emplace(name);
                if (prepare && entity.isValid() && entity.integer(60) != 1 && (DrawnAlone(entity.type()) || IsText(entity.type()))) {
                    textfont::KnownAdvancesOnly knownOnly;
                    PreparedEntity& prepared = window.prepared[i].emplace();
                    Prepare(entity, *chunkList, prepared);
                    if (knownOnly.missed()) {
                        Unprepare(prepared, *chunkList);  // drawn on this builder's thread, which measures
                        window.prepared[i].reset();
                    } else {
                        slot.reset();  // what it draws is taken: its list goes now, to keep the window small
                    }
                } else if (prepare && entity.isValid() && entity.integer(66) == 1 && entity.type() == QLatin1String("INSERT")) {
                    const std::vector<EntityData>& attributes = window.attributes[i].emplace(entity.subEntities());
                    textfont::KnownAdvancesOnly knownOnly;
                    std::vector<PreparedEntity> drawn;
                    for (const EntityData& attribute : attributes) {
                        if (attribute.type() != QLatin1String("ATTRIB") || attribute.integer(60) == 1) continue;
                        Prepare(attribute, *chunkList, drawn.emplace_back());
                    }
                    if (!knownOnly.missed()) window.preparedAttributes[i].emplace(std::move(drawn));
                    else if (!drawn.empty()) Unprepare(drawn.front(), *chunkList);  // drawn on the builder's thread
                }
            }
        });
    };
    auto add = [this, chunk](const Window& window) {
        for (size_t i = 0; i < window.ids.size(); ++i) {
            const bool prepared = i < window.prepared.size() && window.prepared[i];
            if (!prepared && !window.entities[i]) continue;
            const bool attributes = i < window.attributes.size() && window.attributes[i];
            const bool preparedAttributes = attributes && window.preparedAttributes[i];
            addTopLevel(window.ids[i], window.entities[i] ? &*window.entities[i] : nullptr, prepared ? &*window.prepared[i] : nullptr,
                        prepared || preparedAttributes ? &window.chunkLists[i / chunk] : nullptr, attributes ? &*window.attributes[i] : nullptr,
                        preparedAttributes ? &*window.preparedAttributes[i] : nullptr);
        }
    };

    Window current, next;
    gather(current);
    if (threads < 2 || it->done()) {
        // One window or one thread: fetched and added in turn on this thread.
        for (;;) {
            fetch(current, 1);
            add(current);
            if (it->done()) return;
            gather(current);
        }
    }
    textfont::CapHeightPixels();  // the font is made here, before texts are drawn side by side
    fetch(current, threads);
    for (;;) {
        gather(next);
        std::exception_ptr fault;
        std::optional<std::thread> fetcher;
        if (!next.ids.empty()) {
            try {
                fetcher.emplace([&] {
                    try {
                        fetch(next, threads);
                    } catch (...) {
                        fault = std::current_exception();
                    }
                });
            } catch (const std::system_error&) {
                fetch(next, threads);  // no thread to be had: the next window is fetched first
            }
        }
        // The fetcher is waited for whatever adding this window does.
        struct Join {
            std::optional<std::thread>& thread;
            ~Join()
            {
                if (thread) thread->join();
            }
        } join{fetcher};
        add(current);
        if (fetcher) {
            fetcher->join();
            fetcher.reset();
        }
        if (fault) std::rethrow_exception(fault);
        if (next.ids.empty()) return;
        std::swap(current, next);
    }
}

std::unique_ptr<DisplayList> Builder::build()
{
    m_list = std::make_unique<DisplayList>();
    if (!m_database) return std::move(m_list);
    readLayers();
    AcDbBlockTable* rawTable = nullptr;
    if (m_database->getBlockTable(rawTable, AcDb::kForRead) != Acad::eOk) return std::move(m_list);
    m_blockTable.acquire(rawTable);
    AcDbBlockTableRecord* rawSpace = nullptr;
    if (m_blockTable->getAt(ACRX_T("*Model_Space"), rawSpace, AcDb::kForRead) != Acad::eOk) return std::move(m_list);
    AcDbObjectPointer<AcDbBlockTableRecord> space;
    space.acquire(rawSpace);
    AcDbBlockTableRecordIterator* rawIterator = nullptr;
    space->newIterator(rawIterator);
    std::unique_ptr<AcDbBlockTableRecordIterator> it(rawIterator);
    if (it) addModelSpace(it.get());
    DisplayList& list = *m_list;
    list.content.colours.clear();
    list.content.colours.shrink_to_fit();
    // The blocks are kept only when some reference is drawn from them when painted.
    if (!list.placements.empty()) list.blocks.assign(std::make_move_iterator(m_blocks.begin()), std::make_move_iterator(m_blocks.end()));
    list.layers = m_layers;
    list.layerZero = m_layerZero;
    list.skippedEntities = m_skipped;
    list.indexEntities();
    return std::move(m_list);
}

}  // namespace

std::unique_ptr<DisplayList> BuildDisplayList(AcDbDatabase* database)
{
    return Builder(database, DisplayListFetch()).build();
}

std::unique_ptr<DisplayList> BuildDisplayList(AcDbDatabase* database, const DisplayListFetch& fetch)
{
    return Builder(database, fetch).build();
}
