// Large drawings are split and written in runs side by side. Cut into many runs, small files must
// give exactly what one pass gives: the same tags, the same outcome (faults named at the same
// line), the same bytes written.
#include "DxfTestSupport.h"

#include "dxf/ObjectGrouping.h"
#include "dxf/TagSplitter.h"

#include "ScratchFolder.h"

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Entities of every layout the splitter marks: the runs' bounds fall on all kinds of lines.
std::string Entities(int count, const char* lineEnd)
{
    std::string text;
    auto tag = [&](const std::string& code, const std::string& value) { text += code + lineEnd + value + lineEnd; };
    tag("  0", "SECTION");
    tag("  2", "ENTITIES");
    for (int i = 0; i < count; ++i) {
        tag("  0", i % 2 ? "LINE" : "CIRCLE");
        tag("  5", std::to_string(100 + i));
        tag("  8", i % 3 ? "0" : "WALLS");
        tag(i % 5 == 1 ? "\t10" : " 10", std::to_string(i) + ".5");
        tag(i % 7 == 2 ? "20 " : " 20", "-" + std::to_string(i));
        tag(i % 11 == 3 ? "0040" : " 40", "1.25");
        tag("1001", "APP");
    }
    tag("  0", "ENDSEC");
    return text;
}

struct RunCase {
    const char* name;
    std::string text;
    bool faulty = false;  // a fault the reader names: nothing to write
};

std::vector<RunCase> Cases()
{
    const std::string lf = Entities(60, "\n"), crlf = Entities(60, "\r\n");
    std::string mixedEnds = Entities(30, "\n");
    mixedEnds.insert(mixedEnds.find("CIRCLE\n") + 6, "\r");  // one value line in CRLF
    std::string nul = lf;
    nul[nul.size() / 2] = '\0';
    std::string notANumber = lf;
    notANumber.replace(notANumber.find(" 20\n-31\n"), 3, "2x0");
    return {
        {"Lf", lf + "  0\nEOF\n"},
        {"Crlf", crlf + "  0\r\nEOF\r\n"},
        {"MixedLineEnds", mixedEnds + "  0\nEOF\n"},
        {"Bom", "\xEF\xBB\xBF" + lf + "  0\nEOF\n"},
        {"NoFinalLineEnd", lf + "  0\nEOF"},
        {"BlankLinesAfterEof", lf + "  0\nEOF\n\n\n  \n\x1a"},
        {"NoEofMarker", lf},
        {"NoEofMarkerBlankLinesAfter", lf + "\n\n\n"},
        {"EofInTheMiddle", Entities(20, "\n") + "  0\nEOF\n" + Entities(40, "\n")},
        {"NulByte", nul + "  0\nEOF\n", true},
        {"CodeNotANumber", notANumber + "  0\nEOF\n", true},
        {"CodeWithoutValue", lf + "  0", true},
    };
}

class DxfRuns : public testing::TestWithParam<RunCase> {};

// Edited, erased and added objects, and values that end the line as the file did not.
void EditEraseAndAdd(dxf::Drawing& drawing)
{
    const uint32_t last = static_cast<uint32_t>(drawing.objects.size() - 1);
    for (uint32_t object = 1; object < last; object += 5) drawing.objects[object].omitted = true;
    for (uint32_t object = 3; object < last; object += 4) {
        std::vector<dxf::Tag>& tags = drawing.EditTags(object);
        if (tags.size() > 2) tags[2] = dxf::MakeTextTag(drawing, 8, "EDITED");
    }
    drawing.order.insert(drawing.order.end() - 1,
                         drawing.AddObject({dxf::MakeTextTag(drawing, 0, "TEXT"), dxf::MakeTextTag(drawing, 1, "new")},
                                          dxf::SectionKind::Entities));
}

// What StreamDrawing hands over, laid at its offsets. `holes` counts the places where a piece
// does not start where the one before it ended (overlaps and gaps).
struct Streamed {
    bool ok = false;
    std::string bytes;
    size_t calls = 0;
    size_t holes = 0;
};

// `failAt`: the call (from 1) that returns false, or throws with `throws`; 0 for none.
Streamed Stream(const dxf::Drawing& drawing, size_t pieceBytes, size_t threads, size_t failAt = 0, bool throws = false)
{
    std::mutex mutex;
    std::map<uint64_t, std::string> pieces;
    Streamed streamed;
    streamed.ok = dxf::StreamDrawing(
        drawing,
        [&](uint64_t offset, std::string_view bytes) {
            std::lock_guard<std::mutex> lock(mutex);
            if (++streamed.calls == failAt) {
                if (throws) throw std::runtime_error("no room");
                return false;
            }
            if (!pieces.emplace(offset, bytes).second) ++streamed.holes;
            return true;
        },
        pieceBytes, threads);
    for (const auto& [offset, bytes] : pieces) {
        if (offset != streamed.bytes.size()) ++streamed.holes;
        streamed.bytes.resize(std::max<size_t>(streamed.bytes.size(), offset));
        streamed.bytes.replace(offset, bytes.size(), bytes);
    }
    return streamed;
}

// Pieces of a tag or two up to the whole drawing, on one thread and on several.
constexpr size_t kPieceBytes[] = {1, 40, 300, 5000, 1u << 20};
constexpr size_t kPieceThreads[] = {1, 4};

void ExpectStreamedAsInOnePass(const dxf::Drawing& drawing)
{
    const std::string once = dxf::WriteDrawingBytes(drawing, 1);
    for (size_t pieceBytes : kPieceBytes) {
        for (size_t threads : kPieceThreads) {
            SCOPED_TRACE("pieces of " + std::to_string(pieceBytes) + " bytes on " + std::to_string(threads) + " threads");
            const Streamed streamed = Stream(drawing, pieceBytes, threads);
            EXPECT_TRUE(streamed.ok);
            EXPECT_EQ(streamed.holes, 0u);
            EXPECT_EQ(streamed.bytes, once);
        }
    }
}

TEST_P(DxfRuns, SplitInRunsAsInOnePass)
{
    const std::string& text = GetParam().text;
    std::vector<dxf::Tag> once;
    const dxf::SplitOutcome expected = dxf::SplitAsciiTags(text, &once);
    for (size_t runs : {2, 3, 7, 40, 400}) {
        SCOPED_TRACE("runs " + std::to_string(runs));
        std::vector<dxf::Tag> inRuns{dxf::Tag{}};  // replaced, not appended to
        const dxf::SplitOutcome outcome = dxf::SplitAsciiTagsInParallel(text, inRuns, runs);
        EXPECT_EQ(outcome.status, expected.status);
        EXPECT_EQ(outcome.where, expected.where);
        EXPECT_EQ(outcome.message, expected.message);
        EXPECT_EQ(outcome.tagCount, expected.tagCount);
        EXPECT_EQ(outcome.sawEof, expected.sawEof);
        EXPECT_EQ(outcome.endOffset, expected.endOffset);
        EXPECT_EQ(outcome.lastWhere, expected.lastWhere);
        EXPECT_EQ(outcome.crlf, expected.crlf);
        EXPECT_EQ(outcome.paddedCodes, expected.paddedCodes);
        if (expected.status != dxf::ReadStatus::Ok) continue;  // the tags of a fault are dropped anyway
        ASSERT_EQ(inRuns.size(), once.size());
        for (size_t i = 0; i < once.size(); ++i) {
            EXPECT_TRUE(inRuns[i].code == once[i].code && inRuns[i].layout == once[i].layout &&
                        inRuns[i].offset == once[i].offset && inRuns[i].length == once[i].length)
                << "tag " << i;
        }
    }
}

TEST_P(DxfRuns, WrittenInRunsAsInOnePass)
{
    dxf::Drawing drawing;
    const bool read = dxf::ReadDrawingBytes(GetParam().text, drawing).status == dxf::ReadStatus::Ok;
    ASSERT_EQ(read, !GetParam().faulty);
    if (!read) return;
    const std::string once = dxf::WriteDrawingBytes(drawing, 1);
    for (size_t runs : {2, 3, 7, 40, 400}) EXPECT_EQ(dxf::WriteDrawingBytes(drawing, runs), once) << "runs " << runs;

    EditEraseAndAdd(drawing);
    const std::string edited = dxf::WriteDrawingBytes(drawing, 1);
    EXPECT_NE(edited, once);
    for (size_t runs : {2, 3, 7, 40, 400}) EXPECT_EQ(dxf::WriteDrawingBytes(drawing, runs), edited) << "runs " << runs;
}

TEST_P(DxfRuns, StreamedPieceByPieceAsInOnePass)
{
    dxf::Drawing drawing;
    if (dxf::ReadDrawingBytes(GetParam().text, drawing).status != dxf::ReadStatus::Ok) return;  // as above
    ExpectStreamedAsInOnePass(drawing);
    EditEraseAndAdd(drawing);
    ExpectStreamedAsInOnePass(drawing);
    // The last object written first: a last line the file left without its line end is followed.
    std::rotate(drawing.order.begin(), drawing.order.end() - 1, drawing.order.end());
    ExpectStreamedAsInOnePass(drawing);

    // The file is what the pieces give, and replaces the last one.
    fixtures::ScratchFolder folder;
    ASSERT_TRUE(folder.IsReady());
    const std::string target = folder.File("pieces.dxf");
    for (size_t pieceBytes : {size_t{40}, size_t{0}}) {
        ASSERT_TRUE(dxf::WriteDrawingFile(drawing, target, pieceBytes, 4));
        EXPECT_EQ(dxftest::ReadFileBytes(target), dxf::WriteDrawingBytes(drawing, 1)) << "pieces of " << pieceBytes;
    }
    EXPECT_EQ(folder.EntryCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Texts, DxfRuns, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// Texts whose sections the grouping follows or refuses: unclosed and unnamed sections, comments
// before the first one, objects of no section, a drawing cut short.
std::vector<RunCase> GroupingCases()
{
    const std::string body = Entities(25, "\n");
    const std::string tables = "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n  0\nLAYER\n  2\n0\n  0\nENDTAB\n  0\nENDSEC\n";
    std::vector<RunCase> cases = Cases();
    cases.insert(cases.end(), {
        {"CommentsFirst", "999\nmade here\n999\nagain\n" + tables + body + "  0\nENDSEC\n  0\nEOF\n"},
        {"SectionNotClosed", tables + body + body + "  0\nENDSEC\n  0\nEOF\n"},
        {"UnnamedSection", "  0\nSECTION\n  0\nLINE\n  8\n0\n  0\nENDSEC\n" + body + "  0\nENDSEC\n  0\nEOF\n"},
        {"SectionNamedLast", tables + "  0\nSECTION\n  2\nACDSDATA\n  0\nENDSEC\n  0\nSECTION\n  0\nEOF\n"},
        {"ObjectsBetweenSections", tables + "  0\nLINE\n  8\n0\n  0\nCIRCLE\n" + body + "  0\nENDSEC\n  0\nEOF\n"},
        {"EndsInsideASection", tables + body, true},
        {"EndsInsideAnUnclosedOne", body + body, true},
        {"NoGroupZero", "999\nonly a comment\n  8\n0\n", true},
        {"FirstIsNoSection", "  0\nLINE\n  8\n0\n" + body + "  0\nENDSEC\n  0\nEOF\n", true},
        {"TagsBeforeTheFirstSection", "  8\n0\n" + body + "  0\nENDSEC\n  0\nEOF\n", true},
    });
    return cases;
}

class DxfGroupingRuns : public testing::TestWithParam<RunCase> {};

TEST_P(DxfGroupingRuns, GroupedInRunsAsInOnePass)
{
    dxf::Drawing drawing;
    drawing.fileBytes = GetParam().text;
    const dxf::SplitOutcome split = dxf::SplitAsciiTags(drawing.fileBytes, &drawing.tags);
    if (split.status != dxf::ReadStatus::Ok) return;  // refused before any grouping
    dxf::Drawing once = drawing;
    const dxf::ReadResult expected = dxf::GroupObjects(once, split, 1);
    if (expected.status != dxf::ReadStatus::NotDxf) {
        // The one pass itself, against a plain walk: an object at each group 0, leading comments
        // one object of no section, a SECTION naming the section it opens, ENDSEC and EOF closing it.
        std::vector<std::pair<uint32_t, dxf::SectionKind>> walked;
        dxf::SectionKind current = dxf::SectionKind::None;
        for (uint32_t t = 0; t < drawing.tags.size(); ++t) {
            if (t > 0 && drawing.tags[t].code != 0) continue;
            const std::string_view type = drawing.Bytes(drawing.tags[t]);
            dxf::SectionKind section = current;
            if (drawing.tags[t].code != 0) {
                section = dxf::SectionKind::None;
            } else if (type == "SECTION") {
                const bool named = t + 1 < drawing.tags.size() && drawing.tags[t + 1].code == 2;
                section = current = named ? dxf::SectionKindOfName(drawing.Bytes(drawing.tags[t + 1])) : dxf::SectionKind::Other;
            } else if (type == "ENDSEC") {
                current = dxf::SectionKind::None;
            } else if (type == "EOF") {
                section = dxf::SectionKind::None;
            }
            walked.emplace_back(t, section);
        }
        ASSERT_EQ(once.objects.size(), walked.size());
        for (size_t i = 0; i < walked.size(); ++i) {
            const uint32_t stop = i + 1 < walked.size() ? walked[i + 1].first : static_cast<uint32_t>(drawing.tags.size());
            EXPECT_TRUE(once.objects[i].firstTag == walked[i].first && once.objects[i].tagCount == stop - walked[i].first &&
                        once.objects[i].section == walked[i].second)
                << "object " << i;
        }
    }
    for (size_t runs : {2, 3, 7, 40, 400}) {
        SCOPED_TRACE("runs " + std::to_string(runs));
        dxf::Drawing inRuns = drawing;
        inRuns.objects.assign(3, dxf::Object{7, 7, 1, dxf::SectionKind::Tables, true});  // replaced, not appended to
        const dxf::ReadResult result = dxf::GroupObjects(inRuns, split, runs);
        EXPECT_EQ(result.status, expected.status);
        EXPECT_EQ(result.where, expected.where);
        EXPECT_EQ(result.message, expected.message);
        if (expected.status == dxf::ReadStatus::NotDxf) continue;
        ASSERT_EQ(inRuns.objects.size(), once.objects.size());
        for (size_t i = 0; i < once.objects.size(); ++i) {
            const dxf::Object& a = inRuns.objects[i];
            const dxf::Object& b = once.objects[i];
            EXPECT_TRUE(a.firstTag == b.firstTag && a.tagCount == b.tagCount && a.edited == b.edited &&
                        a.section == b.section && a.omitted == b.omitted)
                << "object " << i;
        }
        EXPECT_EQ(inRuns.order, once.order);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, DxfGroupingRuns, testing::ValuesIn(GroupingCases()),
                         [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

TEST(DxfRunsBinary, WrittenInRunsAsInOnePass)
{
    dxftest::BinaryDxf dxf(false);
    dxf.Entities();
    for (int i = 0; i < 50; ++i) dxf.Text(0, "LINE").Text(5, std::to_string(200 + i)).Real(10, i * 0.5).Int(62, i, 2);
    dxf.End();
    const dxf::Drawing drawing = dxftest::Read(dxf.bytes());
    EXPECT_EQ(dxf::WriteDrawingBytes(drawing, 1), dxf.bytes());
    for (size_t runs : {2, 3, 7, 400}) EXPECT_EQ(dxf::WriteDrawingBytes(drawing, runs), dxf.bytes()) << "runs " << runs;
}

TEST(DxfRunsBinary, StreamedPieceByPieceAsInOnePass)
{
    for (bool oneByteCodes : {false, true}) {
        SCOPED_TRACE(oneByteCodes ? "one-byte codes" : "two-byte codes");
        dxftest::BinaryDxf dxf(oneByteCodes);
        dxf.Entities();
        for (int i = 0; i < 50; ++i) dxf.Text(0, "LINE").Text(5, std::to_string(200 + i)).Real(10, i * 0.5).Int(62, i, 2);
        dxf.End();
        dxf::Drawing drawing = dxftest::Read(dxf.bytes());
        ASSERT_EQ(dxf::WriteDrawingBytes(drawing, 1), dxf.bytes());
        ExpectStreamedAsInOnePass(drawing);
        EditEraseAndAdd(drawing);
        ExpectStreamedAsInOnePass(drawing);
    }
}

// A piece whose write fails or throws ends the stream with false, on one thread or on several,
// first piece or later.
TEST(DxfRunsStream, AFailedWriteEndsTheStream)
{
    const dxf::Drawing drawing = dxftest::Read(Entities(200, "\n") + "  0\nEOF\n");
    const size_t all = Stream(drawing, 40, 1).calls;
    ASSERT_GT(all, 100u);
    for (size_t threads : kPieceThreads) {
        for (size_t failAt : {size_t{1}, size_t{2}, all / 2, all}) {
            for (bool throws : {false, true}) {
                SCOPED_TRACE("threads " + std::to_string(threads) + ", call " + std::to_string(failAt) + (throws ? ", throws" : ""));
                const Streamed streamed = Stream(drawing, 40, threads, failAt, throws);
                EXPECT_FALSE(streamed.ok);
                // One thread stops at once; several may have pieces on their way, and return.
                if (threads == 1) {
                    EXPECT_EQ(streamed.calls, failAt);
                }
            }
        }
    }
}

// A file that cannot take the drawing (the system refuses to write past a size): false, the file
// it was to replace untouched, no temporary file left behind.
TEST(DxfRunsFile, AFailedWriteLeavesTheOldFile)
{
    fixtures::ScratchFolder folder;
    ASSERT_TRUE(folder.IsReady());
    const std::string target = folder.File("kept.dxf");
    std::ofstream(target) << "old";
    const dxf::Drawing drawing = dxftest::Read(Entities(2000, "\n") + "  0\nEOF\n");
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit small{16384, limit.rlim_max};
    void (*handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = dxf::WriteDrawingFile(drawing, target, 300, 4);
    const bool writtenInOne = dxf::WriteDrawingFile(drawing, target, 0, 1);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, handler);
    EXPECT_FALSE(written);
    EXPECT_FALSE(writtenInOne);
    EXPECT_EQ(dxftest::ReadFileBytes(target), "old");
    EXPECT_EQ(folder.EntryCount(), 1u);
    ASSERT_TRUE(dxf::WriteDrawingFile(drawing, target, 300, 4));  // and once the limit is gone
    EXPECT_EQ(dxftest::ReadFileBytes(target), dxf::WriteDrawingBytes(drawing, 1));
}

TEST(DxfRunsFile, ALargeDrawingWrittenToAFileIsTheBytesOfOnePass)
{
    // Large enough that the file's pieces are written side by side, each at its place.
    fixtures::ScratchFolder folder;
    ASSERT_TRUE(folder.IsReady());
    const std::string text = Entities(320000, "\n") + "  0\nEOF\n";
    ASSERT_GT(text.size(), 20u << 20);
    dxf::Drawing drawing;
    ASSERT_EQ(dxf::ReadDrawingBytes(text, drawing).status, dxf::ReadStatus::Ok);
    const std::string target = folder.File("large.dxf");
    ASSERT_TRUE(dxf::WriteDrawingFile(drawing, target));
    EXPECT_TRUE(dxftest::ReadFileBytes(target) == text);

    // Edited values in the drawing's pool and erased objects, spread over every piece.
    const uint32_t last = static_cast<uint32_t>(drawing.objects.size() - 1);
    for (uint32_t object = 2; object < last; object += 1001) drawing.objects[object].omitted = true;
    for (uint32_t object = 5; object < last; object += 997) {
        std::vector<dxf::Tag>& tags = drawing.EditTags(object);
        if (tags.size() > 3) tags[3] = dxf::MakeTextTag(drawing, 8, "EDITED");
    }
    ASSERT_TRUE(dxf::WriteDrawingFile(drawing, target));
    const std::string written = dxftest::ReadFileBytes(target);
    EXPECT_TRUE(written == dxf::WriteDrawingBytes(drawing, 1));
    EXPECT_NE(written.find("EDITED"), std::string::npos);
    EXPECT_EQ(folder.EntryCount(), 1u);
}

TEST(DxfRunsFile, TheTagPagesOfEditedObjectsGoBackAndEverythingElseReadsAsBefore)
{
    // Every object of one stretch edited (its pages wholly dead and given back), three of four in
    // another (the runs left on each page are copied out so that it can go too), every third one
    // elsewhere (most of each page still read: kept), as a recolour that adds a group does.
    const std::string text = Entities(60000, "\n") + "  0\nEOF\n";
    dxf::Drawing released, kept;
    ASSERT_EQ(dxf::ReadDrawingBytes(text, released).status, dxf::ReadStatus::Ok);
    ASSERT_EQ(dxf::ReadDrawingBytes(text, kept).status, dxf::ReadStatus::Ok);
    released.releaseDeadTagsFrom = 0;
    kept.releaseDeadTagsFrom = static_cast<size_t>(-1);
    const std::vector<dxftest::TagText> before = dxftest::WrittenTags(kept);

    const auto last = static_cast<uint32_t>(released.objects.size() - 1);
    auto edit = [&](dxf::Drawing& drawing, uint32_t object) {
        std::vector<dxf::Tag>& tags = drawing.EditTags(object);
        tags.insert(tags.begin() + 2, dxf::MakeIntTag(drawing, 62, static_cast<int>(object % 255) + 1));
    };
    std::vector<bool> edited(released.objects.size(), false);
    for (uint32_t object = 2; object + 1 < last; ++object) edited[object] = (object > 20000 && object < 40000) || (object >= 40000 && object < 50000 && object % 4 != 0) || object % 3 == 0;
    for (uint32_t object = 0; object < last; ++object) {
        if (!edited[object]) continue;
        edit(released, object);
        edit(kept, object);
    }
    const size_t pageCount = released.tags.size() * sizeof(dxf::Tag) / 4096;
    EXPECT_GT(released.ReleasedTagPages(), pageCount / 2 * 9 / 10);
    EXPECT_LT(released.ReleasedTagPages(), pageCount * 2 / 3);
    EXPECT_EQ(kept.ReleasedTagPages(), 0u);

    // The runs not edited are untouched, the edited ones read their copies; so the drawing writes
    // the same bytes as one whose pages were all kept.
    for (uint32_t object = 0; object <= last; ++object) {
        if (edited[object]) continue;
        auto tags = released.TagsOf(object);
        ASSERT_EQ(tags.size(), kept.TagsOf(object).size()) << "object " << object;
        for (size_t i = 0; i < tags.size(); ++i)
            ASSERT_EQ(released.Bytes(tags[i]), kept.Bytes(kept.TagsOf(object)[i])) << "object " << object << " tag " << i;
    }
    EXPECT_TRUE(dxf::WriteDrawingBytes(released) == dxf::WriteDrawingBytes(kept));
    EXPECT_EQ(dxftest::WrittenTags(released), dxftest::WrittenTags(kept));
    EXPECT_NE(dxftest::WrittenTags(released), before);

    // A copy counts its own storage afresh, and edits of it leave the original as it was.
    dxf::Drawing copy = released;
    const std::string original = dxf::WriteDrawingBytes(released);
    for (uint32_t object = 1; object + 1 < last; object += 3) {
        if (!edited[object]) edit(copy, object);
    }
    EXPECT_TRUE(dxf::WriteDrawingBytes(released) == original);
    EXPECT_NE(dxf::WriteDrawingBytes(copy), original);
}

TEST(DxfRunsFile, ALargeFileReadInPiecesIsItsBytesInOrder)
{
    // Every eight bytes tell their place, so a piece read to the wrong place or not at all shows;
    // an odd size leaves the last piece a different length.
    fixtures::ScratchFolder folder;
    ASSERT_TRUE(folder.IsReady());
    std::string bytes((70u << 20) + 13, '\0');
    for (size_t i = 0; i + 8 <= bytes.size(); i += 8) std::memcpy(bytes.data() + i, &i, 8);
    const std::string path = folder.File("large.bin");
    fixtures::WriteBytes(path, bytes);
    std::string read;
    ASSERT_EQ(dxf::ReadFileBytes(path, read).status, dxf::ReadStatus::Ok);
    EXPECT_EQ(read.size(), bytes.size());
    EXPECT_TRUE(read == bytes);
}

}  // namespace
