// dwgdelta-diff on folder trees (-r) and on pair lists: which drawings pair, what only one tree has,
// the exit status as diff -r, one JSON document with every pair, the same whatever -j and from run
// to run, and the parts of --shard joined by --merge (also run through GNU parallel) into it.
#include "DiffRun.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace difftool;
using fixtures::ScratchFolder;

namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so every test starts with its own empty scratch
// folder. The helpers take paths relative to it, such as one/plan.dxf for the old tree and
// two/plan.dxf for the new one; tests fill the trees first, then run the tool through Tool.
class DiffFolders : public ::testing::Test {
protected:
    // Copies the sample plan-rev1.dxf or plan-rev2.dxf to the path, under whatever name and
    // extension the path has. Two copies of one revision make an equal pair, two revisions a
    // differing one.
    void Drawing(const std::string& path, int revision)
    {
        // copy_file does not create folders, so the parent must exist first; an existing one is no
        // error.
        fs::create_directories(fs::path(dir.File(path)).parent_path());
        fs::copy_file(SamplePath("plan-rev" + std::to_string(revision) + ".dxf"), dir.File(path), fs::copy_options::overwrite_existing);
    }
    void Bytes(const std::string& path, const std::string& bytes)
    {
        fs::create_directories(fs::path(dir.File(path)).parent_path());
        fixtures::WriteBytes(dir.File(path), bytes);
    }
    // A tree of each kind of item: pairs that differ and that do not, partners spelled in another
    // case, one drawing name in several subfolders, drawings only in one tree, a pair that cannot
    // be compared, and files that are no drawings.
    void MixedTrees()
    {
        // Old and new hold revisions 1 and 2 here, but B below has them the other way round, so
        // the two differing pairs give different counts.
        Drawing("one/plan.dxf", 1);
        Drawing("two/PLAN.DXF", 2);
        Drawing("one/A/plan.dxf", 1);
        Drawing("two/a/plan.dxf", 1);
        Drawing("one/B/plan.dxf", 2);
        Drawing("two/B/plan.dxf", 1);
        // The bytes are those of a DXF sample; the name alone makes it a .dwg. It has no partner,
        // so the tests expect it as an item of the old tree and not as a pair.
        Drawing("one/gone.dwg", 1);
        Drawing("two/new.dxf", 2);
        Drawing("one/C.dwg/inner.Dxf", 1);  // a folder named like a drawing is walked into
        Drawing("two/C.dwg/inner.dxf", 1);
        Bytes("one/notes.txt", "no drawing\n");
        Bytes("two/notes.txt", "no drawing\n");
        // Just the old side is unreadable; its partner is a good drawing, so the error expected
        // later must name the file under one.
        Bytes("one/broken.dxf", "this is no drawing\n");
        Drawing("two/broken.dxf", 1);
    }
    // Runs work in tmp, a sibling of the two trees, so nothing they leave there can turn up as a
    // drawing in one or two.
    ProgramRun Tool(std::vector<std::string> arguments) { return RunTool(dir.File("tmp"), arguments); }
    void SetUp() override { fs::create_directories(dir.File("tmp")); }

    ScratchFolder dir;
};

// The part of a JSON item that identifies it and tells its outcome, without its report. The path
// is empty on the side that has no such drawing.
struct Item {
    std::string name, status, oldPath, newPath;
    bool operator==(const Item&) const = default;
};

// GoogleTest prints items through this when a comparison fails. It has to stand in Item's own
// namespace to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const Item& item)
{
    return out << item.name << " " << item.status << " " << item.oldPath << " " << item.newPath;
}

// Keeps the order of the document, so comparing the result with an expected vector checks the
// order of the items too.
std::vector<Item> Items(const QJsonObject& document)
{
    std::vector<Item> items;
    for (const QJsonValue& value : document["items"].toArray()) {
        const QJsonObject item = value.toObject();
        items.push_back({Text(item["name"]), Text(item["status"]), Text(item["old"]), Text(item["new"])});
    }
    return items;
}

TEST_F(DiffFolders, PairsAsTheFolderModeDoesAndListsWhatOnlyOneTreeHas)
{
    MixedTrees();
    const ProgramRun run = Tool({"-r", "-j", "2", "--json", dir.File("all.json"), dir.File("one"), dir.File("two")});
    EXPECT_EQ(run.status, 2) << "a pair that cannot be compared is trouble, as for diff -r\n" << run.err;
    const std::string one = dir.File("one"), two = dir.File("two");
    // Names sort with capitals before small letters, hence C.dwg before broken.dxf, and a pair
    // takes its name from the old tree's spelling. The checks by index below rely on this order: 0
    // is A/plan.dxf, 1 is B/plan.dxf, 3 is broken.dxf and 6 is plan.dxf.
    const std::vector<Item> expected = {
        {"A/plan.dxf", "same", one + "/A/plan.dxf", two + "/a/plan.dxf"},
        {"B/plan.dxf", "differ", one + "/B/plan.dxf", two + "/B/plan.dxf"},
        {"C.dwg/inner.Dxf", "same", one + "/C.dwg/inner.Dxf", two + "/C.dwg/inner.dxf"},
        {"broken.dxf", "trouble", one + "/broken.dxf", two + "/broken.dxf"},
        {"gone.dwg", "onlyOld", one + "/gone.dwg", ""},
        {"new.dxf", "onlyNew", "", two + "/new.dxf"},
        {"plan.dxf", "differ", one + "/plan.dxf", two + "/PLAN.DXF"},
    };
    const QJsonObject document = ReadJson(dir.File("all.json"));
    EXPECT_EQ(Items(document), expected);
    EXPECT_EQ(Text(document["format"]), "dwgdelta-diff-folders");
    EXPECT_EQ(Text(document["old"]), one);
    const QJsonObject counts = document["counts"].toObject();
    // QJsonObject writes its keys in sorted order, so the whole text can be compared. The 5 pairs
    // are 2 differing, 2 same and 1 in trouble; the two one-sided drawings are counted apart,
    // which makes the 7 items.
    EXPECT_EQ(QJsonDocument(counts).toJson(QJsonDocument::Compact).toStdString(),
              R"({"differ":2,"onlyNew":1,"onlyOld":1,"pairs":5,"same":2,"trouble":1})");
    // Each compared pair carries its own report: the counts of its own result file.
    const QJsonArray items = document["items"].toArray();
    EXPECT_EQ(items[6].toObject()["report"].toObject()["counts"].toObject()["DIFF"].toInt(), 9);
    // From revision 1 to 2 one entity is deleted and two are added; this pair goes from 2 to 1, so
    // the one deleted comes out as the one added.
    EXPECT_EQ(items[1].toObject()["report"].toObject()["counts"].toObject()["ADD"].toInt(), 1) << "rev 2 against rev 1";
    EXPECT_TRUE(items[0].toObject()["report"].toObject()["entries"].toArray().isEmpty());
    // The pair that failed still has its item, with a null report and the reason in error.
    EXPECT_TRUE(items[3].toObject()["report"].isNull());
    EXPECT_TRUE(Holds(Text(items[3].toObject()["error"]), "cannot read drawing " + one + "/broken.dxf")) << Text(items[3].toObject()["error"]);
    EXPECT_TRUE(items[0].toObject()["report"].toObject()["resultFolder"].isNull()) << "without --keep the result folders go with the run";

    // The lines: each differing pair under its header, what only one tree has, in list order; the
    // trouble on standard error with the pairs it befell.
    const ProgramRun text = Tool({"-r", dir.File("one"), dir.File("two")});
    EXPECT_EQ(text.status, 2);
    std::vector<std::string> heads;
    for (const std::string& line : Lines(text.out)) {
        // rfind with position 0 matches at the start of the line alone. Equal pairs and the broken
        // one must have no header, so heads ends up with four lines for the seven items.
        if (line.rfind("dwgdelta-diff -r ", 0) == 0 || line.rfind("Only in ", 0) == 0) heads.push_back(line);
    }
    EXPECT_EQ(heads, (std::vector<std::string>{"dwgdelta-diff -r " + one + "/B/plan.dxf " + two + "/B/plan.dxf",
                                               "Only in " + one + ": gone.dwg", "Only in " + two + ": new.dxf",
                                               "dwgdelta-diff -r " + one + "/plan.dxf " + two + "/PLAN.DXF"}));
    EXPECT_TRUE(Holds(text.out, "9 modified, 1 deleted, 2 added.")) << text.out;
    EXPECT_TRUE(Holds(text.err, "1 of 5 pairs could not be compared: broken.dxf")) << text.err;
}

TEST_F(DiffFolders, ExitStatusIsAsDiffR)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> drawings;  // path, revision (0: no drawing)
        // The expected exit status: 0 when nothing differs, 1 for a difference or a one-sided
        // drawing, 2 for trouble. Trouble outranks a difference: in the case with an unreadable
        // a.dxf, the pair b.dxf differs and the status is still 2.
        int status;
    } cases[] = {
        {"all pairs equal", {{"one/a.dxf", 1}, {"two/a.dxf", 1}, {"one/s/b.dxf", 2}, {"two/S/B.dxf", 2}}, 0},
        {"a pair differs", {{"one/a.dxf", 1}, {"two/a.dxf", 2}}, 1},
        {"a drawing only in the old tree", {{"one/a.dxf", 1}, {"two/a.dxf", 1}, {"one/b.dxf", 1}}, 1},
        {"a drawing only in the new tree", {{"one/a.dxf", 1}, {"two/a.dxf", 1}, {"two/s/b.dxf", 1}}, 1},
        {"a pair cannot be compared", {{"one/a.dxf", 1}, {"two/a.dxf", 0}, {"one/b.dxf", 1}, {"two/b.dxf", 2}}, 2},
        {"no drawings at all", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one scratch folder, so a drawing left from the case before would become
        // an extra item and could change the status.
        fs::remove_all(dir.File("one"));
        fs::remove_all(dir.File("two"));
        // Both folders must exist even for the case without drawings: empty trees give 0, but a
        // missing folder gives 2, as the last run of this test shows.
        fs::create_directories(dir.File("one"));
        fs::create_directories(dir.File("two"));
        for (const auto& [path, revision] : c.drawings) {
            if (revision) Drawing(path, revision);
            else Bytes(path, "this is no drawing\n");
        }
        const ProgramRun run = Tool({"-r", dir.File("one"), dir.File("two")});
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
    }
    const ProgramRun missing = Tool({"-r", dir.File("one"), dir.File("none")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_TRUE(Holds(missing.err, "no folder " + dir.File("none"))) << missing.err;
}

TEST_F(DiffFolders, OrderStatusAndJsonAreTheSameWhateverJAndFromRunToRun)
{
    MixedTrees();
    // More pairs than processes, so that they end out of order.
    for (int i = 0; i < 6; ++i) {
        Drawing("one/more/d" + std::to_string(i) + ".dxf", 1);
        Drawing("two/more/d" + std::to_string(i) + ".dxf", 1 + i % 2);
    }
    // Each job count adds two of these: first the run that writes JSON, then the run that prints
    // lines, whose json stays empty. So even indexes hold JSON runs and odd ones line runs.
    struct Run {
        ProgramRun run;
        std::string json;
    };
    std::vector<Run> runs;
    // The 4 stands twice to compare two runs with the same setting; the first entry, 1, is what
    // the others are measured against.
    for (const char* jobs : {"1", "4", "4", "0"}) {
        // The size of runs keeps the names apart: the two runs with 4 write j42.json and j44.json,
        // so the second cannot be compared with a file of the first.
        const std::string json = dir.File(std::string("j") + jobs + std::to_string(runs.size()) + ".json");
        const ProgramRun run = Tool({"-r", "-j", jobs, "--json", json, dir.File("one"), dir.File("two")});
        runs.push_back({run, fixtures::ReadBytes(json)});
        const ProgramRun lines = Tool({"-r", "-j", jobs, dir.File("one"), dir.File("two")});
        runs.push_back({lines, ""});
    }
    // Without this, runs that all wrote nothing would pass as equal.
    ASSERT_FALSE(runs[0].json.empty());
    // Steps over the pairs of runs, comparing index i with 0 and i + 1 with 1. Standard error must
    // match as well, so messages may not depend on which process ends first.
    for (size_t i = 2; i < runs.size(); i += 2) {
        SCOPED_TRACE(i);
        EXPECT_EQ(runs[i].run.status, runs[0].run.status);
        EXPECT_EQ(runs[i].json, runs[0].json);
        EXPECT_EQ(runs[i + 1].run.status, runs[1].run.status);
        EXPECT_EQ(runs[i + 1].run.out, runs[1].run.out);
        EXPECT_EQ(runs[i + 1].run.err, runs[1].run.err);
    }
}

TEST_F(DiffFolders, KeptResultsOfOneDrawingNameInTwoSubfoldersStayApart)
{
    // The A pair differs and the B pair is equal, so results written into one shared plan.dxf
    // folder would show up as wrong counts below.
    Drawing("one/A/plan.dxf", 1);
    Drawing("two/A/plan.dxf", 2);
    Drawing("one/B/plan.dxf", 1);
    Drawing("two/B/plan.dxf", 1);
    fs::create_directories(dir.File("report"));
    const ProgramRun run = Tool({"-r", "-j", "2", "--keep", dir.File("kept"), "--json", dir.File("all.json"), "--html",
                                 dir.File("report/index.html"), dir.File("one"), dir.File("two")});
    ASSERT_EQ(run.status, 1) << run.err;
    // Under the kept folder each pair's result folder has the item's full name, subfolder
    // included. The equal pair gets a result file too, with no DIFF entries.
    EXPECT_EQ(ReadResultFile(dir.File("kept/A/plan.dxf/cmp.txt")).count("DIFF"), 9);
    EXPECT_EQ(ReadResultFile(dir.File("kept/B/plan.dxf/cmp.txt")).count("DIFF"), 0);
    const QJsonArray items = ReadJson(dir.File("all.json"))["items"].toArray();
    EXPECT_EQ(Text(items[0].toObject()["report"].toObject()["resultFolder"]), dir.File("kept/A/plan.dxf/"));
    EXPECT_EQ(Text(items[1].toObject()["report"].toObject()["resultFolder"]), dir.File("kept/B/plan.dxf/"));
    // The plug-in makes sure of its default base as it loads; no result goes there.
    EXPECT_TRUE(!fs::exists(dir.File("tmp/kedoCmp")) || fs::is_empty(dir.File("tmp/kedoCmp"))) << "the user's result base is not used";
    // The index links each pair's own report.
    const std::string index = fixtures::ReadBytes(dir.File("report/index.html"));
    // A page's path is the item's name plus .html under index-pairs, and the link is relative to
    // the index, so the report folder can be moved as a whole.
    for (const char* page : {"index-pairs/A/plan.dxf.html", "index-pairs/B/plan.dxf.html"}) {
        EXPECT_TRUE(Holds(index, std::string("href=\"") + page + "\"")) << index;
        EXPECT_TRUE(Holds(fixtures::ReadBytes(dir.File(std::string("report/") + page)), "<html")) << page;
    }
}

// The shards of the list joined give the document of the one run, however the list was taken.
TEST_F(DiffFolders, ShardsMergeIntoTheSingleRunsDocument)
{
    MixedTrees();
    const ProgramRun whole = Tool({"-r", "--json", dir.File("whole.json"), dir.File("one"), dir.File("two")});
    const ProgramRun listed = Tool({"-r", "--list-pairs", dir.File("one"), dir.File("two")});
    // Listing compares nothing, so the status is 0 although the same trees give 2 when compared.
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(Lines(listed.out).size(), 7u) << listed.out;
    // A line is the name, the old path and the new path, parted by tabs; this is the form that
    // --pairs reads back.
    EXPECT_EQ(Lines(listed.out)[0], "A/plan.dxf\t" + dir.File("one") + "/A/plan.dxf\t" + dir.File("two") + "/a/plan.dxf");
    fixtures::WriteBytes(dir.File("pairs.txt"), listed.out);
    const ProgramRun fromList = Tool({"--pairs", dir.File("pairs.txt"), "--json", dir.File("list.json")});
    EXPECT_EQ(fromList.status, whole.status);
    // Just the items are compared here, not the bytes. For the same reason the case that takes its
    // shards from the list is measured against list.json, not whole.json.
    EXPECT_EQ(Items(ReadJson(dir.File("list.json"))), Items(ReadJson(dir.File("whole.json"))));

    struct Case {
        const char* what;
        std::vector<std::string> source;
        const char* whole;
        int of;
    } cases[] = {
        {"folders in 3", {"-r", dir.File("one"), dir.File("two")}, "whole.json", 3},
        {"folders in more parts than items", {"-r", dir.File("one"), dir.File("two")}, "whole.json", 9},
        {"the list in 2", {"--pairs", dir.File("pairs.txt")}, "list.json", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> parts;
        size_t listedItems = 0;
        for (int k = 1; k <= c.of; ++k) {
            const std::string shard = std::to_string(k) + "/" + std::to_string(c.of);
            std::vector<std::string> words = c.source;
            words.insert(words.end(), {"--shard", shard, "--list-pairs"});
            listedItems += Lines(Tool(words).out).size();
            // Takes off --list-pairs, the last word, so that the same shard is now compared and
            // written as JSON instead of listed.
            words.pop_back();
            parts.push_back(dir.File("part" + std::to_string(k) + ".json"));
            words.insert(words.end(), {"--json", parts.back()});
            // The status is not checked, since it depends on which items fall into the shard; the
            // merge has to bring back the status of the whole run.
            Tool(words);
        }
        EXPECT_EQ(listedItems, 7u) << "every item is in one part";
        std::vector<std::string> merge = {"--merge", dir.File("merged.json")};
        merge.insert(merge.end(), parts.rbegin(), parts.rend());  // in any order
        const ProgramRun merged = Tool(merge);
        EXPECT_EQ(merged.status, whole.status) << merged.err;
        EXPECT_EQ(fixtures::ReadBytes(dir.File("merged.json")), fixtures::ReadBytes(dir.File(c.whole)));
    }

    // Parts that do not make one whole are refused.
    for (int k = 1; k <= 2; ++k) Tool({"-r", dir.File("one"), dir.File("two"), "--shard", std::to_string(k) + "/2", "--json", dir.File("half" + std::to_string(k) + ".json")});
    // The case with another cut uses part2.json as the last case above left it: part 2 of 2 of the
    // pair list. Its shard number fits half1.json, so the merge must notice that the two come from
    // different sources.
    const struct {
        const char* what;
        std::vector<std::string> parts;
        const char* says;
    } wrong[] = {
        {"a shard missing", {dir.File("half1.json")}, "the shard 2/2 is missing"},
        {"a shard twice", {dir.File("half1.json"), dir.File("half1.json"), dir.File("half2.json")}, "is shard 1 again"},
        {"another cut", {dir.File("half1.json"), dir.File("part2.json")}, "of another comparison"},
        {"no part", {dir.File("whole.json")}, "not a part of a dwgdelta-diff folder comparison"},
    };
    for (const auto& w : wrong) {
        SCOPED_TRACE(w.what);
        std::vector<std::string> merge = {"--merge", dir.File("bad.json")};
        merge.insert(merge.end(), w.parts.begin(), w.parts.end());
        const ProgramRun run = Tool(merge);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(Holds(run.err, w.says)) << run.err;
        // A refused merge must leave no output file. The cases share this name, so a file left by
        // one would fail the later ones too.
        EXPECT_FALSE(fs::exists(dir.File("bad.json")));
    }
    // Shards count from 1 to N. The values are one below the range, one above it, no parts at all,
    // a K that is no number, and a K without N.
    for (const char* shard : {"0/3", "4/3", "1/0", "x/2", "2"}) {
        const ProgramRun run = Tool({"-r", dir.File("one"), dir.File("two"), "--shard", shard, "--list-pairs"});
        EXPECT_EQ(run.status, 2) << shard;
        EXPECT_TRUE(Holds(run.err, "--shard needs K/N")) << run.err;
    }
}

// The README's recipe for GNU parallel on this machine: the shards as its jobs, then the merge.
TEST_F(DiffFolders, GnuParallelRunsTheShardsAndTheMergeEqualsTheSingleRun)
{
    if (RunProgram({"/bin/sh", "-c", "command -v parallel"}, {}).status != 0) GTEST_SKIP() << "GNU parallel is not installed";
    MixedTrees();
    for (int i = 0; i < 5; ++i) {
        Drawing("one/more/d" + std::to_string(i) + ".dxf", 1);
        // Here the even numbers differ and the odd ones are equal, so 0, 2 and 4 add three
        // differing pairs.
        Drawing("two/more/d" + std::to_string(i) + ".dxf", 2 - i % 2);
    }
    const ProgramRun whole = Tool({"-r", "--json", dir.File("whole.json"), dir.File("one"), dir.File("two")});
    // The quoted > reaches parallel as a word, so each job redirects its own output. A semicolon
    // and not && stands before the merge, because shards with differences or trouble exit non-zero
    // and the merge must still run. The shards name the trees as one and two relative to the
    // scratch folder, while the whole run had full paths; the documents must agree all the same.
    const std::string script = "cd '" + dir.Path() + "' && parallel --will-cite '" + ToolPath() +
                               "' -r -j 1 --shard {}/4 --json part{}.json one two '>' /dev/null ::: 1 2 3 4; '" + ToolPath() +
                               "' --merge merged.json part1.json part2.json part3.json part4.json";
    // The shell starts the tool here instead of Tool, so the temporary folder is set through the
    // environment. The status of the script is that of its last command, the merge.
    const ProgramRun run = RunProgram({"/bin/sh", "-c", script}, {{"TMPDIR", dir.File("tmp")}});
    EXPECT_EQ(run.status, whole.status) << run.err;
    ASSERT_TRUE(fs::exists(dir.File("merged.json"))) << run.err;
    EXPECT_EQ(fixtures::ReadBytes(dir.File("merged.json")), fixtures::ReadBytes(dir.File("whole.json")));
}

}  // namespace
