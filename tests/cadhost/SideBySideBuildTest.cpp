// A large model space's data lists are fetched side by side: the display list built so equals the
// one built on one thread, and data lists read from several threads at once equal those read on one.
#include "DrawingSnippets.h"
#include "HostWindowFixture.h"

#include <render/DisplayList.h>
#include <render/DisplayListBuilder.h>

#include <dbsymtb.h>

#include <array>
#include <sstream>
#include <thread>

using namespace snippets;

namespace {

// Every entity kind the windows draw, on shown and hidden layers, by layer and by block, in nested
// blocks with attributes, and what is skipped; repeated so that a small window cuts it many times.
std::string EveryKindDrawing()
{
    // A negative colour number turns a layer off and flag 1 freezes it, so OFF and FROZEN are the
    // two ways a layer is hidden here.
    const std::string layers = Layer("RED", 1) + Layer("OFF", -3) + Layer("FROZEN", 5, 1);
    const std::string attributeDefinition = "  0 ATTDEF\n  8 0\n 10 0.0\n 20 0.0\n 30 0.0\n 40 1.0\n  1 D\n  3 P\n  2 TAG\n 70 0\n";
    // Colour 0 means by block, and it is passed down two levels: the line in INNER and the insert
    // of INNER in OUTER both state 0, so under the insert of OUTER that states 62 3 the line comes
    // out in colour 3. The circle in INNER states no colour and takes that of its layer RED.
    const std::string blocks =
        Block("INNER", 0, 0, Line(0, 6, 1, 6, "0", " 62 0\n") + "  0 CIRCLE\n  8 RED\n 10 1.0\n 20 1.0\n 30 0.0\n 40 0.5\n") +
        Block("OUTER", 1, 1,
              Line(0, 1, 1, 1) + Line(0, 4, 1, 4, "OFF", " 62 2\n") + attributeDefinition +
                  "  0 INSERT\n  8 0\n 62 0\n  2 INNER\n 10 2.0\n 20 0.0\n 30 0.0\n 50 30.0\n") +
        Block("*D1", 0, 0, Line(0, 0, 4, 0) + "  0 TEXT\n  8 0\n 10 1.0\n 20 0.5\n 30 0.0\n 40 0.5\n  1 4.00\n") +
        Block("MANY", 0, 0, Line(0, 0, 1, 0) + Line(0, 1, 1, 1) + Line(0, 2, 1, 2));
    // Besides the plain shapes the list holds the awkward cases: a layer that is not in the table,
    // an entity marked invisible by code 60, a circle seen from below, an insert of a block that
    // does not exist, a solid with opaque data and a circle whose centre is not a number. Both
    // ways of building have to treat these alike.
    const std::string kinds[] = {
        Line(0, 0, 1, 0),
        Line(0, 1, 1, 1, "RED"),
        Line(0, 2, 1, 2, "OFF"),
        Line(0, 3, 1, 3, "FROZEN", " 62 4\n"),
        Line(0, 4, 1, 4, "0", "420 1193046\n"),
        Line(0, 5, 1, 5, "NOSUCHLAYER"),
        Line(0, 6, 1, 6, "0", " 60 1\n"),
        "  0 CIRCLE\n  8 0\n 10 5.0\n 20 1.0\n 30 0.0\n 40 2.0\n210 0.0\n220 0.0\n230 -1.0\n",
        "  0 ARC\n  8 RED\n 10 0.0\n 20 0.0\n 30 0.0\n 40 1.0\n 50 0.0\n 51 90.0\n",
        "  0 ELLIPSE\n  8 0\n 10 0.0\n 20 0.0\n 30 0.0\n 11 2.0\n 21 0.0\n 31 0.0\n 40 0.5\n 41 0.0\n 42 6.283185307179586\n",
        "  0 LWPOLYLINE\n  8 0\n 90 3\n 70 1\n 10 -1.0\n 20 0.0\n 10 0.0\n 20 0.0\n 42 1.0\n 10 2.0\n 20 0.0\n",
        "  0 POLYLINE\n  8 0\n 66 1\n 10 0.0\n 20 0.0\n 30 0.0\n 70 0\n"
        "  0 VERTEX\n  8 0\n 10 0.0\n 20 0.0\n 30 0.0\n 42 -1.0\n  0 VERTEX\n  8 0\n 10 2.0\n 20 0.0\n 30 0.0\n"
        "  0 VERTEX\n  8 0\n 10 2.0\n 20 -3.0\n 30 0.0\n  0 SEQEND\n  8 0\n",
        "  0 POLYLINE\n  8 0\n 66 1\n 10 0.0\n 20 0.0\n 30 0.0\n 70 8\n"
        "  0 VERTEX\n  8 0\n 10 0.0\n 20 0.0\n 30 5.0\n 70 32\n  0 VERTEX\n  8 0\n 10 3.0\n 20 4.0\n 30 0.0\n 70 32\n  0 SEQEND\n  8 0\n",
        "  0 TEXT\n  8 0\n 10 1.0\n 20 2.0\n 30 0.0\n 40 2.0\n  1 Hi\n",
        "  0 MTEXT\n  8 0\n 10 0.0\n 20 0.0\n 30 0.0\n 40 1.0\n  1 {\\fArial|b1;One}\\PTwo\n",
        // Characters no other test measures: the first builds side by side meet them unmeasured.
        "  0 TEXT\n  8 0\n 10 1.0\n 20 7.0\n 30 0.0\n 40 1.5\n  1 \\U+03A9\\U+0416 \\U+05D0\n",
        "  0 MTEXT\n  8 RED\n 10 0.0\n 20 9.0\n 30 0.0\n 40 1.0\n 41 3.0\n  1 \\U+0E01\\U+0E02 \\U+0E03\\U+0E04\\PA\n",
        "  0 POINT\n  8 0\n 10 4.0\n 20 5.0\n 30 0.0\n",
        "  0 SPLINE\n  8 0\n 70 8\n 71 3\n 72 8\n 73 4\n 40 0.0\n 40 0.0\n 40 0.0\n 40 0.0\n 40 1.0\n 40 1.0\n 40 1.0\n 40 1.0\n"
        " 10 0.0\n 20 0.0\n 30 0.0\n 10 1.0\n 20 2.0\n 30 0.0\n 10 3.0\n 20 2.0\n 30 0.0\n 10 4.0\n 20 0.0\n 30 0.0\n",
        "  0 SOLID\n  8 0\n 10 0.0\n 20 0.0\n 30 0.0\n 11 2.0\n 21 0.0\n 31 0.0\n 12 0.0\n 22 1.0\n 32 0.0\n 13 2.0\n 23 1.0\n 33 0.0\n",
        "  0 3DFACE\n  8 0\n 10 0.0\n 20 0.0\n 30 0.0\n 11 1.0\n 21 0.0\n 31 0.0\n 12 1.0\n 22 1.0\n 32 0.0\n 13 0.0\n 23 1.0\n 33 0.0\n 70 1\n",
        "  0 HATCH\n  8 0\n 10 0.0\n 20 0.0\n 30 0.0\n  2 SOLID\n 70 1\n 71 0\n 91 1\n 92 2\n 72 0\n 73 1\n 93 4\n"
        " 10 0.0\n 20 0.0\n 10 3.0\n 20 0.0\n 10 3.0\n 20 2.0\n 10 0.0\n 20 2.0\n 97 0\n 75 0\n 76 1\n 98 0\n",
        "  0 DIMENSION\n  8 RED\n  2 *D1\n 10 0.0\n 20 0.0\n 30 0.0\n 70 0\n",
        "  0 LEADER\n  8 0\n 76 3\n 10 0.0\n 20 0.0\n 30 0.0\n 10 2.0\n 20 2.0\n 30 0.0\n 10 5.0\n 20 2.0\n 30 0.0\n",
        "  0 RAY\n  8 0\n 10 1.0\n 20 1.0\n 30 0.0\n 11 1.0\n 21 0.0\n 31 0.0\n",
        "  0 XLINE\n  8 0\n 10 1.0\n 20 1.0\n 30 0.0\n 11 0.0\n 21 1.0\n 31 0.0\n",
        "  0 INSERT\n  8 RED\n 62 3\n 66 1\n  2 OUTER\n 10 3.0\n 20 4.0\n 30 0.0\n 41 2.0\n 42 0.5\n 50 45.0\n"
        "  0 ATTRIB\n  8 0\n 10 3.0\n 20 4.0\n 30 0.0\n 40 1.0\n  1 shown\n  2 TAG\n 70 0\n"
        "  0 ATTRIB\n  8 RED\n 62 0\n 10 3.0\n 20 6.0\n 30 0.0\n 40 1.0\n  1 \\U+0391\\U+0392\n  2 TAG3\n 70 0\n"
        "  0 ATTRIB\n  8 0\n 10 3.0\n 20 5.0\n 30 0.0\n 40 1.0\n  1 hidden\n  2 TAG2\n 70 1\n  0 SEQEND\n  8 0\n",
        "  0 INSERT\n  8 0\n  2 INNER\n 10 0.0\n 20 0.0\n 30 0.0\n 70 3\n 71 2\n 44 5.0\n 45 7.0\n",
        "  0 INSERT\n  8 0\n  2 MISSING\n 10 0.0\n 20 0.0\n 30 0.0\n",
        "  0 3DSOLID\n  8 0\n  1 opaque\n",
        "  0 CIRCLE\n  8 0\n 10 nan\n 20 0.0\n 30 0.0\n 40 1.0\n",
    };
    // The 31 kinds repeated 40 times give 1240 entities. The insert added after them repeats MANY
    // in 400 columns and 300 rows, which is 120000 copies of three lines.
    std::string entities;
    for (int copy = 0; copy < 40; ++copy) {
        for (const std::string& kind : kinds) entities += kind;
    }
    // Too many copies to copy out: drawn from the block when painted.
    entities += "  0 INSERT\n  8 0\n  2 MANY\n 10 0.0\n 20 0.0\n 30 0.0\n 70 400\n 71 300\n 44 2.0\n 45 4.0\n";
    return Drawing(layers, blocks, entities);
}

// The Put overloads write the parts of a display list as text. Those used by another overload have
// to be declared before it: the one for placements calls those for the transform and the colour,
// the one for primitives those for the box and the colour.
void Put(std::ostringstream& out, const WorldBox& b) { out << b.minX << ',' << b.minY << ',' << b.maxX << ',' << b.maxY << ' '; }
void Put(std::ostringstream& out, const QTransform& t)
{
    out << t.m11() << ',' << t.m12() << ',' << t.m13() << ',' << t.m21() << ',' << t.m22() << ',' << t.m23() << ',' << t.m31() << ','
        << t.m32() << ',' << t.m33() << ' ';
}
void Put(std::ostringstream& out, const StatedColour& c)
{
    out << int(c.kind) << ',' << c.rgb << ',' << c.colourLayer << ',' << c.visibilityLayer << ' ';
}
void Put(std::ostringstream& out, const BlockPlacement& p)
{
    // The test looks for the word "place " in the description to know that a block is drawn when
    // painted, so this label and that search have to change together.
    out << "place " << p.block << ' ' << p.at << ' ';
    Put(out, p.transform);
    Put(out, p.colour);
    out << '\n';
}
void Put(std::ostringstream& out, const PrimitiveList& list)
{
    // The colours run parallel to the primitives but may be fewer, hence the check of the index
    // before one is read. Their number is written after the loop, so a list with surplus colours
    // differs too.
    for (size_t i = 0; i < list.primitives.size(); ++i) {
        const Primitive& p = list.primitives[i];
        // The positions first and count are written as they stand, so two lists that look alike
        // but store their points in another order count as different.
        out << "prim " << int(p.kind) << ' ' << p.closed << ' ' << p.rgb << ' ' << p.first << ' ' << p.count << ' ';
        Put(out, p.box);
        if (i < list.colours.size()) Put(out, list.colours[i]);
        out << '\n';
    }
    out << "colours " << list.colours.size() << '\n';
    for (const QPointF& point : list.points) out << point.x() << ',' << point.y() << ' ';
    out << '\n';
    for (const Ring& ring : list.rings) out << "ring " << ring.first << ' ' << ring.count << '\n';
    for (const TextRun& run : list.texts) {
        out << "text " << run.text.toStdString() << ' ' << run.frame.m11 << ',' << run.frame.m12 << ',' << run.frame.m21 << ','
            << run.frame.m22 << ',' << run.frame.dx << ',' << run.frame.dy << ' ' << run.advance << '\n';
    }
}

// All of a display list, every number at full precision, one item a line.
std::string Describe(const DisplayList& list)
{
    // Seventeen significant digits tell any two different doubles apart; with the default of six,
    // 0.1234567 and 0.1234568 would both read 0.123457. Comparing text also lets a value that is
    // not a number equal itself, which == would not.
    std::ostringstream out;
    out.precision(17);
    Put(out, list.content);
    for (const DisplayEntity& e : list.entities) {
        out << "entity " << e.id.record() << ' ' << e.first << ' ' << e.count << ' ' << e.firstPlacement << ' '
            << e.placementCount << ' ' << e.unbounded << ' ' << e.rgb << ' ';
        Put(out, e.box);
        out << '\n';
    }
    for (const BlockPlacement& placement : list.placements) Put(out, placement);
    for (const DisplayBlock& block : list.blocks) {
        out << "block " << block.unbounded << ' ' << block.primitivesDrawn << ' ';
        Put(out, block.box);
        out << '\n';
        Put(out, block.content);
        for (const BlockPlacement& placement : block.placements) Put(out, placement);
    }
    for (const DisplayLayer& layer : list.layers) out << "layer " << layer.rgb << ' ' << layer.visible << '\n';
    out << "zero " << list.layerZero << " skipped " << list.skippedEntities << ' ';
    Put(out, list.extents);
    return out.str();
}

// The first line where the two descriptions part, with its number; empty when they are the same.
// (A whole description of a large drawing is too long to print.)
std::string FirstDifference(const std::string& built, const std::string& expected)
{
    // From here on the two texts are known to differ, so the loop below always comes to a return.
    if (built == expected) return {};
    std::istringstream a(built), b(expected);
    std::string lineA, lineB;
    for (size_t line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreB = static_cast<bool>(std::getline(b, lineB));
        // Reached when one text ends with a line break and the other does not: "a" and "a" with a
        // break both give the single line a, and then both streams end.
        if (!moreA && !moreB) return "they differ only in line ends";
        // The flags are compared as well as the lines, because a stream that has ended can leave
        // an empty string, which equals an empty line in the text that goes on.
        if (lineA != lineB || moreA != moreB) {
            std::ostringstream out;
            out << "line " << line << ": built \"" << (moreA ? lineA.substr(0, 300) : "(end)") << "\", expected \""
                << (moreB ? lineB.substr(0, 300) : "(end)") << '"';
            return out.str();
        }
    }
}

// The name goes into the failure messages, and the path is what gets loaded.
struct NamedDrawing {
    std::string name;
    std::string path;
};

class SideBySideBuildTest : public ::testing::Test {
protected:
    void SetUp() override { hostwindow::Application(); }

    // The generated drawing, the fixtures and the shared drawings (where present).
    std::vector<NamedDrawing> Drawings()
    {
        std::vector<NamedDrawing> drawings;
        const std::string generated = dir.File("every-kind.dxf");
        fixtures::WriteBytes(generated, EveryKindDrawing());
        // The test recognises the generated drawing by this name; under another one its check for
        // a placed block would be passed over without a failure.
        drawings.push_back({"every kind", generated});
        for (const char* name : {"catalogue-r12.dxf", "catalogue-r2000.dxf", "engine-base.dxf", "plan.dxf", "r12-without-handles.dxf"}) {
            const std::string path = dir.File(name);
            fixtures::WriteBytes(path, fixtures::FixtureBytes(name));
            drawings.push_back({name, path});
        }
        for (const std::string& path : fixtures::SharedDxfFiles()) drawings.push_back({path, path});
        return drawings;
    }

    // Holds the generated drawing and the copies of the fixtures, so it has to last as long as the
    // paths that Drawings returns are in use.
    fixtures::ScratchDir dir;
};

TEST_F(SideBySideBuildTest, GivesTheListOfTheOneThreadBuild)
{
    // Windows of a few entities a thread, so that a drawing is cut many times over.
    const DisplayListFetch fetches[] = {{1, 3}, {2, 1}, {4, 5}, {8, 64}, {0, 4096}};
    // Counts the drawings whose description is longer than 200 characters, that is, those that
    // gave more than an almost empty list. The generated drawing and the five fixtures make the
    // six required at the end, so the test cannot pass by loading nothing.
    size_t drawn = 0;
    for (const NamedDrawing& drawing : Drawings()) {
        auto database = fixtures::LoadDrawing(drawing.path);
        if (!database) continue;  // a shared drawing the reader refuses: nothing to build
        // One side-by-side build before the one-thread build, which measures every character.
        const std::string first = Describe(*BuildDisplayList(database.get(), DisplayListFetch{4, 2}));
        // One thread with a chunk of one is the reference for every other build of this drawing.
        // It has to stay below the first side-by-side build, or the threads would find the
        // characters measured already.
        const std::string expected = Describe(*BuildDisplayList(database.get(), DisplayListFetch{1, 1}));
        EXPECT_EQ(FirstDifference(first, expected), "") << drawing.name << " built side by side first";
        if (drawing.name == "every kind") {
            ASSERT_NE(expected.find("place "), std::string::npos) << "the generated drawing draws a block when painted";
        }
        drawn += expected.size() > 200 ? 1 : 0;
        // The same database is built again with each setting, so neither the number of threads, 0
        // included, nor the size of the chunk may show in the result.
        for (const DisplayListFetch& fetch : fetches) {
            const std::string built = Describe(*BuildDisplayList(database.get(), fetch));
            EXPECT_EQ(FirstDifference(built, expected), "") << drawing.name << " with " << fetch.threads << " threads of " << fetch.chunk;
        }
    }
    EXPECT_GE(drawn, 6u);
}

// A data list as text: each item's code and value.
std::string DataListText(const resbuf* list)
{
    std::ostringstream out;
    out.precision(17);
    for (const resbuf* item = list; item; item = item->rbnext) {
        out << item->restype << '=';
        // The group code decides which member of the value union holds the data, so only that
        // member may be read.
        switch (acdbGroupCodeValueType(item->restype)) {
        // A null string is written as (null), which keeps it apart from an empty one.
        case RTSTR: out << (item->resval.rstring ? fixtures::U(item->resval.rstring) : std::string("(null)")); break;
        case RTREAL: out << item->resval.rreal; break;
        case RTSHORT: out << item->resval.rint; break;
        case RTLONG: out << item->resval.rlong; break;
        case RTINT64: out << item->resval.mnInt64; break;
        case RT3DPOINT: out << item->resval.rpoint[0] << ',' << item->resval.rpoint[1] << ',' << item->resval.rpoint[2]; break;
        case RTENAME: out << item->resval.rlname[0] << ':' << item->resval.rlname[1]; break;
        // Binary data may contain zero bytes, so the text is made from the stated length and not
        // up to the first zero.
        case RTRESBUF: out << std::string(item->resval.rbinary.buf, static_cast<size_t>(item->resval.rbinary.clen)); break;
        // For a code of any other type the value is left out, and two such items are compared by
        // their code alone.
        default: out << '?'; break;
        }
        out << '\n';
    }
    return out.str();
}

TEST_F(SideBySideBuildTest, DataListsReadFromSeveralThreadsEqualThoseReadOnOne)
{
    // A list of one item, ended by the null rbnext that the braces give it. As the filter for
    // acdbEntGetX the pattern * asks for the extended data of every application. All threads share
    // this item, so nothing may write to it while they run.
    resbuf everyApplication{};
    everyApplication.restype = RTSTR;
    everyApplication.resval.rstring = const_cast<ACHAR*>(ACRX_T("*"));
    for (const NamedDrawing& drawing : Drawings()) {
        auto database = fixtures::LoadDrawing(drawing.path);
        if (!database) continue;
        // Every entity of the drawing, sub-entities included, in order.
        std::vector<std::array<int64_t, 2>> names;
        // A name of two zeros makes acdbEntNext start at the first entity of the drawing.
        ads_name at = {0, 0};
        ads_name next;
        acdbEntNext(at, next);
        // The limit of 200000 names bounds the work on a large shared drawing: six threads then
        // read at most 1200000 lists.
        while (!acdbNameNil(next) && names.size() < 200000) {
            names.push_back({next[0], next[1]});
            // Copies next into at, the source being the first argument, so that the following call
            // goes on from the entity just stored.
            ads_name_set(next, at);
            if (acdbEntNext(at, next) != RTNORM) break;
        }
        // Each call fetches a list of its own, turns it into text and releases it on the same
        // thread. The text is a copy, so it stays valid after the release. The names are only
        // read, which lets the threads share them without a lock.
        auto read = [&](size_t i, const resbuf* applications) {
            ads_name name = {names[i][0], names[i][1]};
            resbuf* list = acdbEntGetX(name, applications);
            std::string text = DataListText(list);
            acutRelRb(list);
            return text;
        };
        std::vector<std::string> expected(names.size());
        // Entities at odd positions are read with their extended data, those at even positions
        // without. The threads have to choose by the same rule, or the texts would differ for that
        // reason alone.
        for (size_t i = 0; i < names.size(); ++i) expected[i] = read(i, i % 2 ? &everyApplication : nullptr);

        // Each thread reads every list, from its own starting point, so that the same lists are
        // read side by side and items go back to the free lists of other threads.
        constexpr unsigned kThreads = 6;
        // Every place is made before the threads start, and thread t writes only to seen[t]. No
        // vector grows and no string is shared between threads, so no lock is needed.
        std::vector<std::vector<std::string>> seen(kThreads, std::vector<std::string>(names.size()));
        std::vector<std::thread> threads;
        for (unsigned t = 0; t < kThreads; ++t) {
            // The number t is captured by value, because the loop changes it while the thread
            // runs. All else is captured by reference and stays alive until the joins below.
            threads.emplace_back([&, t] {
                for (size_t k = 0; k < names.size(); ++k) {
                    // With 12 names, thread 2 starts at 2 * 12 / 6 = 4, runs to 11 and goes on
                    // with 0 to 3. Without names the loop body does not run, so there is no
                    // division by zero.
                    const size_t i = (k + t * names.size() / kThreads) % names.size();
                    seen[t][i] = read(i, i % 2 ? &everyApplication : nullptr);
                }
            });
        }
        // All threads have to end before seen is read, and before the vectors they refer to are
        // destroyed.
        for (std::thread& thread : threads) thread.join();
        for (unsigned t = 0; t < kThreads; ++t) {
            size_t differing = 0;
            // Differences are counted, so a thread that goes wrong gives one failure with a number
            // instead of one for each entity.
            for (size_t i = 0; i < names.size(); ++i) differing += seen[t][i] != expected[i] ? 1 : 0;
            EXPECT_EQ(differing, 0u) << drawing.name << " thread " << t;
        }
    }
}

}  // namespace
