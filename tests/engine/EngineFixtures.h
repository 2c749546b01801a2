// Drawings for the comparison engine's tests: one small release-2000 drawing whose tables, blocks
// and objects every test shares, with the entities of the case in its ENTITIES section. A case's new
// drawing is its old text with a few textual edits, so that the edit is the case.
#pragma once

#include "DrawingFixtures.h"

#include "engine/EntityTypeCatalogue.h"
#include "resultfile/ResultFile.h"
#include "settings/SettingsStore.h"

#include <dbdim.h>
#include <dbents.h>
#include <dbsymtb.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace engine {

using namespace fixtures;

// What a case adds to the shared drawing.
struct DrawingParts {
    std::string entities;
    std::string layers;        // LAYER records after "0", WALLS and NOTES
    std::string blockRecords;  // BLOCK_RECORD records after model space, paper space and DOOR
    std::string blocks;        // BLOCK ... ENDBLK after those three
};

// The pairs with the text put in before the first `closing` line after the `opening` lines; a
// newline follows it, so that a part need not end in one.
inline std::string InsertedBefore(std::string pairs, const std::string& opening, const std::string& closing,
                                  const std::string& text)
{
    const size_t opened = pairs.find(opening);
    const size_t at = opened == std::string::npos ? opened : pairs.find(closing, opened + opening.size());
    if (at == std::string::npos) {
        ADD_FAILURE() << "the base drawing has no " << closing << " after " << opening;
        return pairs;
    }
    return pairs.insert(at, text + "\n");
}

// The base is tests/fixtures/engine-base.dxf: layers "0" (10), WALLS (11, off) and NOTES (12,
// colour 5); applications ACAD, APP1, APP2; block DOOR (record 30) with a line (32) and an attribute
// definition (33); materials 70 and 71; no entities. Objects and appended entities get handles from
// 200 on.
inline std::string Drawing(const DrawingParts& parts)
{
    static const std::string base = FixturePairs("engine-base.dxf");
    std::string pairs = InsertedBefore(base, "  0 TABLE\n  2 LAYER\n", "  0 ENDTAB\n", parts.layers);
    pairs = InsertedBefore(pairs, "  0 TABLE\n  2 BLOCK_RECORD\n", "  0 ENDTAB\n", parts.blockRecords);
    pairs = InsertedBefore(pairs, "  0 SECTION\n  2 BLOCKS\n", "  0 ENDSEC\n", parts.blocks);
    pairs = InsertedBefore(pairs, "  0 SECTION\n  2 ENTITIES\n", "  0 ENDSEC\n", parts.entities);
    return pairs;
}

inline std::string Drawing(const std::string& entities)
{
    return Drawing(DrawingParts{entities, "", "", ""});
}

// The text with each edit applied in turn; an edit whose text does not occur exactly once is a
// fault of the test, not a case.
inline std::string Edited(std::string text, const std::vector<std::pair<std::string, std::string>>& edits)
{
    for (const auto& [from, to] : edits) {
        const size_t at = text.find(from);
        if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) {
            ADD_FAILURE() << "edit does not name one place: " << from;
            continue;
        }
        text.replace(at, from.size(), to);
    }
    return text;
}

// ---- Entities the tests share (model space, owner 1F) ---------------------------------------------

inline const std::string kLine40 = R"(
  0 LINE
  5 40
330 1F
100 AcDbEntity
  8 0
100 AcDbLine
 10 0.0
 20 0.0
 30 0.0
 11 100.0
 21 0.0
 31 0.0
)";

inline const std::string kCircle41 = R"(
  0 CIRCLE
  5 41
330 1F
100 AcDbEntity
  8 0
 62 1
100 AcDbCircle
 10 50.0
 20 50.0
 30 0.0
 40 10.0
)";

inline const std::string kText42 = R"(
  0 TEXT
  5 42
330 1F
100 AcDbEntity
  8 NOTES
100 AcDbText
 10 5.0
 20 60.0
 30 0.0
 40 3.5
  1 Plan
100 AcDbText
)";

// A DOOR with its number attribute (44) and the sequence end (45).
inline const std::string kDoor43 = R"(
  0 INSERT
  5 43
330 1F
100 AcDbEntity
  8 0
 62 4
100 AcDbBlockReference
 66 1
  2 DOOR
 10 20.0
 20 30.0
 30 0.0
  0 ATTRIB
  5 44
330 43
100 AcDbEntity
  8 0
100 AcDbText
 10 21.0
 20 31.0
 30 0.0
 40 2.5
  1 7
100 AcDbAttribute
  2 NUM
 70 0
  0 SEQEND
  5 45
330 43
100 AcDbEntity
  8 0
)";

// A DOOR with two attributes (61, 62) and the sequence end (63), by layer.
inline const std::string kDoor60 = R"(
  0 INSERT
  5 60
330 1F
100 AcDbEntity
  8 0
100 AcDbBlockReference
 66 1
  2 DOOR
 10 20.0
 20 30.0
 30 0.0
  0 ATTRIB
  5 61
330 60
100 AcDbEntity
  8 0
100 AcDbText
 10 21.0
 20 31.0
 30 0.0
 40 2.5
  1 7
100 AcDbAttribute
  2 NUM
 70 0
  0 ATTRIB
  5 62
330 60
100 AcDbEntity
  8 0
100 AcDbText
 10 21.0
 20 35.0
 30 0.0
 40 2.0
  1 oak
100 AcDbAttribute
  2 WOOD
 70 0
  0 SEQEND
  5 63
330 60
100 AcDbEntity
  8 0
)";

// An aligned dimension, by layer.
inline const std::string kDimension46 = R"(
  0 DIMENSION
  5 46
330 1F
100 AcDbEntity
  8 0
100 AcDbDimension
  2 *D1
 10 0.0
 20 -5.0
 30 0.0
 11 50.0
 21 -5.0
 31 0.0
 70 33
  3 Standard
100 AcDbAlignedDimension
 13 0.0
 23 0.0
 33 0.0
 14 100.0
 24 0.0
 34 0.0
)";

// A 2D polyline with vertices 48, 49 and the sequence end 4A.
inline const std::string kPolyline47 = R"(
  0 POLYLINE
  5 47
330 1F
100 AcDbEntity
  8 0
100 AcDb2dPolyline
 66 1
 10 0.0
 20 0.0
 30 0.0
 70 0
  0 VERTEX
  5 48
330 47
100 AcDbEntity
  8 0
100 AcDbVertex
100 AcDb2dVertex
 10 0.0
 20 0.0
 30 0.0
  0 VERTEX
  5 49
330 47
100 AcDbEntity
  8 0
100 AcDbVertex
100 AcDb2dVertex
 10 10.0
 20 5.0
 30 0.0
  0 SEQEND
  5 4A
330 47
100 AcDbEntity
  8 0
)";

inline const std::string kTrace4B = R"(
  0 TRACE
  5 4B
330 1F
100 AcDbEntity
  8 0
100 AcDbTrace
 10 0.0
 20 0.0
 30 0.0
 11 1.0
 21 0.0
 31 0.0
 12 0.0
 22 1.0
 32 0.0
 13 1.0
 23 1.0
 33 0.0
)";

// A second line, on the layer that is off.
inline const std::string kLine4C = R"(
  0 LINE
  5 4C
330 1F
100 AcDbEntity
  8 WALLS
100 AcDbLine
 10 0.0
 20 10.0
 30 0.0
 11 100.0
 21 10.0
 31 0.0
)";

// A type the catalogue has no row for.
inline const std::string kMesh4D = R"(
  0 MESH
  5 4D
330 1F
100 AcDbEntity
  8 0
100 AcDbSubDMesh
 71 2
 72 0
)";

// A text that only a new drawing holds.
inline std::string AddedText(const std::string& handle, const std::string& contents)
{
    return "\n  0 TEXT\n  5 " + handle + "\n330 1F\n100 AcDbEntity\n  8 NOTES\n100 AcDbText\n 10 1.0\n 20 1.0\n"
           " 30 0.0\n 40 2.0\n  1 " + contents + "\n100 AcDbText\n";
}

// ---- Database access ------------------------------------------------------------------------------

inline AcDbObjectId IdOf(AcDbDatabase& db, uint64_t handle)
{
    AcDbObjectId id;
    EXPECT_EQ(db.getAcDbObjectId(id, false, AcDbHandle(handle)), Acad::eOk) << std::hex << handle;
    return id;
}

// An entity held open for the functions that take a reference to an open entity and may close it,
// reopen it or leave it empty; whatever it holds at the end is closed.
class HeldEntity {
public:
    HeldEntity() = default;
    HeldEntity(AcDbDatabase& db, uint64_t handle, AcDb::OpenMode mode = AcDb::kForWrite)
    {
        EXPECT_EQ(acdbOpenAcDbEntity(m_entity, IdOf(db, handle), mode), Acad::eOk) << std::hex << handle;
    }
    ~HeldEntity()
    {
        if (m_entity) m_entity->close();
    }
    HeldEntity(const HeldEntity&) = delete;
    HeldEntity& operator=(const HeldEntity&) = delete;

    AcDbEntity*& ref() { return m_entity; }
    AcDbEntity* get() const { return m_entity; }
    void close()
    {
        if (m_entity) m_entity->close();
        m_entity = nullptr;
    }

private:
    AcDbEntity* m_entity = nullptr;
};

// An entity's own colour index; -1 when it cannot be opened for read (still open somewhere).
inline int ColourOf(AcDbDatabase& db, uint64_t handle)
{
    AcDbEntity* entity = nullptr;
    if (acdbOpenAcDbEntity(entity, IdOf(db, handle), AcDb::kForRead) != Acad::eOk) return -1;
    const int colour = entity->colorIndex();
    entity->close();
    return colour;
}

// A dimension's three colour overrides, DIMCLRD, DIMCLRE and DIMCLRT.
inline std::vector<int> DimensionOverrides(AcDbDatabase& db, uint64_t handle)
{
    AcDbEntity* entity = nullptr;
    if (acdbOpenAcDbEntity(entity, IdOf(db, handle), AcDb::kForRead) != Acad::eOk) return {};
    std::vector<int> colours;
    if (AcDbDimension* dimension = AcDbDimension::cast(entity)) {
        colours = {dimension->dimclrd().colorIndex(), dimension->dimclre().colorIndex(),
                   dimension->dimclrt().colorIndex()};
    }
    entity->close();
    return colours;
}

struct LayerState {
    std::string name;
    int colour;
    bool off;
};

inline std::vector<LayerState> Layers(AcDbDatabase& db)
{
    std::vector<LayerState> layers;
    AcDbLayerTable* table = nullptr;
    if (db.getSymbolTable(table, AcDb::kForRead) != Acad::eOk) return layers;
    AcDbLayerTableIterator* raw = nullptr;
    table->newIterator(raw);
    table->close();
    std::unique_ptr<AcDbLayerTableIterator> it(raw);
    for (; it && !it->done(); it->step()) {
        AcDbLayerTableRecord* layer = nullptr;
        if (it->getRecord(layer, AcDb::kForRead) != Acad::eOk) {
            layers.push_back({"(cannot be opened)", -1, false});
            continue;
        }
        layers.push_back({U(layer->name()), layer->color().colorIndex(), layer->isOff()});
        layer->close();
    }
    return layers;
}

// ---- The test's own settings and result file -------------------------------------------------------

// Every test starts with a settings file of its own that does not exist yet (every option at its
// default) and every entity type enabled.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetEntityTypeTable();
        SetSettingsFilePath(T(dir.File("settings.ini")).c_str());
    }
    void TearDown() override
    {
        SetSettingsFilePath(_T(""));
        ResetEntityTypeTable();
    }

    void Setting(const TCHAR* key, int value) { WriteSettingInt(key, value); }

    std::unique_ptr<AcDbDatabase> Load(const std::string& name, const std::string& pairs)
    {
        return LoadPairs(dir, name, pairs);
    }

    TString ResultPath() const { return T(dir.File("cmp.txt")); }
    std::string ResultText() const { return ReadBytes(dir.File("cmp.txt")); }

    // The entries of a category as the result list reads them, each "handle_type" (and the
    // status checked against the section).
    std::vector<std::string> Entries(const TCHAR* section) const
    {
        std::vector<std::string> entries;
        for (const ResultRow& row : ReadResultSection(section, ResultPath().c_str())) {
            EXPECT_EQ(row.status, TString(section));
            entries.push_back(U(row.handle) + "_" + U(row.typeName));
        }
        return entries;
    }

    ScratchDir dir;
};

}  // namespace engine
