// dwgdelta-diff on drawings edited by a script: each edit must come out as the one entry it makes,
// with the groups it changed, judged with the ignore options of the plug-in's settings file; and on
// real drawings edited through the database, the JSON must list exactly the result file's entries
// and the changes the script made.
#include "DiffRun.h"

#include "../engine/EngineFixtures.h"

#include <dbents.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace difftool;
using fixtures::ScratchFolder;

namespace {

// The drawing every case edits: a line (40), a circle with colour 1 (41), a text (42), a door with
// its attribute (43) and a 2D polyline with two vertices (47).
const std::string kEntities = engine::kLine40 + engine::kCircle41 + engine::kText42 + engine::kDoor43 + engine::kPolyline47;

// The line's layer, and the edit that puts it on NOTES.
const std::string kLayerOf40 = "  5 40\n330 1F\n100 AcDbEntity\n  8 0\n";
// Handle and owner are part of the text to be replaced, which ties the edit to entity 40; the
// layer pair alone would not say which entity is meant.
const std::string kLayerOf40Edited = "  5 40\n330 1F\n100 AcDbEntity\n  8 NOTES\n";

// One case for CheckEdit. Empty entries mean that the drawings must count as equal and the tool
// must exit with 0; entries without changes mean that the first entry must carry no list of
// changes at all, as for an added or deleted entity.
struct Edit {
    const char* name;
    std::vector<std::pair<std::string, std::string>> edits;  // old text -> new text
    std::vector<std::string> entries;                        // "handle type status"
    std::vector<std::string> changes;                        // of the first entry, as ChangeText has them
};

// Runs the tool on the base drawing and its edit; with a module copied beside a settings file of
// the case when settings are given.
ProgramRun RunEdit(const ScratchFolder& dir, const std::vector<std::pair<std::string, std::string>>& edits,
                   const std::string& settings, const std::string& report)
{
    const std::string pairs = engine::Drawing(kEntities);
    fixtures::WriteBytes(dir.File("old.dxf"), fixtures::DxfFromPairs(pairs));
    // The edits are applied to the pair text, where a group's code and value share a line, and the
    // conversion to DXF comes last. Both files start from the same pairs, so they differ by the
    // edits alone.
    fixtures::WriteBytes(dir.File("new.dxf"), fixtures::DxfFromPairs(engine::Edited(pairs, edits)));
    std::vector<std::string> arguments = {"--json", report, dir.File("old.dxf"), dir.File("new.dxf")};
    if (!settings.empty()) {
        std::filesystem::create_directories(dir.File("module"));
        // The settings file is written beside this copy, so a case never touches the settings of
        // the built module. Overwriting lets the function be called again with the same scratch
        // folder.
        std::filesystem::copy_file(ModulePath(), dir.File("module/dwgdelta.arx"), std::filesystem::copy_options::overwrite_existing);
        fixtures::WriteBytes(dir.File("module/settings.ini"), "[CMP]\n" + settings);
        // Put in front because the list already ends with the two drawings.
        arguments.insert(arguments.begin(), {"--module", dir.File("module/dwgdelta.arx")});
    }
    return RunTool(dir.Path(), arguments);
}

// Runs one edit in a scratch folder of its own and checks the exit status, the JSON entries
// against the expected ones and against the result file, and then the changes of the first entry.
void CheckEdit(const Edit& edit, const std::string& settings = "")
{
    SCOPED_TRACE(edit.name);
    ScratchFolder dir;
    const ProgramRun run = RunEdit(dir, edit.edits, settings, dir.File("diff.json"));
    // The status is 0 when nothing differs and 1 when something does. Trouble gives 2, so a failed
    // run cannot pass for a difference.
    EXPECT_EQ(run.status, edit.entries.empty() ? 0 : 1) << run.out << run.err;
    const QJsonObject json = ReadJson(dir.File("diff.json"));
    EXPECT_EQ(JsonEntries(json), edit.entries) << run.out;
    // The result folder is named after the first drawing, here old.dxf, and its path ends with a
    // separator, so the file name is appended directly.
    EXPECT_EQ(JsonEntries(json), ReadResultFile(DefaultResultFolder(dir.Path(), "old.dxf") + "cmp.txt").entries());
    // Without entries there is no first one whose changes could be looked at.
    if (edit.entries.empty()) return;
    const QJsonObject first = json["entries"].toArray().first().toObject();
    if (edit.changes.empty()) {
        // The key itself must be missing; an empty list would fail here.
        EXPECT_FALSE(first.contains("changes"));
    } else {
        EXPECT_EQ(ChangeTexts(first), edit.changes);
    }
}

TEST(DiffEdits, EachEditIsTheOneEntryItMakesWithTheGroupsItChanged)
{
    const Edit edits[] = {
        {"layer", {{kLayerOf40, kLayerOf40Edited}}, {"40 LINE DIFF"}, {"0 LINE 8 changed text:0 -> text:NOTES"}},
        {"colour", {{" 62 1\n100 AcDbCircle", " 62 3\n100 AcDbCircle"}}, {"41 CIRCLE DIFF"},
         {"0 CIRCLE 62 changed integer:1 -> integer:3"}},
        {"moved point", {{" 11 100.0", " 11 120.5"}}, {"40 LINE DIFF"},
         {"0 LINE 11 changed point:[100,0,0] -> point:[120.5,0,0]"}},
        {"edited text", {{"  1 Plan", "  1 Plan B"}}, {"42 TEXT DIFF"}, {"0 TEXT 1 changed text:Plan -> text:Plan B"}},
        {"attribute", {{"  1 7\n", "  1 8\n"}}, {"43 INSERT DIFF"}, {"1 ATTRIB 1 changed text:7 -> text:8"}},
        {"vertex added",
         {{"  0 SEQEND\n  5 4A",
           "  0 VERTEX\n  5 4F\n330 47\n100 AcDbEntity\n  8 0\n100 AcDbVertex\n100 AcDb2dVertex\n 10 20.0\n 20 5.0\n"
           " 30 0.0\n  0 SEQEND\n  5 4A"}},
         {"47 POLYLINE DIFF"},
         // The new vertex's list as the host gives it: its defaults too.
         {"3 VERTEX 0 added - -> text:VERTEX", "3 VERTEX 67 added - -> integer:0", "3 VERTEX 8 added - -> text:0",
          "3 VERTEX 10 added - -> point:[20,5,0]", "3 VERTEX 40 added - -> real:0", "3 VERTEX 41 added - -> real:0",
          "3 VERTEX 42 added - -> real:0", "3 VERTEX 70 added - -> integer:0", "3 VERTEX 50 added - -> real:0"}},
        {"deleted", {{engine::kCircle41, ""}}, {"41 CIRCLE DELETE"}, {}},
        {"added", {{engine::kText42, engine::kText42 + engine::AddedText("50", "Note")}}, {"50 TEXT ADD"}, {}},
        {"nothing", {}, {}, {}},
    };
    for (const Edit& edit : edits) CheckEdit(edit);
}

TEST(DiffEdits, WhatChangedIsJudgedWithTheIgnoreOptionsOfThePlugInsSettingsFile)
{
    // The edit is the same as the layer case above, but with the option on it must leave no entry
    // and exit with 0, not an entry with an empty list of changes.
    CheckEdit({"layer ignored", {{kLayerOf40, kLayerOf40Edited}}, {}, {}}, "LAYER=1\n");
    CheckEdit({"colour ignored", {{" 62 1\n100 AcDbCircle", " 62 3\n100 AcDbCircle"}}, {}, {}}, "COLOR=1\n");
    CheckEdit({"text height ignored", {{" 40 3.5", " 40 5.0"}}, {}, {}}, "TEXTHEIGHT=1\n");
    // The layer is ignored, the moved point is not: only the point is a change.
    CheckEdit({"layer ignored, point moved",
               {{kLayerOf40, kLayerOf40Edited}, {" 11 100.0", " 11 120.0"}},
               {"40 LINE DIFF"},
               {"0 LINE 11 changed point:[100,0,0] -> point:[120,0,0]"}},
              "LAYER=1\n");
    // The same edit with the options off shows both.
    CheckEdit({"layer and point",
               {{kLayerOf40, kLayerOf40Edited}, {" 11 100.0", " 11 120.0"}},
               {"40 LINE DIFF"},
               {"0 LINE 8 changed text:0 -> text:NOTES", "0 LINE 11 changed point:[100,0,0] -> point:[120,0,0]"}});

    ScratchFolder dir;
    // No edits are given, so the run must end with 0; what matters is the report, which is written
    // even when nothing differs.
    ASSERT_EQ(RunEdit(dir, {}, "LAYER=1\nZAXIS=1\n", dir.File("diff.json")).status, 0);
    const QJsonObject ignore = ReadJson(dir.File("diff.json"))["ignore"].toObject();
    EXPECT_EQ(ignore["LAYER"], QJsonValue(true));
    EXPECT_EQ(ignore["ZAXIS"], QJsonValue(true));
    // An option the settings file leaves out must be present as false. A missing key would give an
    // undefined value, which does not equal false.
    EXPECT_EQ(ignore["COLOR"], QJsonValue(false));
}

// ---- Real drawings, edited through the database as a script would ----

struct ScriptEdits {
    // Each handle also tells whether its edit was made: the walk in EditModelSpace takes an empty
    // one as still to do, and the test expects nothing for it.
    std::string movedLine, editedText, recoloured, erased;  // handles; empty where the drawing had none
    int colour = 0;
    // Meaningful only when movedLine is set, just as colour belongs to recoloured and newText to
    // editedText.
    AcGePoint3d newEnd;
    std::string newText;
};

std::string HandleOf(const AcDbEntity* entity)
{
    // A handle has 64 bits, so at most 16 hexadecimal digits, and one place more for the
    // terminating zero.
    ACHAR digits[17] = {0};
    entity->handle().getIntoAsciiBuffer(digits, 17);
    return fixtures::U(digits);
}

// Lines and texts are left out on purpose of the chain in EditModelSpace: once the first line has
// been moved, a second line matches no branch there and stays unedited.
bool IsSimple(const AcDbEntity* entity)
{
    return AcDbCircle::cast(entity) || AcDbArc::cast(entity) || AcDbPolyline::cast(entity) || AcDbPoint::cast(entity) ||
           AcDbEllipse::cast(entity) || AcDbSpline::cast(entity) || AcDbMText::cast(entity);
}

// Moves the end of the first line, edits the first text, recolours the first other simple entity
// and erases the next one, in the drawing's model space.
ScriptEdits EditModelSpace(AcDbDatabase& db)
{
    ScriptEdits edits;
    fixtures::ForEachEntity(db, AcDb::kForWrite, [&](AcDbEntity* entity) {
        if (AcDbLine* line = AcDbLine::cast(entity); line && edits.movedLine.empty()) {
            edits.newEnd = line->endPoint() + AcGeVector3d(1.5, -2.0, 0);
            line->setEndPoint(edits.newEnd);
            edits.movedLine = HandleOf(entity);
        } else if (AcDbText* text = AcDbText::cast(entity);
                   text && !AcDbAttribute::cast(entity) && !AcDbAttributeDefinition::cast(entity) && edits.editedText.empty()) {
            edits.newText = fixtures::U(text->textString()) + " (edited)";
            text->setTextString(fixtures::T(edits.newText).c_str());
            edits.editedText = HandleOf(entity);
        } else if (IsSimple(entity) && edits.recoloured.empty()) {
            edits.colour = entity->colorIndex() == 1 ? 2 : 1;
            entity->setColorIndex(static_cast<Adesk::UInt16>(edits.colour));
            edits.recoloured = HandleOf(entity);
        } else if (IsSimple(entity) && edits.erased.empty()) {
            entity->erase();
            edits.erased = HandleOf(entity);
        }
    });
    return edits;
}

// Tells whether the entry has a change of this group code with this new value, given as ValueText
// writes it, type included, such as "integer:2". A change without a new value cannot match.
bool HasChange(const QJsonObject& entry, int code, const std::string& newValue)
{
    for (const QJsonValue& value : entry["changes"].toArray()) {
        const QJsonObject change = value.toObject();
        if (change["code"].toInt() == code && change.contains("new") && ValueText(change["new"]) == newValue) return true;
    }
    return false;
}

std::string PointText(const AcGePoint3d& point)
{
    // Written by Qt's own JSON writer, so that the numbers come out in the same form as in a value
    // read from the report: 120.5, 0, 0 gives point:[120.5,0,0].
    const QJsonArray array{point.x, point.y, point.z};
    return "point:" + QJsonDocument(array).toJson(QJsonDocument::Compact).toStdString();
}

TEST(DiffEdits, RealDrawingsEditedByAScriptShowTheEditsAndNothingElse)
{
    if (!std::filesystem::is_directory(fixtures::SharedDrawings())) GTEST_SKIP() << "no shared drawings";
    const char* const drawings[] = {"qcad/flange.dxf",         "libredwg/example_2000.dxf", "ezdxf/text.dxf",
                                    "netDxf/sample.dxf",       "ACadSharp/sample_AC1015_ascii.dxf",
                                    "ezdxf/bin_dxf_r14.dxf",   "libredwg/example_r12.dxf"};
    for (const char* name : drawings) {
        SCOPED_TRACE(name);
        const std::string path = fixtures::SharedDrawings() + "/" + name;
        if (!std::filesystem::exists(path)) {
            // With the shared folder present, a drawing missing from it is a failure and not a
            // skip, and the remaining drawings are still checked.
            ADD_FAILURE() << "missing " << path;
            continue;
        }
        ScratchFolder dir;
        std::unique_ptr<AcDbDatabase> db = fixtures::LoadDrawing(path);
        ASSERT_TRUE(db);
        // An unedited copy saved by the database does not differ.
        ASSERT_EQ(db->saveAs(fixtures::T(dir.File("same.dxf")).c_str()), Acad::eOk);
        // The unedited copy has to be saved before this, since both files come from the one
        // database in memory.
        const ScriptEdits edits = EditModelSpace(*db);
        // An erased entity need not be asked about, because one is erased only after another has
        // been recoloured.
        ASSERT_FALSE(edits.movedLine.empty() && edits.editedText.empty() && edits.recoloured.empty()) << "nothing to edit";
        ASSERT_EQ(db->saveAs(fixtures::T(dir.File("edited.dxf")).c_str()), Acad::eOk);
        // The database is released before the tool runs; from here on only the files and the noted
        // edits are used.
        db.reset();

        const ProgramRun same = RunTool(dir.Path(), {path, dir.File("same.dxf")});
        EXPECT_EQ(same.status, 0) << same.out << same.err;

        const ProgramRun run = RunTool(dir.Path(), {"--json", dir.File("diff.json"), path, dir.File("edited.dxf")});
        ASSERT_EQ(run.status, 1) << run.out << run.err;
        const QJsonObject json = ReadJson(dir.File("diff.json"));
        // Drawing 1 is the shared original and not a file in the scratch folder, so its file name
        // leads to the result folder.
        const std::string drawing1 = std::filesystem::path(path).filename().string();
        EXPECT_EQ(JsonEntries(json), ReadResultFile(DefaultResultFolder(dir.Path(), drawing1) + "cmp.txt").entries());

        std::vector<std::string> expected;
        // Only edits that were really made are expected; a drawing without a text, for instance,
        // has no entry for one.
        for (const std::string* handle : {&edits.movedLine, &edits.editedText, &edits.recoloured}) {
            if (!handle->empty()) expected.push_back(*handle + " DIFF");
        }
        if (!edits.erased.empty()) expected.push_back(edits.erased + " DELETE");
        std::vector<std::string> entries;
        for (const QJsonValue& entry : json["entries"].toArray()) {
            // Type is left out, since the script does not note it. Handle and status are enough to
            // show an entry too many or one missing.
            entries.push_back(Text(entry.toObject()["handle"]) + " " + Text(entry.toObject()["status"]));
        }
        // Both lists are sorted because the order of the report's entries need not be the order of
        // the edits.
        std::sort(entries.begin(), entries.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(entries, expected) << run.out;

        if (!edits.movedLine.empty()) {
            // Group 11 is the end point of a line, 1 the string of a text and 62 the colour
            // number, so each edit is looked up under the group it must have changed.
            EXPECT_TRUE(HasChange(JsonEntry(json, edits.movedLine), 11, PointText(edits.newEnd))) << run.out;
        }
        if (!edits.editedText.empty()) {
            EXPECT_TRUE(HasChange(JsonEntry(json, edits.editedText), 1, "text:" + edits.newText)) << run.out;
        }
        if (!edits.recoloured.empty()) {
            EXPECT_TRUE(HasChange(JsonEntry(json, edits.recoloured), 62, "integer:" + std::to_string(edits.colour))) << run.out;
        }
    }
}

}  // namespace
