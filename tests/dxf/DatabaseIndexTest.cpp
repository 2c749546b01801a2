// A large drawing's objects are read side by side before the pass that carries the current table,
// block and polyline. Cut into many runs, small drawings must index exactly as one pass does: the
// same records in the same order, classes, owners, blocks, tables, spaces and handles. Handles are
// looked up in a table when they are dense, in sorted pairs when not: either way every record is
// found by its handle and no other handle finds one.
#include "DxfTestSupport.h"

#include "DatabaseImpl.h"
#include "DrawingFixtures.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct IndexCase {
    const char* name;
    std::string text;
};

void PrintTo(const IndexCase& c, std::ostream* out) { *out << c.name; }

const char* const kR2000Header = R"(
  0 SECTION
  2 HEADER
  9 $ACADVER
  1 AC1015
  9 $HANDSEED
  5 30
  0 ENDSEC
)";

// Tables with a block record of each space and one block, an unknown table and an entry of its own.
std::string Tables(const std::string& tableName)
{
    return R"(
  0 SECTION
  2 TABLES
  0 TABLE
  2 LAYER
  5 2
 70 1
  0 LAYER
  5 10
330 2
  2 0
 70 0
  0 ENDTAB
  0 TABLE
  2 )" + tableName + R"(
  5 3
  0 )" + tableName + R"(_ENTRY
  5 11
330 3
  2 ONE
  0 ENDTAB
  0 TABLE
  2 BLOCK_RECORD
  5 1
  0 BLOCK_RECORD
  5 1F
330 1
100 AcDbSymbolTableRecord
  2 *Model_Space
  0 BLOCK_RECORD
  5 1B
330 1
  2 *Paper_Space
  0 BLOCK_RECORD
  5 12
330 1
  2 DOOR
  0 ENDTAB
  0 ENDSEC
)";
}

// A block of a line, a polyline with vertices and an insert of another block with attributes.
const char* const kBlocks = R"(
  0 SECTION
  2 BLOCKS
  0 BLOCK
  5 13
330 12
  2 DOOR
 70 0
  0 LINE
  5 14
330 12
  8 0
  0 POLYLINE
  5 15
 66 1
 70 8
  0 VERTEX
  5 16
 70 32
  0 VERTEX
  5 17
 70 32
  0 SEQEND
  5 18
  0 INSERT
  5 19
 66 1
  2 KNOB
  0 ATTRIB
  5 1A
  0 SEQEND
  5 1C
  0 ENDBLK
  5 1D
330 12
  0 BLOCK
  2 KNOB
  0 ENDBLK
  0 ENDSEC
)";

std::string Entities(const std::string& unknownType)
{
    return R"(
  0 SECTION
  2 ENTITIES
  0 LINE
  5 20
330 1F
  8 0
  0 CIRCLE
  5 21
330 1B
 67 1
  8 0
 40 1
  0 )" + unknownType + R"(
  5 22
330 1F
  0 VERTEX
  5 23
  0 POLYLINE
  5 24
 70 16
  0 VERTEX
  5 25
 70 64
  0 SEQEND
  5 26
  0 INSERT
  5 27
  2 DOOR
 70 2
 71 2
  0 DIMENSION
  5 28
 70 3
  0 ENDSEC
)";
}

std::string Objects(const std::string& unknownType)
{
    return R"(
  0 SECTION
  2 OBJECTS
  0 DICTIONARY
  5 C
330 0
  0 )" + unknownType + R"(
  5 29
  0 ENDSEC
  0 EOF
)";
}

// Type names of their own in every case: a class made on first meeting is then made by the runs
// the case is indexed in first.
std::vector<IndexCase> Cases()
{
    using fixtures::DxfFromPairs;
    std::vector<IndexCase> cases;
    auto add = [&](const char* name, const std::string& pairs) { cases.push_back({name, DxfFromPairs(pairs)}); };
    auto drawing = [](const std::string& tag, const std::string& header) {
        return header + Tables("TBL" + tag) + kBlocks + Entities("ENT" + tag) + Objects("OBJ" + tag);
    };
    add("EverySection", drawing("A", kR2000Header));
    add("CommentBeforeTheFirstSection", "999 written by hand\n" + drawing("B", kR2000Header));
    add("NoHeader", drawing("C", ""));
    {
        // A handle twice: the later object gets a fresh one.
        std::string text = drawing("D", kR2000Header);
        text.replace(text.find("  5 21\n"), 7, "  5 20\n");
        text.replace(text.find("  5 25\n"), 7, "  5 13\n");
        add("RepeatedHandles", text);
    }
    {
        std::string text = drawing("E", kR2000Header);
        text.erase(text.find("  5 22\n"), 7);
        text.erase(text.find("  5 16\n"), 7);
        add("MissingHandles", text);
    }
    {
        // Far above the record count: looked up in the sorted handles.
        std::string text = drawing("F", kR2000Header);
        text.replace(text.find("  5 24\n"), 7, "  5 7FFFFFF0\n");
        add("SparseHandles", text);
    }
    {
        std::string text = drawing("G", kR2000Header);
        text.replace(text.find("  5 30\n"), 7, "  5 FFFFFF\n");
        add("SeedFarAbove", text);
    }
    add("StructureOnly", "  0 SECTION\n  2 ENTITIES\n  0 ENDSEC\n  0 SECTION\n  2 OBJECTS\n  0 ENDSEC\n  0 EOF\n");
    add("R12WithoutBlockRecords", R"(
  0 SECTION
  2 HEADER
  9 $ACADVER
  1 AC1009
  0 ENDSEC
  0 SECTION
  2 TABLES
  0 TABLE
  2 LAYER
  0 LAYER
  2 0
  0 ENDTAB
  0 ENDSEC
  0 SECTION
  2 BLOCKS
  0 BLOCK
  2 $MODEL_SPACE
  0 ENDBLK
  0 BLOCK
  2 PART
  0 POLYLINE
 66 1
  0 VERTEX
  0 SEQEND
  0 ENDBLK
  0 BLOCK
  2 PART
  0 ENDBLK
  0 ENDSEC
  0 SECTION
  2 ENTITIES
  0 R12ONLY
  8 0
  0 INSERT
  2 PART
 66 1
  0 ATTRIB
  0 ATTRIB
  0 SEQEND
  0 LINE
 67 1
  0 ENDSEC
  0 EOF
)");
    for (const char* name : {"catalogue-r12.dxf", "catalogue-r2000.dxf", "engine-base.dxf", "plan.dxf", "r12-without-handles.dxf"})
        cases.push_back({name, fixtures::FixtureBytes(name)});
    return cases;
}

// The low handles, each record's and its neighbours, the next ones and some far above.
std::set<uint64_t> ProbedHandles(const arx::DatabaseImpl& impl)
{
    std::set<uint64_t> handles{0x7FFFFFEF, 0x7FFFFFF0, 0x7FFFFFF1, ~0ull, impl.nextHandle, impl.nextHandle + 1};
    for (uint64_t h = 0; h < 0x100; ++h) handles.insert(h);
    for (const arx::ObjectRecord& r : impl.records) {
        handles.insert(r.handle);
        handles.insert(r.handle + 1);
        if (r.handle > 0) handles.insert(r.handle - 1);
    }
    return handles;
}

// Everything the indexing sets, one line a record, block and table.
std::string Dump(const arx::DatabaseImpl& impl)
{
    std::ostringstream out;
    for (size_t i = 0; i < impl.records.size(); ++i) {
        const arx::ObjectRecord& r = impl.records[i];
        out << "record " << i << ": handle " << r.handle << " class " << r.objectClass << " object " << r.object
            << " owner " << r.owner << " sequence " << r.sequence << " aux " << r.aux << " flags " << int(r.flags) << "\n";
    }
    out << "sequence";
    for (uint32_t s : impl.entitySequence) out << " " << s;
    out << "\n";
    for (size_t b = 0; b < impl.blocks.size(); ++b) {
        const arx::BlockInfo& block = impl.blocks[b];
        out << "block " << b << " " << block.name << ": record " << block.record << " begin " << block.begin << " end "
            << block.end << " model " << block.isModelSpace << " paper " << block.isPaperSpace << " entities";
        for (uint32_t e : block.entities) out << " " << e;
        out << "\n";
    }
    for (const arx::TableInfo& table : impl.tables) {
        out << "table " << table.name << ": record " << table.record << " entries";
        for (uint32_t e : table.entries) out << " " << e;
        out << "\n";
    }
    std::set<std::string> names;
    for (const auto& [name, blocks] : impl.blocksByName) {
        std::string line = name;
        for (uint32_t b : blocks) line += " " + std::to_string(b);
        names.insert(line);
    }
    for (const std::string& line : names) out << "named " << line << "\n";
    out << "tables " << impl.blockTable << " " << impl.layerTable << " spaces " << impl.modelSpace << " "
        << impl.paperSpace << " entities end " << impl.entitiesEnd << " next handle " << impl.nextHandle << "\n";
    for (uint64_t h : ProbedHandles(impl)) out << impl.FindHandle(h) << " ";
    out << "\n";
    return out.str();
}

class IndexRuns : public ::testing::TestWithParam<IndexCase> {};

TEST_P(IndexRuns, IndexAsOnePassDoes)
{
    const IndexCase& c = GetParam();
    // The runs first: classes of types not modelled are made by them, then found by the one pass.
    std::vector<std::string> dumps;
    for (size_t runs : {3, 1, 2, 5, 8, 40}) {
        arx::DatabaseImpl impl;
        const dxf::ReadResult read = dxf::ReadDrawingBytes(c.text, impl.drawing);
        ASSERT_EQ(read.status, dxf::ReadStatus::Ok) << read.message;
        impl.Index(runs);
        for (const arx::ObjectRecord& r : impl.records) ASSERT_NE(r.objectClass, nullptr) << runs << " runs";
        dumps.push_back(Dump(impl));
    }
    for (size_t i = 1; i < dumps.size(); ++i) EXPECT_EQ(dumps[i], dumps[1]) << "indexed in runs, case " << i;
}

INSTANTIATE_TEST_SUITE_P(Drawings, IndexRuns, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<IndexCase>& info) {
                             std::string name;
                             for (char ch : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// The real drawings of the shared folder, cut into runs, index as in one pass.
TEST(IndexRunsOfRealDrawings, IndexAsOnePassDoes)
{
    DXFTEST_REQUIRE_SHARED_DRAWINGS();
    for (const std::string& file : dxftest::SharedDrawingFiles()) {
        if (file.size() > 4 && file.substr(file.size() - 4) == ".dwg") continue;
        const std::string bytes = dxftest::ReadFileBytes(dxftest::SharedDrawings() / file);
        std::string first;
        for (size_t runs : {4, 1}) {
            arx::DatabaseImpl impl;
            if (dxf::ReadDrawingBytes(bytes, impl.drawing).status != dxf::ReadStatus::Ok) break;
            impl.Index(runs);
            const std::string dump = Dump(impl);
            if (runs == 1) EXPECT_TRUE(dump == first) << file;
            else first = dump;
        }
    }
}

class HandleLookUp : public ::testing::TestWithParam<IndexCase> {};

// Every record is found by its handle and nothing else is, in either form of the look-up.
TEST_P(HandleLookUp, FindsEveryRecordByItsHandle)
{
    arx::DatabaseImpl impl;
    ASSERT_EQ(dxf::ReadDrawingBytes(GetParam().text, impl.drawing).status, dxf::ReadStatus::Ok);
    impl.Index();
    std::set<uint64_t> held;
    for (uint32_t i = 0; i < impl.records.size(); ++i) {
        const uint64_t handle = impl.records[i].handle;
        if (impl.records[i].is(arx::kSynthetic)) continue;  // no handle of its own
        EXPECT_TRUE(held.insert(handle).second) << "handle " << handle << " twice";
        EXPECT_EQ(impl.FindHandle(handle), i) << "handle " << handle;
    }
    for (uint64_t h : ProbedHandles(impl)) {
        if (!held.count(h)) {
            EXPECT_EQ(impl.FindHandle(h), arx::kNone) << "handle " << h;
        }
    }
    const std::string name = GetParam().name;
    const bool sparse = name == "SparseHandles" || name == "SeedFarAbove";
    if (held.empty()) return;  // no object of the file has a record
    EXPECT_EQ(impl.handleTable.empty(), sparse) << "a table where handles are dense, sorted pairs where not";
    EXPECT_EQ(impl.handleIndex.empty(), !sparse);
}

INSTANTIATE_TEST_SUITE_P(Drawings, HandleLookUp, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<IndexCase>& info) {
                             std::string name;
                             for (char ch : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

}  // namespace
