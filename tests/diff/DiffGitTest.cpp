// dwgdelta-diff in git: the words git gives an external diff and the header it is answered with; and
// in a repository made for the test, with revisions of DXF drawings (modified, added, deleted, saved
// again unchanged, renamed) and of DWG drawings where the shared ones and the converter are here,
// the README's recipes exactly as written: the attributes and config of both drivers, git diff,
// git log -p, and the CI step.
#include "DiffRun.h"

#include "DwgConverterFixtures.h"

#include "../engine/EngineFixtures.h"
#include "diff/GitDiff.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace difftool;
using fixtures::ScratchFolder;

namespace {

// ---- git's words, in the tool's own process ----

TEST(DiffGitWords, TheFormIsGitsWithTheOptionInGitsRunOrWithSevenWords)
{
    const std::vector<std::string> seven = {"p", "a", "1", "100644", "b", "2", "100644"};
    const std::vector<std::string> nine = {"p", "a", "1", "100644", "b", "2", "100644", "q", "rename from p\n"};
    const std::vector<std::string> two = {"a", "b"};
    const std::vector<std::string> one = {"p"};
    struct Case {
        const char* name;
        const std::vector<std::string>* words;
        bool option;
        bool fromGit;  // git's environment for an external diff is there
        bool git;
    } cases[] = {
        {"two drawings", &two, false, false, false},
        {"seven words", &seven, false, false, true},
        {"nine words outside git", &nine, false, false, false},
        {"nine words from git", &nine, false, true, true},
        {"one word from git: unmerged", &one, false, true, true},
        {"one word outside git", &one, false, false, false},
        {"two drawings from git", &two, false, true, false},
        {"--git", &two, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fromGit) setenv("GIT_DIFF_PATH_COUNTER", "1", 1);
        EXPECT_EQ(LooksLikeGit(*c.words, c.option), c.git);
        unsetenv("GIT_DIFF_PATH_COUNTER");
    }
}

TEST(DiffGitWords, TheHeaderIsGitsOwnForEachWayAFileChanged)
{
    const std::string oldHex = "a025d3cecca93132bee2a12aa04cee880628efb3";
    const std::string newHex = "7e66866ff922631ae0d2c32bcb5509b04e611152";
    const std::string zeros(40, '0');
    struct Case {
        const char* name;
        std::vector<std::string> words;
        std::string header;
    } cases[] = {
        {"modified", {"plan.dxf", "/tmp/x/plan.dxf", oldHex, "100644", "/tmp/y/plan.dxf", newHex, "100644"},
         "diff --git a/plan.dxf b/plan.dxf\nindex a025d3c..7e66866 100644\n"},
        {"in the working tree", {"d/plan.dxf", "/tmp/x/plan.dxf", oldHex, "100644", "d/plan.dxf", zeros, "100644"},
         "diff --git a/d/plan.dxf b/d/plan.dxf\nindex a025d3c..0000000 100644\n"},
        {"added", {"new.dxf", "/dev/null", ".", ".", "/tmp/y/new.dxf", newHex, "100644"},
         "diff --git a/new.dxf b/new.dxf\nnew file mode 100644\nindex 0000000..7e66866\n"},
        {"deleted", {"gone.dxf", "/tmp/x/gone.dxf", oldHex, "100644", "/dev/null", ".", "."},
         "diff --git a/gone.dxf b/gone.dxf\ndeleted file mode 100644\nindex a025d3c..0000000\n"},
        {"mode changed", {"plan.dxf", "/tmp/x/plan.dxf", oldHex, "100644", "/tmp/y/plan.dxf", newHex, "100755"},
         "diff --git a/plan.dxf b/plan.dxf\nold mode 100644\nnew mode 100755\nindex a025d3c..7e66866\n"},
        {"only the mode changed", {"plan.dxf", "/tmp/x/plan.dxf", oldHex, "100644", "/tmp/y/plan.dxf", oldHex, "100755"},
         "diff --git a/plan.dxf b/plan.dxf\nold mode 100644\nnew mode 100755\n"},
        {"renamed", {"a.dxf", "/tmp/x/a.dxf", oldHex, "100644", "/tmp/y/b.dxf", oldHex, "100644", "b.dxf",
                     "similarity index 100%\nrename from a.dxf\nrename to b.dxf\n"},
         "diff --git a/a.dxf b/b.dxf\nsimilarity index 100%\nrename from a.dxf\nrename to b.dxf\n"},
        {"renamed and changed", {"a.dxf", "/tmp/x/a.dxf", oldHex, "100644", "/tmp/y/b.dxf", newHex, "100644", "b.dxf",
                                 "similarity index 91%\nrename from a.dxf\nrename to b.dxf\n"},
         "diff --git a/a.dxf b/b.dxf\nsimilarity index 91%\nrename from a.dxf\nrename to b.dxf\nindex a025d3c..7e66866 100644\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GitPair pair;
        std::string why;
        ASSERT_TRUE(ReadGitPair(c.words, pair, why)) << why;
        EXPECT_EQ(GitHeader(pair), c.header);
        EXPECT_EQ(pair.oldFile, c.words[1]);
        EXPECT_EQ(pair.newFile, c.words[4]);
    }
}

// ---- A repository of drawings ----

std::string FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// The README's section on git: its attributes, its config lines and its CI step, with the path of
// this build and this release's program put in; and its examples of output, line by line.
struct Recipes {
    std::string attributes;
    std::vector<std::string> config;
    std::string script;
    std::vector<std::vector<std::string>> examples;
};

std::string ForThisBuild(std::string text)
{
    const std::string release = "dwgdelta-diff" + std::to_string(kRelease);
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"/path/to/dwgdelta/build", DWGDELTA_BINARY_DIR},
                                   std::pair<std::string, std::string>{"dwgdelta-diff17", release}}) {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
    }
    return text;
}

Recipes ReadRecipes()
{
    const std::string readme = fixtures::ReadBytes(std::string(DWGDELTA_SOURCE_DIR) + "/README.md");
    const size_t start = readme.find("\n## Drawings in git\n");
    EXPECT_NE(start, std::string::npos);
    const size_t end = readme.find("\n## ", start + 1);
    std::vector<std::vector<std::string>> blocks;
    bool inBlock = false;
    for (const std::string& line : Lines(readme.substr(start, end - start))) {
        const bool code = line.rfind("    ", 0) == 0;
        if (code && !inBlock) blocks.emplace_back();
        if (code) blocks.back().push_back(ForThisBuild(line.substr(4)));
        inBlock = code;
    }
    Recipes recipes;
    for (const std::vector<std::string>& block : blocks) {
        if (block.front().rfind("*.", 0) == 0) {
            for (const std::string& line : block) recipes.attributes += line + "\n";
        } else if (block.front().rfind("git config ", 0) == 0) {
            recipes.config = block;
        } else if (block.front() == "#!/bin/sh") {
            for (const std::string& line : block) recipes.script += line + "\n";
        } else {
            recipes.examples.push_back(block);
        }
    }
    EXPECT_FALSE(recipes.attributes.empty());
    EXPECT_EQ(recipes.config.size(), 3u);
    EXPECT_FALSE(recipes.script.empty());
    EXPECT_EQ(recipes.examples.size(), 2u) << "git diff's output with each driver";
    return recipes;
}

// The first entity of the ENTITIES section moved to its end: other bytes, the same entities.
std::string SavedAgain(const std::string& dxf)
{
    const std::string eol = dxf.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    const std::string code0 = "  0" + eol;
    const size_t section = dxf.find(eol + "ENTITIES" + eol);
    if (section == std::string::npos) return {};
    const size_t first = dxf.find(code0, section);
    const size_t second = first == std::string::npos ? first : dxf.find(eol + code0, first + 1);
    const size_t end = second == std::string::npos ? second : dxf.find(code0 + "ENDSEC" + eol, second);
    if (end == std::string::npos) return {};
    const size_t next = second + eol.size();
    return dxf.substr(0, first) + dxf.substr(next, end - next) + dxf.substr(first, next - first) + dxf.substr(end);
}

class DrawingRepository {
public:
    explicit DrawingRepository(const ScratchFolder& dir) : m_dir(dir), m_path(dir.File("repo")), m_git(FindProgram("git"))
    {
        std::filesystem::create_directories(dir.File("tmp"));
        const char* path = std::getenv("PATH");
        // A home of its own: no config of the user's or the system's gets in.
        m_environment = {{"HOME", dir.Path()},
                         {"XDG_CONFIG_HOME", dir.File("config")},
                         {"GIT_CONFIG_NOSYSTEM", "1"},
                         {"GIT_AUTHOR_NAME", "Test"},
                         {"GIT_AUTHOR_EMAIL", "test@example.com"},
                         {"GIT_COMMITTER_NAME", "Test"},
                         {"GIT_COMMITTER_EMAIL", "test@example.com"},
                         {"TMPDIR", dir.File("tmp")},
                         {"LANG", "C"},
                         {"PATH", std::string(DWGDELTA_BINARY_DIR) + "/cadhost:" + (path ? path : "/usr/bin:/bin")}};
        if (!m_git.empty()) Git({"init", "-q", "-b", "main", m_path});
    }
    bool available() const { return !m_git.empty(); }
    const std::string& path() const { return m_path; }

    // git with its arguments, in the repository.
    ProgramRun Git(const std::vector<std::string>& arguments, const std::vector<std::pair<std::string, std::string>>& more = {}) const
    {
        std::vector<std::string> words = {m_git, "-C", m_path};
        if (arguments.size() > 1 && arguments[0] == "init") words = {m_git};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<std::pair<std::string, std::string>> environment = m_environment;
        environment.insert(environment.end(), more.begin(), more.end());
        return RunProgram(words, environment, "", 300);
    }
    // A shell command line, in the repository, as a user types it.
    ProgramRun Shell(const std::string& line) const
    {
        return RunProgram({"/bin/sh", "-c", "cd '" + m_path + "' && " + line}, m_environment, "", 300);
    }
    void Put(const std::string& name, const std::string& bytes) const { fixtures::WriteBytes(m_path + "/" + name, bytes); }
    void Commit(const std::string& message) const
    {
        ASSERT_EQ(Git({"add", "-A"}).status, 0);
        const ProgramRun run = Git({"commit", "-q", "-m", message});
        ASSERT_EQ(run.status, 0) << run.err;
    }
    // What the runs left in the temporary folder: no run folder and no result folder.
    std::vector<std::string> Leftovers() const
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir.File("tmp"))) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("dwgdelta-diff-", 0) == 0 || name.rfind("compare_", 0) == 0) found.push_back(name);
        }
        return found;
    }

private:
    const ScratchFolder& m_dir;
    std::string m_path;
    std::string m_git;
    std::vector<std::pair<std::string, std::string>> m_environment;
};

std::string FixtureText(const std::string& name)
{
    return fixtures::ReadBytes(std::string(DWGDELTA_SOURCE_DIR) + "/tests/fixtures/" + name);
}

// A line and a red circle; the colour edit makes the circle green.
const std::string kCircleDrawing = engine::Drawing(engine::kLine40 + engine::kCircle41);

// Two revisions: the plan modified, a drawing deleted and one added, one saved again unchanged and a
// circle that keeps its colour.
void MakeRevisions(const DrawingRepository& repository, const Recipes& recipes)
{
    repository.Put(".gitattributes", recipes.attributes);
    for (const std::string& line : recipes.config) {
        const ProgramRun run = repository.Shell(line);
        ASSERT_EQ(run.status, 0) << line << "\n" << run.err;
    }
    repository.Put("plan.dxf", fixtures::ReadBytes(SamplePath("plan-rev1.dxf")));
    repository.Put("gone.dxf", FixtureText("catalogue-r2000.dxf"));
    repository.Put("same.dxf", fixtures::ReadBytes(SamplePath("plan-rev2.dxf")));
    repository.Put("circle.dxf", fixtures::DxfFromPairs(kCircleDrawing));
    repository.Commit("first");
    ASSERT_EQ(repository.Git({"tag", "approved"}).status, 0);
    repository.Put("plan.dxf", fixtures::ReadBytes(SamplePath("plan-rev2.dxf")));
    std::filesystem::remove(repository.path() + "/gone.dxf");
    repository.Put("new.dxf", FixtureText("catalogue-r12.dxf"));
    const std::string savedAgain = SavedAgain(fixtures::ReadBytes(SamplePath("plan-rev2.dxf")));
    ASSERT_FALSE(savedAgain.empty());
    ASSERT_NE(savedAgain, fixtures::ReadBytes(SamplePath("plan-rev2.dxf")));
    repository.Put("same.dxf", savedAgain);
    repository.Commit("second");
}

// The handles of the drawing's own entities, as its text heads their blocks.
std::set<std::string> TextHandles(const std::string& text, const std::string& prefix)
{
    std::set<std::string> handles;
    for (const std::string& line : Lines(text)) {
        if (line.rfind(prefix + "handle ", 0) != 0) continue;
        const std::string rest = line.substr(prefix.size() + 7);
        handles.insert(rest.substr(0, rest.find(' ')));
    }
    return handles;
}

std::string DrawingTextOf(const std::string& path)
{
    const ProgramRun run = RunProgram({ToolPath(), "--textconv", path}, {});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
}

// The part of git's output about one file: from its header to the next.
std::string FilePart(const std::string& output, const std::string& path)
{
    const size_t start = output.find("diff --git a/" + path + " ");
    if (start == std::string::npos) return {};
    const size_t end = output.find("\ndiff --git ", start + 1);
    return output.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
}

// Each line of the example, in its order, among the output's lines.
void ExpectLinesInOrder(const std::vector<std::string>& example, const std::string& output)
{
    const std::vector<std::string> lines = Lines(output);
    size_t at = 0;
    for (const std::string& line : example) {
        while (at < lines.size() && lines[at] != line) ++at;
        EXPECT_LT(at, lines.size()) << "missing or out of order: " << line << "\n" << output;
    }
}

#define REQUIRE_GIT(repository)                                                   \
    do {                                                                          \
        if (!(repository).available()) GTEST_SKIP() << "git is not installed here"; \
    } while (0)

TEST(DiffGit, TheExternalDriverShowsEachDrawingsChangesUnderGitsHeaderAndExitsZero)
{
    ScratchFolder dir;
    const DrawingRepository repository(dir);
    REQUIRE_GIT(repository);
    const Recipes recipes = ReadRecipes();
    ASSERT_NO_FATAL_FAILURE(MakeRevisions(repository, recipes));

    // The driver of .gitattributes, and the environment's external diff (the repository's own
    // attributes, which come first, taking the driver away): the same answer.
    const ProgramRun driven = repository.Git({"diff", "approved", "HEAD"});
    ASSERT_EQ(driven.status, 0) << driven.err;
    fixtures::WriteBytes(repository.path() + "/.git/info/attributes", "*.dxf diff\n");
    const ProgramRun environment = repository.Git({"diff", "approved", "HEAD"}, {{"GIT_EXTERNAL_DIFF", ToolPath()}});
    std::filesystem::remove(repository.path() + "/.git/info/attributes");
    ASSERT_EQ(environment.status, 0) << environment.err;
    EXPECT_EQ(environment.out, driven.out);

    // The README's example, and the whole of the plan's changes as the tool prints them itself.
    ExpectLinesInOrder(recipes.examples[0], driven.out);
    const std::string plan = FilePart(driven.out, "plan.dxf");
    ScratchFolder elsewhere;
    const ProgramRun direct = RunTool(elsewhere.Path(), {SamplePath("plan-rev1.dxf"), SamplePath("plan-rev2.dxf")});
    EXPECT_EQ(plan, "diff --git a/plan.dxf b/plan.dxf\nindex a025d3c..7e66866 100644\n" + direct.out);

    // The deleted drawing against an empty one: its entities deleted, by their handles (all that
    // the comparison takes: meshes take no part), nothing modified or added; as the tool says it
    // of the drawing and /dev/null itself.
    const std::string catalogue = std::string(DWGDELTA_SOURCE_DIR) + "/tests/fixtures/catalogue-r2000.dxf";
    const std::string gone = FilePart(driven.out, "gone.dxf");
    const std::string goneHeader = "diff --git a/gone.dxf b/gone.dxf\ndeleted file mode 100644\nindex " +
                                   repository.Git({"hash-object", catalogue}).out.substr(0, 7) + "..0000000\n";
    const std::set<std::string> goneHandles = TextHandles(DrawingTextOf(catalogue), "");
    std::set<std::string> deleted;
    for (const std::string& line : Lines(gone)) {
        if (line.rfind("  DELETE ", 0) == 0) deleted.insert(line.substr(9, line.find(' ', 9) - 9));
        EXPECT_EQ(line.rfind("  ADD", 0), std::string::npos) << line;
        EXPECT_EQ(line.rfind("  DIFF", 0), std::string::npos) << line;
    }
    EXPECT_GT(deleted.size(), 40u);
    for (const std::string& handle : deleted) EXPECT_TRUE(goneHandles.count(handle)) << handle;
    EXPECT_EQ(gone, goneHeader + RunTool(elsewhere.Path(), {catalogue, "/dev/null"}).out);
    EXPECT_TRUE(Holds(gone, "\n0 modified, " + std::to_string(deleted.size()) + " deleted, 0 added.\n")) << gone;

    // The added one: its entities added.
    const std::string added = FilePart(driven.out, "new.dxf");
    const std::string r12 = std::string(DWGDELTA_SOURCE_DIR) + "/tests/fixtures/catalogue-r12.dxf";
    EXPECT_EQ(added.rfind("diff --git a/new.dxf b/new.dxf\nnew file mode 100644\nindex 0000000..", 0), 0u) << added;
    EXPECT_EQ(added.substr(added.find('\n', added.find("\nindex ") + 1) + 1), RunTool(elsewhere.Path(), {"/dev/null", r12}).out);
    EXPECT_FALSE(Holds(added, "\n0 modified, 0 deleted, 0 added.\n")) << added;

    // Saved again with the same entities: other bytes, no difference.
    EXPECT_TRUE(Holds(FilePart(driven.out, "same.dxf"), "\n0 modified, 0 deleted, 0 added.\n")) << driven.out;
    EXPECT_EQ(repository.Leftovers(), std::vector<std::string>());

    // The working tree against the index, git giving the file's own path.
    repository.Put("plan.dxf", fixtures::ReadBytes(SamplePath("plan-rev1.dxf")));
    const ProgramRun worktree = repository.Git({"diff"});
    ASSERT_EQ(worktree.status, 0) << worktree.err;
    EXPECT_EQ(worktree.out.rfind("diff --git a/plan.dxf b/plan.dxf\nindex 7e66866..", 0), 0u) << worktree.out;
    EXPECT_TRUE(Holds(worktree.out, "\n           11 end point: (260, 200, 0) -> (250, 200, 0)\n")) << worktree.out;

    // A rename: git gives nine words, and its lines about the rename come into the header.
    ASSERT_EQ(repository.Git({"checkout", "-q", "--", "plan.dxf"}).status, 0);
    ASSERT_EQ(repository.Git({"mv", "same.dxf", "renamed.dxf"}).status, 0);
    const ProgramRun renamed = repository.Git({"diff", "-M", "--cached"});
    ASSERT_EQ(renamed.status, 0) << renamed.err;
    EXPECT_EQ(renamed.out,
              "diff --git a/same.dxf b/renamed.dxf\nsimilarity index 100%\nrename from same.dxf\nrename to renamed.dxf\n"
              "0 modified, 0 deleted, 0 added.\n");
    EXPECT_EQ(repository.Leftovers(), std::vector<std::string>());
}

TEST(DiffGit, TheTextconvDriverShowsTheChangedGroupsLineByLineAndGitLogShowsEveryRevision)
{
    ScratchFolder dir;
    const DrawingRepository repository(dir);
    REQUIRE_GIT(repository);
    const Recipes recipes = ReadRecipes();
    ASSERT_NO_FATAL_FAILURE(MakeRevisions(repository, recipes));

    const ProgramRun text = repository.Git({"diff", "--no-ext-diff", "approved", "HEAD"});
    ASSERT_EQ(text.status, 0) << text.err;
    // The README's example: the hunk headed by the entity it is in, and the moved end point.
    const std::vector<std::string>& example = recipes.examples[1];
    ASSERT_EQ(example.front().rfind("@@ ", 0), 0u);
    const std::string heading = example.front().substr(3);
    bool headed = false;
    for (const std::string& line : Lines(text.out)) {
        headed = headed || (line.rfind("@@ -", 0) == 0 && line.size() > heading.size() && line.substr(line.size() - heading.size()) == heading &&
                            line.find(" @@ ") != std::string::npos);
    }
    EXPECT_TRUE(headed) << heading << "\n" << text.out;
    ExpectLinesInOrder(std::vector<std::string>(example.begin() + 1, example.end()), FilePart(text.out, "plan.dxf"));
    // The deleted drawing: each of its entities a removed block.
    const std::string goneText = DrawingTextOf(std::string(DWGDELTA_SOURCE_DIR) + "/tests/fixtures/catalogue-r2000.dxf");
    EXPECT_EQ(TextHandles(FilePart(text.out, "gone.dxf"), "-"), TextHandles(goneText, ""));
    // Saved again unchanged: the same text, so no line of it changes.
    EXPECT_EQ(FilePart(text.out, "same.dxf").find("\n@@"), std::string::npos) << FilePart(text.out, "same.dxf");

    // git log -p through the textconv driver: both revisions, the first one's drawings added whole.
    const ProgramRun log = repository.Git({"log", "-p"});
    ASSERT_EQ(log.status, 0) << log.err;
    EXPECT_TRUE(Holds(log.out, "\n+handle 111 LINE layer \"WALLS\"\n")) << "the first revision adds the line";
    for (const std::string& line : std::vector<std::string>(example.begin() + 1, example.end())) {
        EXPECT_TRUE(Holds(log.out, "\n" + line + "\n")) << line;
    }
    // and through the external one when asked.
    const ProgramRun external = repository.Git({"log", "-p", "--ext-diff"});
    ASSERT_EQ(external.status, 0) << external.err;
    EXPECT_TRUE(Holds(external.out, "\ndiff --git a/plan.dxf b/plan.dxf\nindex a025d3c..7e66866 100644\n9 modified, 1 deleted, 2 added.\n"));

    // With the textconv driver alone git diff shows the text too.
    ASSERT_EQ(repository.Git({"config", "--unset", "diff.dwgdelta.command"}).status, 0);
    const ProgramRun alone = repository.Git({"diff", "approved", "HEAD", "--", "plan.dxf"});
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(alone.out, FilePart(text.out, "plan.dxf"));
    EXPECT_EQ(repository.Leftovers(), std::vector<std::string>());
}

TEST(DiffGit, TheReadmesCiStepFailsOnChangedEntitiesAndPassesWhatItAllows)
{
    ScratchFolder dir;
    const DrawingRepository repository(dir);
    REQUIRE_GIT(repository);
    const Recipes recipes = ReadRecipes();
    ASSERT_NO_FATAL_FAILURE(MakeRevisions(repository, recipes));
    fixtures::WriteBytes(dir.File("check-drawings.sh"), recipes.script);
    const std::string step = "/bin/sh '" + dir.File("check-drawings.sh") + "'";

    const ProgramRun changed = repository.Shell(step);
    EXPECT_EQ(changed.status, 1) << changed.out << changed.err;
    EXPECT_EQ(changed.out, "Drawings a/gone.dxf and b/gone.dxf differ\nDrawings a/new.dxf and b/new.dxf differ\n"
                           "Drawings a/plan.dxf and b/plan.dxf differ\n");
    EXPECT_EQ(changed.err, "Drawings changed since approved.\n");

    // From the approved revision: a drawing saved again and a circle of another colour pass.
    ASSERT_EQ(repository.Git({"checkout", "-q", "-b", "allowed", "approved"}).status, 0);
    repository.Put("same.dxf", SavedAgain(fixtures::ReadBytes(SamplePath("plan-rev2.dxf"))));
    repository.Put("circle.dxf", fixtures::DxfFromPairs(engine::Edited(kCircleDrawing, {{" 62 1\n100 AcDbCircle", " 62 3\n100 AcDbCircle"}})));
    repository.Commit("allowed");
    const ProgramRun allowed = repository.Shell(step);
    EXPECT_EQ(allowed.status, 0) << allowed.out << allowed.err;
    EXPECT_EQ(allowed.out, "");
    // The circle moved does not.
    repository.Put("circle.dxf", fixtures::DxfFromPairs(engine::Edited(kCircleDrawing, {{" 10 50.0", " 10 55.0"}})));
    const ProgramRun moved = repository.Shell(step);
    EXPECT_EQ(moved.status, 1) << moved.out << moved.err;
    EXPECT_EQ(moved.out, "Drawings a/circle.dxf and b/circle.dxf differ\n");

    // A drawing that cannot be read is trouble, and says why.
    repository.Put("circle.dxf", "this is no drawing\n");
    const ProgramRun broken = repository.Shell(step);
    EXPECT_EQ(broken.status, 2) << broken.out << broken.err;
    EXPECT_TRUE(Holds(broken.err, "cannot read drawing")) << broken.err;
    EXPECT_EQ(repository.Leftovers(), std::vector<std::string>());
}

TEST(DiffGit, DwgRevisionsShowThroughBothDrivers)
{
    REQUIRE_DWG_CONVERTER();
    const std::string first = fixtures::SharedDrawings() + "/ezdxf/dim_linear_tutorial.dwg";
    const std::string second = fixtures::SharedDrawings() + "/ACadSharp/sample_MLeader_AC1027.dwg";
    if (!std::filesystem::exists(first) || !std::filesystem::exists(second)) GTEST_SKIP() << "the shared DWG drawings are not here";
    ScratchFolder dir;
    const DrawingRepository repository(dir);
    REQUIRE_GIT(repository);
    const Recipes recipes = ReadRecipes();
    repository.Put(".gitattributes", recipes.attributes);
    for (const std::string& line : recipes.config) ASSERT_EQ(repository.Shell(line).status, 0) << line;
    repository.Put("part.dwg", fixtures::ReadBytes(first));
    repository.Commit("first");
    repository.Put("part.dwg", fixtures::ReadBytes(second));
    repository.Commit("second");

    // The comparison, as the tool gives it on the two files.
    ScratchFolder elsewhere;
    const ProgramRun direct = RunTool(elsewhere.Path(), {first, second});
    ASSERT_EQ(direct.status, 1) << direct.err;
    const ProgramRun external = repository.Git({"diff", "HEAD~1", "HEAD"});
    ASSERT_EQ(external.status, 0) << external.err;
    EXPECT_EQ(external.out.rfind("diff --git a/part.dwg b/part.dwg\nindex ", 0), 0u) << external.out;
    EXPECT_EQ(external.out.substr(external.out.find('\n', external.out.find("\nindex ") + 1) + 1), direct.out);

    // The text of each revision, line by line: removed blocks are the first's entities, added ones
    // the second's.
    const ProgramRun text = repository.Git({"log", "-p", "-1"});
    ASSERT_EQ(text.status, 0) << text.err;
    const std::set<std::string> removed = TextHandles(text.out, "-"), put = TextHandles(text.out, "+");
    const std::set<std::string> firstHandles = TextHandles(DrawingTextOf(first), ""), secondHandles = TextHandles(DrawingTextOf(second), "");
    EXPECT_FALSE(removed.empty());
    EXPECT_FALSE(put.empty());
    for (const std::string& handle : removed) EXPECT_TRUE(firstHandles.count(handle)) << handle;
    for (const std::string& handle : put) EXPECT_TRUE(secondHandles.count(handle)) << handle;
    EXPECT_EQ(repository.Leftovers(), std::vector<std::string>());
}

TEST(DiffGit, WhatADwgConverterCouldNotReadIsSaidAndGitStillGetsZero)
{
    REQUIRE_DWG_CONVERTER();
    const std::string lossy = std::filesystem::absolute(fixtures::SharedDrawings() + "/libredwg/r10_entities.dwg").lexically_normal().string();
    const std::string whole = std::filesystem::absolute(fixtures::SharedDrawings() + "/ezdxf/807_1.dwg").lexically_normal().string();
    if (!std::filesystem::exists(lossy) || !std::filesystem::exists(whole)) GTEST_SKIP() << "the shared DWG drawings are not here";
    const std::string warning = "6 VERTEX entities of " + lossy + " could not be read and are not compared";
    ScratchFolder dir;
    const std::string hex(40, '1');
    const ProgramRun git = RunTool(dir.Path(), {"part.dwg", lossy, hex, "100644", whole, hex, "100644"});
    EXPECT_EQ(git.status, 0) << git.err;
    EXPECT_EQ(git.out.rfind("diff --git a/part.dwg b/part.dwg\n", 0), 0u) << git.out;
    EXPECT_TRUE(Holds(git.out, "\nWarning: " + warning + ".\n")) << git.out;
    // Outside git the same comparison is trouble unless accepted.
    EXPECT_EQ(RunTool(dir.Path(), {"-q", lossy, whole}).status, 2);

    const ProgramRun text = RunProgram({ToolPath(), "--textconv", lossy}, {{"TMPDIR", dir.Path()}});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_FALSE(text.out.empty());
    EXPECT_TRUE(Holds(text.err, "dwgdelta-diff: warning: " + warning + "\n")) << text.err;
    EXPECT_FALSE(Holds(text.out, "could not be read")) << "the text holds the drawing only";
}

}  // namespace
