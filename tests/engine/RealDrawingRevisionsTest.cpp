// Two real drawings that other programs wrote, compared exactly: a surveying instrument's R12 file
// whose handles stand after the layer, colour and linetype, and a release 14 file whose model space
// record is called "*U". Each is compared with itself and with revisions made by editing its text
// and by editing it through the database, and the entries are exactly the edits.
#include "engine/DrawingComparison.h"

#include "EngineFixtures.h"
#include "RenumberedHandles.h"

#include "engine/GeometricPairing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Mostly result entries: handle and type joined by an underscore, as in 66_POINT. Two lists are
// equal only if their order agrees as well.
typedef std::vector<std::string> Strings;
typedef std::vector<std::pair<int, std::string>> Groups;

// Upper-case hexadecimal without leading zeros, the form in which handles are compared here. A
// handle from a file goes through strtoull and then through this, so 7c5 becomes 7C5.
std::string HandleText(uint64_t handle)
{
    char text[24];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(handle));
    return text;
}

// A drawing file's text, edited as a user edits it in a text editor: an entity's lines are found by
// its handle (its group 5, wherever it stands), a value line is replaced, an entity's lines are
// taken out, new lines go at the end of the entity section. The file's line ends and code layout stay.
class DrawingText {
public:
    explicit DrawingText(std::string bytes) : m_bytes(std::move(bytes)) {}

    const std::string& bytes() const { return m_bytes; }

    // `handle` has to be in HandleText's form, since Find compares with that. The text is parsed
    // again for each edit because the one before may have shifted the offsets. The assertion
    // leaves this function alone; the edits after it still run.
    void SetValue(const std::string& handle, int code, const std::string& value)
    {
        const Parsed p = Parse();
        const Entity* e = p.Find(handle);
        ASSERT_NE(e, nullptr) << handle;
        for (size_t i = e->first; i < e->last; ++i) {
            // The first group with the code is the one replaced, which matters where a code
            // repeats: group 20 of the polyline 8D is the y of its first vertex.
            if (p.pairs[i].code != code) continue;
            // The length leaves out the line end, so CR LF or LF stays as it was. The offsets in p
            // are stale after this, hence the return at once.
            m_bytes.replace(p.pairs[i].valueAt, p.pairs[i].valueLength, value);
            return;
        }
        ADD_FAILURE() << handle << " has no group " << code;
    }

    void Remove(const std::string& handle)
    {
        const Parsed p = Parse();
        const Entity* e = p.Find(handle);
        ASSERT_NE(e, nullptr) << handle;
        // Up to the next group 0, which is the section's ENDSEC at the latest. One record is taken
        // out: vertices or attributes after it are records of their own and would stay, so this
        // suits points, lines, texts and ellipses, which have none.
        m_bytes.erase(p.pairs[e->first].codeAt, p.pairs[e->last].codeAt - p.pairs[e->first].codeAt);
    }

    void Append(const Groups& groups)
    {
        const Parsed p = Parse();
        // New lines take the file's own manner: CR LF if it occurs anywhere, and codes padded to
        // three columns if the file starts with a padded 0. Code 8 then becomes "  8" and
        // otherwise "8"; codes from 100 up look the same either way.
        const bool crlf = m_bytes.find("\r\n") != std::string::npos;
        const bool padded = m_bytes.rfind("  0", 0) == 0;
        const std::string end = crlf ? "\r\n" : "\n";
        std::string text;
        for (const auto& [code, value] : groups) {
            char codeText[16];
            std::snprintf(codeText, sizeof codeText, padded ? "%3d" : "%d", code);
            text += codeText + end + value + end;
        }
        m_bytes.insert(p.pairs[p.entitiesEnd].codeAt, text);
    }

    // The handles of the entity section's entities that are in model space, read from the text:
    // every one that stands on its own (not a vertex, attribute or sequence end) without 67 = 1.
    std::vector<std::string> ModelSpaceHandles() const
    {
        const Parsed p = Parse();
        std::vector<std::string> handles;
        for (const Entity& e : p.entities) {
            if (e.type == "VERTEX" || e.type == "ATTRIB" || e.type == "SEQEND" || e.paperSpace) continue;
            handles.push_back(HandleText(std::strtoull(e.handle.c_str(), nullptr, 16)));
        }
        return handles;
    }

private:
    struct Pair {
        int code;
        size_t codeAt, valueAt, valueLength;
        std::string value;
    };
    struct Entity {
        std::string type, handle;
        size_t first, last;  // pair indices: its group 0, the next group 0
        bool paperSpace = false;
    };
    struct Parsed {
        std::vector<Pair> pairs;
        std::vector<Entity> entities;
        size_t entitiesEnd = 0;  // the pair of the ENDSEC that closes the entity section
        // Points into `entities`, so the result is good as long as this Parsed lives; the callers
        // keep it in a local for that. Case and leading zeros of the file's handles make no
        // difference. Null if no entity has the handle.
        const Entity* Find(const std::string& handle) const
        {
            for (const Entity& e : entities) {
                if (HandleText(std::strtoull(e.handle.c_str(), nullptr, 16)) == handle) return &e;
            }
            return nullptr;
        }
    };

    // The first pass cuts the text into pairs of code line and value line, the second picks the
    // entities out of the ENTITIES section. Entities of other sections, such as those in block
    // definitions, are not collected, so their handles are not found.
    Parsed Parse() const
    {
        Parsed p;
        size_t at = 0;
        // Gives the next line without its CR or LF, and false at the end of the text. A last line
        // without a line feed still counts: `end` becomes the size and `at` one more, which stops
        // the next call.
        auto line = [&](size_t& start, size_t& length) {
            if (at >= m_bytes.size()) return false;
            start = at;
            size_t end = m_bytes.find('\n', at);
            if (end == std::string::npos) end = m_bytes.size();
            length = end - at;
            if (length > 0 && m_bytes[at + length - 1] == '\r') --length;
            at = end + 1;
            return true;
        };
        size_t codeAt = 0, codeLength = 0, valueAt = 0, valueLength = 0;
        // A code line with no value line after it makes the second call fail and is dropped.
        while (line(codeAt, codeLength) && line(valueAt, valueLength)) {
            p.pairs.push_back({std::atoi(m_bytes.substr(codeAt, codeLength).c_str()), codeAt, valueAt, valueLength,
                               m_bytes.substr(valueAt, valueLength)});
        }
        bool inEntities = false;
        for (size_t i = 0; i < p.pairs.size(); ++i) {
            const Pair& pair = p.pairs[i];
            if (pair.code != 0) continue;
            if (pair.value == "SECTION") inEntities = i + 1 < p.pairs.size() && p.pairs[i + 1].value == "ENTITIES";
            if (!inEntities || pair.value == "SECTION") continue;
            if (pair.value == "ENDSEC") {
                p.entitiesEnd = i;
                inEntities = false;
                continue;
            }
            // `last` moves up to the next group 0 while `i` stays; the outer loop then passes over
            // the same groups, as their codes are not 0.
            Entity e{pair.value, "", i, i + 1};
            while (e.last < p.pairs.size() && p.pairs[e.last].code != 0) {
                const Pair& group = p.pairs[e.last++];
                if (group.code == 5 && e.handle.empty()) e.handle = group.value;
                if (group.code == 67 && std::atoi(group.value.c_str()) == 1) e.paperSpace = true;
            }
            p.entities.push_back(e);
        }
        return p;
    }

    std::string m_bytes;
};

std::vector<std::string> HandleTexts(const std::vector<AcDbObjectId>& ids)
{
    std::vector<std::string> handles;
    for (const AcDbObjectId& id : ids) handles.push_back(HandleText(id.handle().value()));
    return handles;
}

// Where the entity of an entry stands in the model space's walk.
size_t WalkOrder(AcDbDatabase& db, const std::string& entry)
{
    const std::string handle = entry.substr(0, entry.find('_'));
    AcDbBlockTable* table = nullptr;
    db.getSymbolTable(table, AcDb::kForRead);
    AcDbBlockTableRecord* space = nullptr;
    table->getAt(ACRX_T("*Model_Space"), space, AcDb::kForRead);
    table->close();
    AcDbBlockTableRecordIterator* raw = nullptr;
    space->newIterator(raw);
    space->close();
    std::unique_ptr<AcDbBlockTableRecordIterator> walk(raw);
    size_t position = 0;
    for (; !walk->done(); walk->step(), ++position) {
        AcDbObjectId id;
        walk->getEntityId(id);
        ACHAR text[17];
        id.handle().getIntoAsciiBuffer(text, 17);
        if (U(text) == handle) return position;
    }
    // Not found: the number of entities walked, so such an entry sorts behind the others.
    return position;
}

// The database's edits of one case; they return the handles of the entities they append.
typedef std::function<std::vector<uint64_t>(AcDbDatabase&)> DatabaseEdits;

class RealDrawingRevisions : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The drawings lie outside the test's own directory, so where they are absent the tests
        // are skipped and do not fail. Skipping in SetUp keeps the test body from running.
        if (!std::filesystem::is_directory(SharedDrawings())) GTEST_SKIP() << "no shared drawings";
    }

    std::string Path(const std::string& name) const { return SharedDrawings() + "/" + name; }

    // Compares two drawings read afresh, and checks the entries, the counts and the colours.
    void ExpectExactly(const std::string& oldPath, const std::string& newPath, const Strings& modified,
                       const Strings& deleted, const Strings& added)
    {
        // Both are loaded even if the paths are the same: a comparison leaves its colours on the
        // entities, as Compare checks, so a used database no longer matches its file.
        auto oldDb = LoadDrawing(oldPath);
        auto newDb = LoadDrawing(newPath);
        ASSERT_TRUE(oldDb && newDb);
        Compare(*oldDb, *newDb, modified, deleted, added);
    }

    void Compare(AcDbDatabase& oldDb, AcDbDatabase& newDb, const Strings& modified, const Strings& deleted,
                 const Strings& added)
    {
        std::error_code ignored;
        // A test may compare more than once, and a result left from before must not be taken for
        // this one's. The error code keeps a failed removal from throwing.
        std::filesystem::remove(dir.File("cmp.txt"), ignored);
        CompareDrawings(&oldDb, &newDb, BuildEnabledTypeSet(), ResultPath().c_str());
        EXPECT_EQ(Entries(RESULT_SECTION_DIFF), modified);
        EXPECT_EQ(Entries(RESULT_SECTION_DELETE), deleted);
        EXPECT_EQ(Entries(RESULT_SECTION_ADD), added);
        const std::string counts = "[COUNT]\nDIFF=" + std::to_string(modified.size()) + "\nDELETE=" +
                                   std::to_string(deleted.size()) + "\nADD=" + std::to_string(added.size()) + "\n";
        EXPECT_NE(ResultText().find(counts), std::string::npos) << ResultText();
        // strtoull stops at the underscore, so 66_POINT gives 0x66. Without the separator the E of
        // 170_ELLIPSE would be read as another digit.
        auto handleOf = [](const std::string& entry) { return std::strtoull(entry.c_str(), nullptr, 16); };
        for (const std::string& entry : modified) {
            // A block reference shows its status through its block and attributes, not its own colour.
            if (entry.ends_with("_INSERT")) continue;
            // A modified entity gets colour 2 in both drawings, a deleted one 1 in the old drawing
            // and an added one 3 in the new.
            EXPECT_EQ(ColourOf(oldDb, handleOf(entry)), 2) << entry;
            EXPECT_EQ(ColourOf(newDb, handleOf(entry)), 2) << entry;
        }
        for (const std::string& entry : deleted) EXPECT_EQ(ColourOf(oldDb, handleOf(entry)), 1) << entry;
        for (const std::string& entry : added) EXPECT_EQ(ColourOf(newDb, handleOf(entry)), 3) << entry;
    }

    // The file's model space against an independent reading of its text, and the file compared
    // with itself.
    void ExpectReadAsTheFileHasIt(const std::string& path, size_t entities)
    {
        auto db = LoadDrawing(path);
        ASSERT_TRUE(db);
        // DrawingText works without the database, so the two readings check each other, in order
        // too. The count given by the test would show entities that both had missed. The
        // comparison at the end must then give three empty lists and counts of 0.
        const std::vector<std::string> handles = DrawingText(ReadBytes(path)).ModelSpaceHandles();
        EXPECT_EQ(handles.size(), entities);
        EXPECT_EQ(HandleTexts(ModelSpaceIds(*db)), handles);
        ExpectExactly(path, path, {}, {}, {});
    }

    // A revision written as text, compared with the original.
    // split: the modified entities that pairing by geometry shows as deleted and added once the
    // revision is renumbered.
    void ExpectTextRevision(const std::string& path, const std::function<void(DrawingText&)>& edit,
                            const Strings& modified, const Strings& deleted, const Strings& added, const Strings& split)
    {
        DrawingText text(ReadBytes(path));
        edit(text);
        const std::string revision = dir.File("revision.dxf");
        WriteBytes(revision, text.bytes());
        ExpectExactly(path, revision, modified, deleted, added);
        ExpectRenumberedRevision(path, revision, modified, deleted, added.size(), split);
    }

    // The revision with every handle renumbered, paired by geometry, gives the same edits but for
    // the split ones: pairing keeps layers apart, and a point that moved keeps nothing in place.
    void ExpectRenumberedRevision(const std::string& path, const std::string& revision, const Strings& modified,
                                  const Strings& deleted, size_t added, const Strings& split)
    {
        SCOPED_TRACE("renumbered, by geometry");
        const std::string renumbered = dir.File("renumbered.dxf");
        WriteBytes(renumbered, RenumberedDxf(ReadBytes(revision), 0x90000));
        // Renumbered handles no longer tell which entities belong together, so the pairing is
        // switched for this one comparison and set back to 0 before the checks.
        Setting(SETTING_MATCH, 1);
        auto oldDb = LoadDrawing(path);
        auto newDb = LoadDrawing(renumbered);
        ASSERT_TRUE(oldDb && newDb);
        std::error_code ignored;
        std::filesystem::remove(dir.File("cmp.txt"), ignored);
        CompareDrawings(oldDb.get(), newDb.get(), BuildEnabledTypeSet(), ResultPath().c_str());
        Setting(SETTING_MATCH, 0);
        Strings expectedModified, expectedDeleted = deleted;
        for (const std::string& entry : modified) {
            // A split entity moves from the modified entries to the deleted ones. In the survey
            // these are 6A_POINT and 7D_TEXT: of eight modifications six remain, and three
            // deletions become five.
            const bool apart = std::find(split.begin(), split.end(), entry) != split.end();
            (apart ? expectedDeleted : expectedModified).push_back(entry);
        }
        // The split entries were appended behind the original deletions, while the result is
        // expected in the order of the model space walk. The old drawing is walked, since that is
        // where deleted entities are.
        std::sort(expectedDeleted.begin(), expectedDeleted.end(), [&](const std::string& a, const std::string& b) {
            return WalkOrder(*oldDb, a) < WalkOrder(*oldDb, b);
        });
        EXPECT_EQ(Entries(RESULT_SECTION_DIFF), expectedModified);
        EXPECT_EQ(Entries(RESULT_SECTION_DELETE), expectedDeleted);
        // Each split entity comes back as an addition: 3 + 5 - 3 = 5 for the survey and, with one
        // split, 3 + 4 - 3 = 4 for the example. The number is checked and not the entries, because
        // the additions have renumbered handles.
        EXPECT_EQ(Entries(RESULT_SECTION_ADD).size(), added + expectedDeleted.size() - deleted.size());
    }

    // A revision made through the database, compared in memory and again after saving it.
    void ExpectDatabaseRevision(const std::string& path, const DatabaseEdits& edit, const Strings& modified,
                                const Strings& deleted, const std::vector<std::string>& addedTypes)
    {
        auto edited = LoadDrawing(path);
        ASSERT_TRUE(edited);
        const std::vector<uint64_t> appended = edit(*edited);
        // One type for each appended handle, in the same order, as the loop below indexes both
        // lists together. The entries use the handles that the database gave out, so a test need
        // not know them.
        ASSERT_EQ(appended.size(), addedTypes.size());
        Strings added;
        for (size_t i = 0; i < appended.size(); ++i) added.push_back(HandleText(appended[i]) + "_" + addedTypes[i]);
        const std::string saved = dir.File("edited.dxf");
        // Saved before the first comparison, because that one colours the entities of `edited`; a
        // file saved afterwards would carry the colours as further changes.
        ASSERT_EQ(edited->saveAs(T(saved).c_str()), Acad::eOk);
        {
            auto original = LoadDrawing(path);
            ASSERT_TRUE(original);
            SCOPED_TRACE("in memory");
            Compare(*original, *edited, modified, deleted, added);
        }
        SCOPED_TRACE("saved and read again");
        ExpectExactly(path, saved, modified, deleted, added);
    }
};

void Edit(AcDbDatabase& db, uint64_t handle, const std::function<void(AcDbEntity*)>& edit)
{
    HeldEntity entity(db, handle);
    // An entity that is not found causes no failure here; its edit is then absent from the result,
    // and the expected lists show it.
    if (entity.get()) edit(entity.get());
}

// Takes the entities over and returns their handles in the order given. If the table or the record
// cannot be opened it returns none, and the check on the number of handles in
// ExpectDatabaseRevision stops the test.
std::vector<uint64_t> AppendToModelSpace(AcDbDatabase& db, std::vector<std::unique_ptr<AcDbEntity>> entities)
{
    std::vector<uint64_t> handles;
    AcDbBlockTable* table = nullptr;
    EXPECT_EQ(db.getSymbolTable(table, AcDb::kForRead), Acad::eOk);
    if (!table) return handles;
    AcDbBlockTableRecord* space = nullptr;
    EXPECT_EQ(table->getAt(ACRX_T("*Model_Space"), space, AcDb::kForWrite), Acad::eOk);
    table->close();
    if (!space) return handles;
    for (auto& entity : entities) {
        AcDbObjectId id;
        EXPECT_EQ(space->appendAcDbEntity(id, entity.get()), Acad::eOk);
        // Once appended, the entity belongs to the database: the unique_ptr gives it up, and it is
        // closed and not deleted.
        entity.release()->close();
        handles.push_back(id.handle().value());
    }
    space->close();
    return handles;
}

// ---- The surveying instrument's file ---------------------------------------------------------------
// 11 points (65 to 6F), 10 lines (70 to 79) and 11 texts (7A to 84); handle seed 7C5. Its lines and
// texts carry their handle after 100, 8, 62 and 6.

const char* const kSurvey = "ezdxf/Leica_Disto_S910.dxf";

// An entity as the instrument writes it: the handle after the layer, colour and linetype.
Groups SurveyEntity(const std::string& type, const std::string& layer, const std::string& handle, const Groups& data)
{
    // `data` has to start with the type's own marker, such as AcDbLine, since this part ends with
    // the handle.
    Groups groups = {{0, type}, {100, "AcDbEntity"}, {8, layer}, {62, "256"}, {6, "ByLayer"}, {5, handle}};
    groups.insert(groups.end(), data.begin(), data.end());
    return groups;
}

// Shared by the text revision and the database revision, so both have to change these same eight
// entities. What they change may differ: 66 is moved in the one and put on another layer in the
// other.
const Strings kSurveyModified = {"66_POINT", "6A_POINT", "70_LINE", "73_LINE",
                                 "76_LINE",  "7A_TEXT",  "7D_TEXT", "80_TEXT"};
const Strings kSurveyDeleted = {"6F_POINT", "79_LINE", "84_TEXT"};

TEST_F(RealDrawingRevisions, TheSurveyIsReadWithItsOwnHandlesAndComparedWithItselfIsUnchanged)
{
    // 32 is the sum of the 11 points, 10 lines and 11 texts.
    ExpectReadAsTheFileHasIt(Path(kSurvey), 32);
}

TEST_F(RealDrawingRevisions, ASurveyRevisionWrittenAsTextGivesItsEightChangesThreeDeletionsAndThreeAdditions)
{
    ExpectTextRevision(
        Path(kSurvey),
        [](DrawingText& text) {
            text.SetValue("66", 10, "-0.030000");
            text.SetValue("6A", 20, "-0.600000");
            text.SetValue("70", 11, "-0.030000");
            text.SetValue("73", 31, "0.500000");
            text.SetValue("76", 10, "1.000000");
            text.SetValue("7A", 1, "1 (IMG_20160506_999999.jpg)");
            // A change of layer is a modification when entities are paired by handle, but pairing
            // by geometry keeps layers apart; that is why 7D_TEXT is among the split entries
            // below.
            text.SetValue("7D", 8, "0");
            text.SetValue("80", 40, "0.200000");
            text.Remove("6F");
            text.Remove("79");
            text.Remove("84");
            // The new handles start at the file's seed, 7C5, so they meet none in use. They are
            // written in lower case here, and the result is expected in upper case.
            text.Append(SurveyEntity("LINE", "LEICA_DISTO_3D", "7c5",
                                     {{100, "AcDbLine"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {11, "1.0"},
                                      {21, "1.0"}, {31, "0.0"}}));
            text.Append(SurveyEntity("TEXT", "LEICA_DISTO_ID", "7c6",
                                     {{100, "AcDbText"}, {1, "12 (added)"}, {10, "1.0"}, {20, "1.0"}, {30, "0.0"},
                                      {40, "0.1"}, {100, "AcDbText"}}));
            text.Append({{0, "POINT"}, {5, "7c7"}, {100, "AcDbEntity"}, {8, "LEICA_DISTO_POINT_ENTITY"}, {62, "6"},
                         {6, "ByLayer"}, {100, "AcDbPoint"}, {10, "2.0"}, {20, "2.0"}, {30, "0.0"}});
        },
        kSurveyModified, kSurveyDeleted, {"7C5_LINE", "7C6_TEXT", "7C7_POINT"}, {"6A_POINT", "7D_TEXT"});
}

TEST_F(RealDrawingRevisions, ASurveyRevisionMadeThroughTheDatabaseGivesExactlyItsEdits)
{
    ExpectDatabaseRevision(
        Path(kSurvey),
        [](AcDbDatabase& db) {
            for (uint64_t point : {0x66, 0x6A}) Edit(db, point, [](AcDbEntity* e) { e->setLayer(ACRX_T("0")); });
            for (uint64_t line : {0x70, 0x73}) {
                Edit(db, line, [](AcDbEntity* e) { AcDbLine::cast(e)->setEndPoint(AcGePoint3d(5, 5, 0)); });
            }
            Edit(db, 0x76, [](AcDbEntity* e) { AcDbLine::cast(e)->setStartPoint(AcGePoint3d(1, 0, 0)); });
            for (uint64_t text : {0x7A, 0x7D}) {
                Edit(db, text, [](AcDbEntity* e) { AcDbText::cast(e)->setTextString(ACRX_T("renamed")); });
            }
            Edit(db, 0x80, [](AcDbEntity* e) { AcDbText::cast(e)->setHeight(0.2); });
            // An erased entity is only marked as erased in the open database but is absent from
            // the saved file, so the two comparisons of this revision meet it in both states.
            for (uint64_t gone : {0x6F, 0x79, 0x84}) {
                Edit(db, gone, [](AcDbEntity* e) { EXPECT_EQ(e->erase(), Acad::eOk); });
            }
            std::vector<std::unique_ptr<AcDbEntity>> added;
            added.push_back(std::make_unique<AcDbLine>(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)));
            added.push_back(
                std::make_unique<AcDbText>(AcGePoint3d(1, 1, 0), ACRX_T("added"), AcDbObjectId::kNull, 0.1));
            added.push_back(std::make_unique<AcDbLine>(AcGePoint3d(2, 2, 0), AcGePoint3d(3, 3, 0)));
            return AppendToModelSpace(db, std::move(added));
        },
        kSurveyModified, kSurveyDeleted, {"LINE", "TEXT", "LINE"});
}

// ---- The release 14 file whose model space is "*U" ---------------------------------------------------
// 67 entities in model space and a viewport in paper space; handle seed E78.

const char* const kExample = "libredwg/example_r14.dxf";
const Strings kExampleModified = {"8B_LINE", "8D_LWPOLYLINE", "90_ARC", "179_MTEXT", "17B_TEXT", "1C8_INSERT"};
const Strings kExampleDeleted = {"170_ELLIPSE", "177_POINT", "250_LINE"};

Groups ExampleEntity(const std::string& type, const std::string& subclass, const std::string& handle,
                     const Groups& data)
{
    // Writes the subclass marker itself, so `data` starts after it; a text still has to bring its
    // second AcDbText. The handle follows the type at once, unlike in SurveyEntity.
    Groups groups = {{0, type}, {5, handle}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"}, {100, subclass}};
    groups.insert(groups.end(), data.begin(), data.end());
    return groups;
}

TEST_F(RealDrawingRevisions, TheExampleIsReadIntoItsModelSpaceAndComparedWithItselfIsUnchanged)
{
    // Model space alone: the viewport in paper space has to be left out of both readings.
    ExpectReadAsTheFileHasIt(Path(kExample), 67);
}

TEST_F(RealDrawingRevisions, AnExampleRevisionWrittenAsTextGivesItsTwelveEdits)
{
    ExpectTextRevision(
        Path(kExample),
        [](DrawingText& text) {
            text.SetValue("8B", 10, "371.0");
            text.SetValue("8D", 20, "1290.0");
            text.SetValue("90", 40, "831.0");
            text.SetValue("179", 1, "Teksto granda nur por testi.\\PAlia linio.");
            text.SetValue("17B", 1, "teksto alia");
            // The insert changes layer and is the one split entity here: paired by geometry, five
            // modifications and four deletions are expected.
            text.SetValue("1C8", 8, "0");
            text.Remove("170");
            text.Remove("177");
            text.Remove("250");
            text.Append(ExampleEntity("LINE", "AcDbLine", "E78",
                                      {{10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {11, "100.0"}, {21, "100.0"},
                                       {31, "0.0"}}));
            text.Append(ExampleEntity("TEXT", "AcDbText", "E79",
                                      {{10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {40, "10.0"}, {1, "aldonita"},
                                       {100, "AcDbText"}}));
            text.Append(ExampleEntity("CIRCLE", "AcDbCircle", "E7A",
                                      {{10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {40, "50.0"}}));
        },
        kExampleModified, kExampleDeleted, {"E78_LINE", "E79_TEXT", "E7A_CIRCLE"}, {"1C8_INSERT"});
}

TEST_F(RealDrawingRevisions, AnExampleRevisionMadeThroughTheDatabaseGivesExactlyItsEdits)
{
    ExpectDatabaseRevision(
        Path(kExample),
        [](AcDbDatabase& db) {
            Edit(db, 0x8B, [](AcDbEntity* e) {
                AcDbLine* line = AcDbLine::cast(e);
                line->setStartPoint(line->startPoint() + AcGeVector3d(1, 0, 0));
            });
            // A polyline, an arc and an insert change layer here, while the text revision changes
            // the geometry of the first two; the expected entries are the same.
            for (uint64_t layered : {0x8D, 0x90, 0x1C8}) {
                Edit(db, layered, [](AcDbEntity* e) { e->setLayer(ACRX_T("0")); });
            }
            Edit(db, 0x179, [](AcDbEntity* e) { AcDbMText::cast(e)->setContents(ACRX_T("Alia teksto")); });
            Edit(db, 0x17B, [](AcDbEntity* e) { AcDbText::cast(e)->setTextString(ACRX_T("teksto alia")); });
            for (uint64_t gone : {0x170, 0x177, 0x250}) {
                Edit(db, gone, [](AcDbEntity* e) { EXPECT_EQ(e->erase(), Acad::eOk); });
            }
            std::vector<std::unique_ptr<AcDbEntity>> added;
            // The same line, text and circle as in the text revision. Their order has to be that
            // of the type list at the end, since the handles come back in the order of appending.
            added.push_back(std::make_unique<AcDbLine>(AcGePoint3d(0, 0, 0), AcGePoint3d(100, 100, 0)));
            added.push_back(
                std::make_unique<AcDbText>(AcGePoint3d(0, 0, 0), ACRX_T("aldonita"), AcDbObjectId::kNull, 10.0));
            added.push_back(std::make_unique<AcDbCircle>(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 50.0));
            return AppendToModelSpace(db, std::move(added));
        },
        kExampleModified, kExampleDeleted, {"LINE", "TEXT", "CIRCLE"});
}

}  // namespace
