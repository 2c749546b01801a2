// dwgdelta-diff --textconv: one drawing as stable text, one block per entity in handle order, each
// group of the data list a line with its name; the same text however the file orders its entities;
// vertices and attributes after their owner; /dev/null empty, and a drawing that cannot be read
// trouble.
#include "DiffRun.h"

#include "DwgConverterFixtures.h"

#include "../engine/EngineFixtures.h"

#include <gtest/gtest.h>

using namespace difftool;
using fixtures::ScratchFolder;

namespace {

// Runs the tool as a separate process and checks its text, exit status and error output. A test
// builds a DXF file from fixture pairs in a scratch folder, TextOf runs the tool on it, and
// Headings and Block then cut the output into blocks at the lines that begin with a handle.
// Assertions on whole lines therefore pin down order, indentation and wording at once. The scratch
// folder has to outlive the runs that read from it, so each test declares it first.
ProgramRun TextOf(const std::string& path, const std::vector<std::pair<std::string, std::string>>& environment = {})
{
    return RunProgram({ToolPath(), "--textconv", path}, environment);
}

// The lines that start a block, in their order.
std::vector<std::string> Headings(const std::string& text)
{
    std::vector<std::string> headings;
    for (const std::string& line : Lines(text)) {
        // Only the start of the line counts, so a group such as "  330 soft pointer: handle 1F" is
        // no heading although it holds the word. The second form, two blanks deeper, is the
        // heading of a part that follows its owner.
        if (line.rfind("handle ", 0) == 0 || line.rfind("  handle ", 0) == 0) headings.push_back(line);
    }
    return headings;
}

// The lines of the block a heading starts, up to the next heading of any depth.
std::vector<std::string> Block(const std::string& text, const std::string& heading)
{
    std::vector<std::string> block;
    bool in = false;
    for (const std::string& line : Lines(text)) {
        const bool isHeading = line.rfind("handle ", 0) == 0 || line.rfind("  handle ", 0) == 0;
        // Set again at each heading, so the wanted block ends where the next one starts and the
        // heading itself is not collected. For the INSERT with handle 43 the lines of ATTRIB 44
        // are left out; a caller asks for them by that part's own heading.
        if (isHeading) in = line == heading;
        else if (in) block.push_back(line);
    }
    return block;
}

// Compares whole lines, leading blanks included, so a group of a part is found only with its
// deeper indentation.
bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Handles F (15), 40 (64) and 100 (256), the file holding them in none of the orders they sort in.
const std::string kEntities = engine::Edited(engine::kLine40, {{"  5 40", "  5 100"}}) +
                              engine::Edited(engine::kCircle41, {{"  5 41", "  5 F"}}) + engine::kDoor43 + engine::kPolyline47;

TEST(DiffTextconv, OneBlockPerEntityInHandleOrderItsGroupsNamedItsPartsAfterIt)
{
    ScratchFolder dir;
    fixtures::WriteBytes(dir.File("drawing.dxf"), fixtures::DxfFromPairs(engine::Drawing(kEntities)));
    const ProgramRun run = TextOf(dir.File("drawing.dxf"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The order is by the handle's number: F is 15, 43 is 67, 47 is 71 and 100 is 256. Sorted as
    // text, 100 would come first and F last. The parts 44 and 45 stay under 43 instead of taking
    // places of their own.
    EXPECT_EQ(Headings(run.out), (std::vector<std::string>{
                                     "handle F CIRCLE layer \"0\"",
                                     "handle 43 INSERT layer \"0\"",
                                     "  handle 44 ATTRIB layer \"0\"",
                                     "  handle 45 SEQEND layer \"0\"",
                                     "handle 47 POLYLINE layer \"0\"",
                                     "  handle 48 VERTEX layer \"0\"",
                                     "  handle 49 VERTEX layer \"0\"",
                                     "  handle 4A SEQEND layer \"0\"",
                                     "handle 100 LINE layer \"0\"",
                                 }));
    // The text starts with the first block; every line is a heading or a group of one.
    EXPECT_EQ(run.out.rfind("handle F CIRCLE", 0), 0u);
    for (const std::string& line : Lines(run.out)) {
        EXPECT_TRUE(line.rfind("handle ", 0) == 0 || line.rfind("  ", 0) == 0) << line;
        EXPECT_EQ(line.find("  -1"), std::string::npos) << "the entity name is no part of the drawing: " << line;
    }
    const std::vector<std::string> circle = Block(run.out, "handle F CIRCLE layer \"0\"");
    for (const char* line : {"  62 colour: 1", "  10 centre: (50, 50, 0)", "  40 radius: 10", "  100 subclass: \"AcDbCircle\"",
                             "  330 soft pointer: handle 1F"}) {
        EXPECT_TRUE(Has(circle, line)) << line;
    }
    // Its type, handle and layer are in the heading only.
    for (const std::string& line : circle) {
        // The blank after the code matters: "  5 " must not match the start of a code such as 50.
        EXPECT_TRUE(line.rfind("  0 ", 0) != 0 && line.rfind("  5 ", 0) != 0 && line.rfind("  8 ", 0) != 0) << line;
    }
    const std::vector<std::string> line = Block(run.out, "handle 100 LINE layer \"0\"");
    EXPECT_TRUE(Has(line, "  10 start point: (0, 0, 0)"));
    EXPECT_TRUE(Has(line, "  11 end point: (100, 0, 0)"));
    const std::vector<std::string> door = Block(run.out, "handle 43 INSERT layer \"0\"");
    EXPECT_TRUE(Has(door, "  2 block: \"DOOR\""));
    EXPECT_TRUE(Has(door, "  66 attributes follow: 1"));
    const std::vector<std::string> attribute = Block(run.out, "  handle 44 ATTRIB layer \"0\"");
    // Four blanks here against two for the owner's groups, because the line belongs to a part.
    EXPECT_TRUE(Has(attribute, "    1 value: \"7\""));
    EXPECT_TRUE(Has(attribute, "    2 tag: \"NUM\""));
    EXPECT_TRUE(Has(attribute, "    330 soft pointer: handle 43"));
    EXPECT_TRUE(Has(Block(run.out, "  handle 49 VERTEX layer \"0\""), "    10 location: (10, 5, 0)"));
}

TEST(DiffTextconv, TheSameDrawingGivesTheSameTextHoweverItsFileOrdersTheEntities)
{
    ScratchFolder dir;
    fixtures::WriteBytes(dir.File("one.dxf"), fixtures::DxfFromPairs(engine::Drawing(kEntities)));
    // The reverse of kEntities: polyline, door, circle, line, with the same edited handles.
    const std::string reordered = engine::kPolyline47 + engine::kDoor43 + engine::Edited(engine::kCircle41, {{"  5 41", "  5 F"}}) +
                                  engine::Edited(engine::kLine40, {{"  5 40", "  5 100"}});
    fixtures::WriteBytes(dir.File("two.dxf"), fixtures::DxfFromPairs(engine::Drawing(reordered)));
    const ProgramRun one = TextOf(dir.File("one.dxf"));
    // A second run on the same file shows that the text does not vary from run to run.
    const ProgramRun again = TextOf(dir.File("one.dxf"));
    const ProgramRun two = TextOf(dir.File("two.dxf"));
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_FALSE(one.out.empty());
    EXPECT_EQ(again.out, one.out);
    EXPECT_EQ(two.out, one.out);
    // An edit changes the lines of its group, nothing else.
    fixtures::WriteBytes(dir.File("edited.dxf"), fixtures::DxfFromPairs(engine::Edited(engine::Drawing(kEntities), {{" 40 10.0", " 40 12.5"}})));
    const ProgramRun edited = TextOf(dir.File("edited.dxf"));
    std::vector<std::string> before = Lines(one.out), after = Lines(edited.out);
    // The loop below indexes both lists with one counter, so the lengths have to agree before it
    // starts.
    ASSERT_EQ(before.size(), after.size());
    std::vector<std::pair<std::string, std::string>> changed;
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] != after[i]) changed.push_back({before[i], after[i]});
    }
    EXPECT_EQ(changed, (std::vector<std::pair<std::string, std::string>>{{"  40 radius: 10", "  40 radius: 12.5"}}));
}

TEST(DiffTextconv, NoDrawingIsNoTextAndADrawingThatCannotBeReadIsTrouble)
{
    ScratchFolder dir;
    fixtures::WriteBytes(dir.File("noise.dxf"), "this is no drawing\n");
    // A readable drawing without entities also gives empty text and status 0, like /dev/null; the
    // unreadable and the missing file give 2.
    fixtures::WriteBytes(dir.File("empty.dxf"), fixtures::DxfFromPairs(engine::Drawing("")));
    // err is only the start of the expected message; the reason that follows the colon is not
    // compared.
    struct Case {
        std::string path;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {"/dev/null", 0, "", ""},
        {dir.File("empty.dxf"), 0, "", ""},
        {dir.File("noise.dxf"), 2, "", "dwgdelta-diff: cannot read drawing " + dir.File("noise.dxf") + ": "},
        {dir.File("none.dxf"), 2, "", "dwgdelta-diff: cannot read drawing " + dir.File("none.dxf") + ": "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const ProgramRun run = TextOf(c.path);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
    }
}

TEST(DiffTextconv, ADwgIsConvertedFirst)
{
    ScratchFolder dir;
    // A release mark and zero bytes hold no entity, so the LINE expected below can come only from
    // the converter's output.
    fixtures::WriteBytes(dir.File("part.dwg"), std::string("AC1015") + std::string(64, '\0'));
    const ProgramRun run = TextOf(dir.File("part.dwg"), {{"DWGDELTA_DWG_CONVERTER", fixtures::FakeConverter("ok")}, {"TMPDIR", dir.Path()}});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Headings(run.out), std::vector<std::string>{"handle 1A LINE layer \"0\""});
    EXPECT_TRUE(Has(Lines(run.out), "  11 end point: (10, 5, 0)")) << run.out;
}

}  // namespace
