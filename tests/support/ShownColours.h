// The colours a model-space entity of a drawing shows in, as the host resolves them, read from the
// database alone (not from the renderer): an explicit colour is itself; by layer is the colour of
// its layer; by block is the colour of the reference that places it (the foreground colour 7 in
// model space); layer 0 inside a block is the layer of that reference; and so on through every
// nested reference. A block reference shows in its own colour, its attributes' and its block's
// entities'; a dimension in the colours its overrides DIMCLRD, DIMCLRE and DIMCLRT give its lines
// and text, or in its block's where it has none.
#pragma once

#include "DrawingFixtures.h"

#include <adslib.h>
#include <dbdim.h>
#include <dbents.h>
#include <dbsymtb.h>

#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace fixtures {

class ShownColours {
public:
    static constexpr int kTrueColour = -1;  // a colour not of the palette
    static constexpr int kForeground = 7;

    explicit ShownColours(AcDbDatabase& db) : m_db(db) { readLayers(); }

    std::vector<AcDbObjectId> modelSpace() const
    {
        std::vector<AcDbObjectId> ids;
        AcDbBlockTable* table = nullptr;
        if (m_db.getSymbolTable(table, AcDb::kForRead) != Acad::eOk) return ids;
        AcDbBlockTableRecord* space = nullptr;
        const Acad::ErrorStatus found = table->getAt(ACRX_T("*Model_Space"), space, AcDb::kForRead);
        table->close();
        if (found != Acad::eOk) return ids;
        AcDbBlockTableRecordIterator* raw = nullptr;
        space->newIterator(raw);
        space->close();
        std::unique_ptr<AcDbBlockTableRecordIterator> it(raw);
        for (; it && !it->done(); it->step()) {
            AcDbObjectId id;
            if (it->getEntityId(id) == Acad::eOk) ids.push_back(id);
        }
        return ids;
    }

    // Every colour the model-space entity shows in; empty when it cannot be read.
    std::set<int> of(const AcDbObjectId& id)
    {
        std::set<int> colours;
        addEntity(id, nullptr, colours);
        return colours;
    }

private:
    // The reference that places a block, resolved this far.
    struct Placing {
        int colour;
        std::string layer;  // upper case
        bool operator<(const Placing& other) const { return std::tie(colour, layer) < std::tie(other.colour, other.layer); }
    };

    static std::string Upper(std::string text)
    {
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text;
    }

    void readLayers()
    {
        AcDbLayerTable* table = nullptr;
        if (m_db.getSymbolTable(table, AcDb::kForRead) != Acad::eOk) return;
        AcDbLayerTableIterator* raw = nullptr;
        table->newIterator(raw);
        table->close();
        std::unique_ptr<AcDbLayerTableIterator> it(raw);
        for (; it && !it->done(); it->step()) {
            AcDbLayerTableRecord* layer = nullptr;
            if (it->getRecord(layer, AcDb::kForRead) != Acad::eOk) continue;
            const AcCmColor colour = layer->color();
            m_layers[Upper(U(layer->name()))] = colour.isByColor() ? kTrueColour : colour.colorIndex();
            layer->close();
        }
    }

    int layerColour(const std::string& layer) const
    {
        auto found = m_layers.find(layer);
        return found == m_layers.end() ? kForeground : found->second;
    }

    // The layer an entity shows on: layer 0 in a block is the placing reference's.
    static std::string EffectiveLayer(AcDbEntity* entity, const Placing* placing)
    {
        const std::string layer = Upper(U(entity->layer()));
        return layer == "0" && placing ? placing->layer : layer;
    }

    static int Resolve(int index, const std::string& layer, const Placing* placing, const ShownColours& self)
    {
        if (index == AcDb::kColorByBlock) return placing ? placing->colour : kForeground;
        if (index == AcDb::kColorByLayer) return self.layerColour(layer);
        return index;
    }

    int colourOf(AcDbEntity* entity, const Placing* placing) const
    {
        const AcCmColor colour = entity->color();
        if (colour.isByColor()) return kTrueColour;
        return Resolve(colour.colorIndex(), EffectiveLayer(entity, placing), placing, *this);
    }

    // The dimension's colour overrides (variables 176, 177, 178) where it has them: the pairs of
    // its ACAD extended data's DSTYLE list.
    static std::vector<int> DimensionOverrides(const AcDbObjectId& id)
    {
        std::vector<int> overrides;
        ads_name name;
        if (acdbGetAdsName(name, id) != RTNORM) return overrides;
        resbuf* applications = acutBuildList(RTSTR, ACRX_T("ACAD"), 0);
        resbuf* list = acdbEntGetX(name, applications);
        acutRelRb(applications);
        bool inStyle = false;
        for (resbuf* item = list; item; item = item->rbnext) {
            if (item->restype == 1000 && U(item->resval.rstring) == "DSTYLE") inStyle = true;
            if (!inStyle || item->restype != 1070 || !item->rbnext) continue;
            const int variable = item->resval.rint;
            item = item->rbnext;  // its value
            if (variable >= 176 && variable <= 178 && item->restype == 1070) overrides.push_back(item->resval.rint);
        }
        acutRelRb(list);
        return overrides;
    }

    void addEntity(const AcDbObjectId& id, const Placing* placing, std::set<int>& colours)
    {
        AcDbEntity* entity = nullptr;
        if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk) return;
        const int colour = colourOf(entity, placing);
        const Placing here{colour, EffectiveLayer(entity, placing)};
        AcDbObjectId block;
        std::vector<AcDbObjectId> attributes;
        if (AcDbBlockReference* reference = AcDbBlockReference::cast(entity)) {
            colours.insert(colour);
            block = reference->blockTableRecord();
            std::unique_ptr<AcDbObjectIterator> it(reference->attributeIterator());
            for (it->start(); !it->done(); it->step()) attributes.push_back(it->objectId());
        } else if (AcDbDimension* dimension = AcDbDimension::cast(entity)) {
            const std::vector<int> overrides = DimensionOverrides(id);
            if (overrides.empty()) block = dimension->dimBlockId();
            for (int index : overrides) colours.insert(Resolve(index, here.layer, &here, *this));
        } else {
            colours.insert(colour);
        }
        entity->close();
        for (const AcDbObjectId& attribute : attributes) {
            AcDbEntity* opened = nullptr;
            if (acdbOpenAcDbEntity(opened, attribute, AcDb::kForRead) != Acad::eOk) continue;
            // By block is the reference's colour; layer 0 is the reference's layer only where the
            // reference lies in a block itself, as the attribute does then.
            const AcCmColor own = opened->color();
            std::string layer = Upper(U(opened->layer()));
            if (layer == "0" && placing) layer = here.layer;
            colours.insert(own.isByColor() ? kTrueColour : Resolve(own.colorIndex(), layer, &here, *this));
            opened->close();
        }
        if (!block.isNull()) addBlock(block, here, colours);
    }

    // The colours of a block's entities as the reference places them; each block and placing
    // reference is walked once, and a block met again on its own path adds nothing.
    void addBlock(const AcDbObjectId& block, const Placing& placing, std::set<int>& colours)
    {
        const auto key = std::make_pair(block, placing);
        auto known = m_blocks.find(key);
        if (known != m_blocks.end()) {
            colours.insert(known->second.begin(), known->second.end());
            return;
        }
        if (!m_onPath.insert(key).second) return;
        std::vector<AcDbObjectId> ids;
        AcDbBlockTableRecord* record = nullptr;
        if (acdbOpenObject(record, block, AcDb::kForRead) == Acad::eOk) {
            AcDbBlockTableRecordIterator* raw = nullptr;
            record->newIterator(raw);
            record->close();
            std::unique_ptr<AcDbBlockTableRecordIterator> it(raw);
            for (; it && !it->done(); it->step()) {
                AcDbObjectId id;
                if (it->getEntityId(id) == Acad::eOk) ids.push_back(id);
            }
        }
        std::set<int> shown;
        for (const AcDbObjectId& id : ids) addEntity(id, &placing, shown);
        m_onPath.erase(key);
        m_blocks[key] = shown;
        colours.insert(shown.begin(), shown.end());
    }

    AcDbDatabase& m_db;
    std::map<std::string, int> m_layers;
    std::map<std::pair<AcDbObjectId, Placing>, std::set<int>> m_blocks;
    std::set<std::pair<AcDbObjectId, Placing>> m_onPath;
};

}  // namespace fixtures
