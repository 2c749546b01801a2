#include "DisplayListBuilder.h"

#include "AciPalette.h"
#include "DisplayList.h"
#include "EntityData.h"
#include "EntityGeometry.h"
#include "ObjectCoordinates.h"

#include <dbsymtb.h>

#include <QString>

#include <algorithm>
#include <unordered_map>
#include <numbers>

namespace {

constexpr double kDegree = std::numbers::pi / 180;
// A reference may place its block in rows and columns; more copies than this are not drawn.
constexpr long kMostCopies = 100000;

struct CloseObject {
    void operator()(AcDbObject* object) const { object->close(); }
};
template <class T>
using OpenObject = std::unique_ptr<T, CloseObject>;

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

class Builder {
public:
    explicit Builder(AcDbDatabase* database) : m_database(database) {}
    std::unique_ptr<DisplayList> build();

private:
    struct Layer {
        uint32_t rgb = 0xFFFFFF;
        bool visible = true;
    };
    struct Block {
        std::unique_ptr<PrimitiveList> content;  // in the block's coordinates; null until read
        QPointF base;                            // where a reference's insertion point goes
        bool reading = false;
    };

    void readLayers();
    int layerIndex(const QString& name);
    int layerOf(const QString& name);
    StatedColour colourOf(const EntityData& entity, bool inBlock);
    bool resolve(const StatedColour& colour, uint32_t& rgb) const;
    void addEntity(const EntityData& entity, PrimitiveList& target, bool inBlock);
    void addReference(const EntityData& reference, PrimitiveList& target, bool inBlock, const StatedColour& colour);
    void addAttributes(const EntityData& reference, PrimitiveList& target, bool inBlock, const StatedColour& colour);
    const Block* block(const std::basic_string<ACHAR>& name);
    void addTopLevel(const AcDbObjectId& id, DisplayList& list);

    AcDbDatabase* m_database;
    OpenObject<AcDbBlockTable> m_blockTable;
    std::vector<Layer> m_layers;
    std::unordered_map<QString, int> m_layerByName;
    int m_layerZero = 0;
    QString m_lastLayerName;
    int m_lastLayer = -1;
    std::unordered_map<QString, Block> m_blocks;  // references stay valid as it grows
    size_t m_skipped = 0;
};

void Builder::readLayers()
{
    AcDbLayerTable* rawTable = nullptr;
    if (m_database->getLayerTable(rawTable, AcDb::kForRead) == Acad::eOk) {
        OpenObject<AcDbLayerTable> table(rawTable);
        AcDbLayerTableIterator* rawIterator = nullptr;
        table->newIterator(rawIterator);
        std::unique_ptr<AcDbLayerTableIterator> it(rawIterator);
        for (; it && !it->done(); it->step()) {
            AcDbLayerTableRecord* rawRecord = nullptr;
            if (it->getRecord(rawRecord, AcDb::kForRead) != Acad::eOk) continue;
            OpenObject<AcDbLayerTableRecord> record(rawRecord);
            Layer layer;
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
    m_layers.push_back(Layer{aci::Rgb(aci::kForeground), true});
    m_layerByName.emplace(key, static_cast<int>(m_layers.size() - 1));
    return static_cast<int>(m_layers.size() - 1);
}

StatedColour Builder::colourOf(const EntityData& entity, bool inBlock)
{
    const int layer = layerIndex(entity.text(8, QStringLiteral("0")));
    StatedColour colour;
    colour.visibilityLayer = inBlock && layer == m_layerZero ? StatedColour::kReferenceLayer : layer;
    if (const resbuf* trueColour = entity.find(420)) {
        colour.kind = StatedColour::kFixed;
        colour.rgb = static_cast<uint32_t>(EntityData::IntegerOf(trueColour)) & 0xFFFFFF;
        return colour;
    }
    const int index = entity.integer(62, aci::kByLayer);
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

const Builder::Block* Builder::block(const std::basic_string<ACHAR>& name)
{
    if (!m_blockTable || name.empty()) return nullptr;
    const QString key = NameKey(name);
    Block& entry = m_blocks[key];
    if (entry.reading) return nullptr;  // a block that holds a reference to itself
    if (entry.content) return &entry;
    AcDbBlockTableRecord* rawRecord = nullptr;
    if (m_blockTable->getAt(name.c_str(), rawRecord, AcDb::kForRead) != Acad::eOk) return nullptr;
    OpenObject<AcDbBlockTableRecord> record(rawRecord);
    AcDbBlockTableRecordIterator* rawIterator = nullptr;
    record->newIterator(rawIterator);
    std::unique_ptr<AcDbBlockTableRecordIterator> it(rawIterator);
    const AcGePoint3d base = record->origin();

    entry.reading = true;
    auto content = std::make_unique<PrimitiveList>();
    for (; it && !it->done(); it->step()) {
        AcDbObjectId id;
        ads_name entityName;
        if (it->getEntityId(id) != Acad::eOk || acdbGetAdsName(entityName, id) != RTNORM) continue;
        const EntityData entity(entityName);
        if (entity.isValid()) addEntity(entity, *content, true);
    }
    entry.reading = false;
    entry.base = QPointF(base.x, base.y);
    entry.content = std::move(content);
    return &entry;
}

void Builder::addAttributes(const EntityData& reference, PrimitiveList& target, bool inBlock, const StatedColour& colour)
{
    if (reference.integer(66) != 1) return;
    for (const EntityData& attribute : reference.subEntities()) {
        if (attribute.type() != QLatin1String("ATTRIB") || attribute.integer(60) == 1) continue;
        PrimitiveWriter out(target, colourOf(attribute, inBlock).placedBy(colour));
        AddEntityGeometry(attribute, out, inBlock);
    }
}

void Builder::addReference(const EntityData& reference, PrimitiveList& target, bool inBlock, const StatedColour& colour)
{
    const Block* placed = block(reference.rawText(2));
    if (!placed) {
        ++m_skipped;
    } else if (placed->content->size() > 0) {
        const ObjectCoordinates ocs(reference.normal());
        const AcGePoint3d insertion = reference.point(10);
        const double xScale = reference.real(41, 1), yScale = reference.real(42, 1);
        const double rotation = reference.real(50) * kDegree;
        const long columns = std::clamp(reference.integer(70, 1), 1, 32767);
        const long rows = std::clamp(reference.integer(71, 1), 1, 32767);
        const double columnSpacing = reference.real(44), rowSpacing = reference.real(45);
        const long copies = std::min(columns * rows, kMostCopies);
        for (long copy = 0; copy < copies; ++copy) {
            // Rows and columns are laid out in the reference's rotated frame, unscaled.
            QTransform placement = ocs.plane(insertion.z);
            placement.translate(insertion.x, insertion.y);
            placement.rotateRadians(rotation);
            placement.translate(static_cast<double>(copy % columns) * columnSpacing, static_cast<double>(copy / columns) * rowSpacing);
            placement.scale(xScale, yScale);
            placement.translate(-placed->base.x(), -placed->base.y());
            target.appendPlaced(*placed->content, placement, colour);
        }
    }
    addAttributes(reference, target, inBlock, colour);
}

void Builder::addEntity(const EntityData& entity, PrimitiveList& target, bool inBlock)
{
    if (entity.integer(60) == 1) return;  // invisible
    const QString& type = entity.type();
    const StatedColour colour = colourOf(entity, inBlock);
    if (type == QLatin1String("INSERT")) {
        addReference(entity, target, inBlock, colour);
        return;
    }
    if (type == QLatin1String("DIMENSION")) {
        // A dimension is drawn by its block, which holds its lines, arrows and text in place.
        const Block* placed = block(entity.rawText(2));
        if (placed) target.appendPlaced(*placed->content, QTransform(), colour);
        else ++m_skipped;
        return;
    }
    PrimitiveWriter out(target, colour);
    if (!AddEntityGeometry(entity, out, inBlock)) ++m_skipped;
}

void Builder::addTopLevel(const AcDbObjectId& id, DisplayList& list)
{
    ads_name name;
    if (acdbGetAdsName(name, id) != RTNORM) return;
    const EntityData entity(name);
    if (!entity.isValid()) return;
    PrimitiveList& content = list.content;
    const uint32_t first = static_cast<uint32_t>(content.primitives.size());
    addEntity(entity, content, false);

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
    if (shown.count == 0) return;
    list.extents.add(shown.box);
    list.entities.push_back(shown);
}

std::unique_ptr<DisplayList> Builder::build()
{
    auto list = std::make_unique<DisplayList>();
    if (!m_database) return list;
    readLayers();
    AcDbBlockTable* rawTable = nullptr;
    if (m_database->getBlockTable(rawTable, AcDb::kForRead) != Acad::eOk) return list;
    m_blockTable.reset(rawTable);
    AcDbBlockTableRecord* rawSpace = nullptr;
    if (m_blockTable->getAt(ACRX_T("*Model_Space"), rawSpace, AcDb::kForRead) != Acad::eOk) return list;
    OpenObject<AcDbBlockTableRecord> space(rawSpace);
    AcDbBlockTableRecordIterator* rawIterator = nullptr;
    space->newIterator(rawIterator);
    std::unique_ptr<AcDbBlockTableRecordIterator> it(rawIterator);
    for (; it && !it->done(); it->step()) {
        AcDbObjectId id;
        if (it->getEntityId(id) == Acad::eOk) addTopLevel(id, *list);
    }
    list->content.colours.clear();
    list->content.colours.shrink_to_fit();
    list->skippedEntities = m_skipped;
    list->indexEntities();
    return list;
}

}  // namespace

std::unique_ptr<DisplayList> BuildDisplayList(AcDbDatabase* database)
{
    return Builder(database).build();
}
