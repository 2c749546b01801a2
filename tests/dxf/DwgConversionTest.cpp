// Reading a DWG file through a converter: what the converter is given, what comes back, and every
// way a conversion goes wrong giving one clear line, an empty drawing, nothing left in the
// temporary folder, and no wait past the time limit.
#include "DwgConverterFixtures.h"

#include "dxf/DwgConversion.h"
#include "dxf/DxfModel.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

using namespace fixtures;

namespace {

const std::string kDwgBytes = std::string("AC1032\0\0\0\0\0\x01", 12) + std::string(500, '\x5a');

class DwgConversion : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(dir.File("tmp"));
        previousTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
        setenv("TMPDIR", dir.File("tmp").c_str(), 1);
        WriteBytes(dir.File("drawing.dwg"), kDwgBytes);
    }
    void TearDown() override
    {
        if (previousTmp.empty()) unsetenv("TMPDIR");
        else setenv("TMPDIR", previousTmp.c_str(), 1);
    }
    dxf::ReadResult Read(const std::string& path)
    {
        drawing.pool = "left from before";
        return dxf::ReadDrawingFile(path, drawing);
    }
    std::string PidFile() const { return dir.File("child.pid"); }
    pid_t ChildPid() const
    {
        std::ifstream in(PidFile());
        pid_t pid = 0;
        in >> pid;
        return pid;
    }
    // The child a misbehaving converter started is gone soon after the read returned.
    void ExpectChildGone()
    {
        const pid_t pid = ChildPid();
        ASSERT_GT(pid, 0) << "the fake converter wrote no pid";
        EXPECT_TRUE(ProcessEndsSoon(pid)) << "process " << pid << " outlived the conversion";
        if (!ProcessEnded(pid)) kill(pid, SIGKILL);
    }

    ScratchDir dir;
    std::string previousTmp;
    dxf::Drawing drawing;
};

struct FailureCase {
    const char* what;
    std::string commandTemplate;
    double timeLimit;
    dxf::ReadStatus status;
    std::vector<std::string> words;  // the reason holds each
};

TEST_F(DwgConversion, EveryWayAConverterFailsGivesAClearReasonAndLeavesNothingBehind)
{
    using dxf::ReadStatus;
    const FailureCase cases[] = {
        {"exits with a failure", FakeConverter("fail"), 0, ReadStatus::IsDwg,
         {"\"/bin/sh\" failed (exit status 4)", "fake converter: the drawing's header is bad"}},
        {"crashes", FakeConverter("crash"), 0, ReadStatus::IsDwg, {"crashed", "signal 11"}},
        {"writes nothing", FakeConverter("silent"), 0, ReadStatus::IsDwg, {"wrote no DXF file"}},
        {"writes no DXF", FakeConverter("garbage"), 0, ReadStatus::IsDwg, {"output is no readable DXF"}},
        {"writes the DWG back", FakeConverter("dwg"), 0, ReadStatus::IsDwg, {"wrote a DWG file again"}},
        {"runs past its time limit", FakeConverter("hang", "'" + PidFile() + "' {input} {output}"), 1, ReadStatus::IsDwg,
         {"ran longer than its time limit of 1 s", "stopped"}},
        {"writes without end", FakeConverter("flood"), 1, ReadStatus::IsDwg, {"time limit of 1 s"}},
        {"is not there", "no-such-dwg-converter {input} {output}", 0, ReadStatus::IsDwg, {"\"no-such-dwg-converter\" was not found"}},
        {"is named by a path that is no program", dir.File("drawing.dwg") + " {input} {output}", 0, ReadStatus::IsDwg, {"was not found"}},
        {"has no place for the output", "/bin/cp {input} /dev/null", 0, ReadStatus::IsDwg, {"must name both {input} and {output}"}},
        {"has an open quote", "/bin/sh 'fake {input} {output}", 0, ReadStatus::IsDwg, {"cannot be read"}},
        {"is empty but for blanks", "   ", 0, ReadStatus::IsDwg, {"cannot be read"}},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        ConverterScope converter(Converter(c.commandTemplate, c.timeLimit));
        const dxf::ReadResult result = Read(dir.File("drawing.dwg"));
        EXPECT_EQ(result.status, c.status) << result.message;
        for (const std::string& word : c.words) EXPECT_NE(result.message.find(word), std::string::npos) << result.message;
        EXPECT_EQ(result.message.find('\n'), std::string::npos) << "one line: " << result.message;
        EXPECT_TRUE(drawing.tags.empty() && drawing.objects.empty() && drawing.pool.empty() && drawing.dwgRelease.empty());
        EXPECT_TRUE(Entries(dir.File("tmp")).empty()) << Entries(dir.File("tmp")).front();
    }
    ExpectChildGone();  // the hanging converter's child was killed with it
}

TEST_F(DwgConversion, TheConverterWorksOnAPrivateCopyAndItsDxfIsLoaded)
{
    ConverterScope converter(Converter(FakeConverter("private")));
    const dxf::ReadResult result = Read(dir.File("drawing.dwg"));
    ASSERT_EQ(result.status, dxf::ReadStatus::Ok) << result.message;
    EXPECT_EQ(drawing.dwgRelease, "AC1032") << "the DWG's release is remembered";
    EXPECT_EQ(drawing.version, 1015) << "the drawing is the converted DXF, of its own release";
    EXPECT_NE(std::string(dxf::WriteDrawingBytes(drawing)).find("LINE"), std::string::npos);
    EXPECT_TRUE(Entries(dir.File("tmp")).empty()) << "the folder goes with what the converter left in it";
    EXPECT_EQ(ReadBytes(dir.File("drawing.dwg")), kDwgBytes) << "the user's file is not touched";
}

TEST_F(DwgConversion, TemplateWordsArriveWholeAndThePlaceholdersAreFilledInsideWords)
{
    struct Case {
        const char* what;
        std::string arguments;
    } cases[] = {
        {"quotes group words", "'two words' \"it's \\\"quoted\\\"\" {input} {output}"},
        {"placeholders inside quotes", "'two words' \"it's \\\"quoted\\\"\" '{input}' \"{output}\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConverterScope converter(Converter(FakeConverter("words", c.arguments)));
        const dxf::ReadResult result = Read(dir.File("drawing.dwg"));
        EXPECT_EQ(result.status, dxf::ReadStatus::Ok) << result.message;
    }
    // A path of the user's with blanks, quotes and a leading dash reaches the converter only as our copy.
    const std::string odd = dir.File("-rf 'plan' \"1\".dwg");
    WriteBytes(odd, kDwgBytes);
    ConverterScope converter(Converter(FakeConverter("private")));
    EXPECT_EQ(Read(odd).status, dxf::ReadStatus::Ok);
}

TEST_F(DwgConversion, AConverterThatLeavesAChildBehindDoesNotHoldTheReadUp)
{
    ConverterScope converter(Converter(FakeConverter("straggler", "'" + PidFile() + "' {input} {output}"), 60));
    const auto start = std::chrono::steady_clock::now();
    const dxf::ReadResult result = Read(dir.File("drawing.dwg"));
    EXPECT_EQ(result.status, dxf::ReadStatus::Ok) << result.message;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "waited for the child that holds the pipe";
    ExpectChildGone();
    EXPECT_TRUE(Entries(dir.File("tmp")).empty());
}

TEST_F(DwgConversion, TheEnvironmentNamesTheConverterAndItsTimeLimitWhenTheHostDoesNot)
{
    ConverterScope none;
    setenv("DWGDELTA_DWG_CONVERTER", FakeConverter("fail").c_str(), 1);
    EXPECT_NE(Read(dir.File("drawing.dwg")).message.find("exit status 4"), std::string::npos);

    setenv("DWGDELTA_DWG_CONVERTER", FakeConverter("hang", "'" + PidFile() + "' {input} {output}").c_str(), 1);
    setenv("DWGDELTA_DWG_TIMEOUT", "0.5", 1);
    EXPECT_NE(Read(dir.File("drawing.dwg")).message.find("time limit of 0.5 s"), std::string::npos);
    ExpectChildGone();

    // The host's own setting wins over the environment.
    ConverterScope host(Converter(FakeConverter("ok")));
    setenv("DWGDELTA_DWG_CONVERTER", FakeConverter("fail").c_str(), 1);
    EXPECT_EQ(Read(dir.File("drawing.dwg")).status, dxf::ReadStatus::Ok);
}

TEST_F(DwgConversion, WithoutNodeOrThePackageTheReasonSaysHowToInstallThem)
{
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    std::filesystem::create_directory(dir.File("empty"));
    struct Case {
        const char* what;
        std::string pathVariable;
        std::string converterFolder;
        std::vector<std::string> words;
    } cases[] = {
        {"no node on the PATH", dir.File("empty"), "", {"Node.js", "not installed", "bash ", "scripts/setup.sh"}},
        {"no npm package", path, dir.File("empty"), {"@mlightcad/libredwg-web", "not installed in " + dir.File("empty"), "scripts/setup.sh"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        arx::DwgConverterSettings settings;
        settings.converterFolder = c.converterFolder;
        ConverterScope converter(settings);
        setenv("PATH", c.pathVariable.c_str(), 1);
        const dxf::ReadResult result = Read(dir.File("drawing.dwg"));
        setenv("PATH", path.c_str(), 1);
        EXPECT_EQ(result.status, dxf::ReadStatus::IsDwg);
        for (const std::string& word : c.words) EXPECT_NE(result.message.find(word), std::string::npos) << result.message;
        EXPECT_TRUE(Entries(dir.File("tmp")).empty());
    }
}

// LibreDWG itself on drawings it cannot read.
TEST_F(DwgConversion, LibreDwgOnDamagedTruncatedAndUnknownDrawings)
{
    REQUIRE_DWG_CONVERTER();
    ConverterScope converter;
    struct Case {
        std::string what, bytes;
        dxf::ReadStatus status;
        std::vector<std::string> words;
    };
    std::vector<Case> cases = {
        {"made-up bytes after a 2018 mark", kDwgBytes, dxf::ReadStatus::Damaged, {"LibreDWG could not read the DWG file (AC1032)", "damaged"}},
        {"the mark alone", "AC10", dxf::ReadStatus::Damaged, {"truncated", "4 bytes"}},
        {"a release LibreDWG does not know", "AC1040" + kDwgBytes.substr(6), dxf::ReadStatus::IsDwg, {"release AC1040", "does not read"}},
        {"a mark with control characters", std::string("AC10\x01\x02", 6) + kDwgBytes.substr(6), dxf::ReadStatus::IsDwg, {"does not read"}},
    };
    const std::string real = SharedDrawings() + "/libredwg/example_2018.dwg";
    if (std::filesystem::exists(real)) {
        const std::string whole = ReadBytes(real);
        std::string damaged = whole;
        for (size_t i = 0x100; i < damaged.size() / 2; ++i) damaged[i] = static_cast<char>(i * 7);
        cases.push_back({"a real drawing cut short", whole.substr(0, whole.size() / 8), dxf::ReadStatus::Damaged, {"LibreDWG could not read"}});
        cases.push_back({"a real drawing with half of it overwritten", damaged, dxf::ReadStatus::Damaged, {"LibreDWG could not read"}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(dir.File("bad.dwg"), c.bytes);
        const dxf::ReadResult result = Read(dir.File("bad.dwg"));
        EXPECT_EQ(result.status, c.status) << result.message;
        for (const std::string& word : c.words) EXPECT_NE(result.message.find(word), std::string::npos) << result.message;
        EXPECT_TRUE(drawing.tags.empty());
        EXPECT_TRUE(Entries(dir.File("tmp")).empty());
    }
}

TEST(ConverterOutput, TheReasonIsItsLastLineThatSaysSomething)
{
    struct Case {
        std::string output, line;
    } cases[] = {
        {"", ""},
        {"one\n", "one"},
        {"first\nthe reason\n\n  \r\n", "the reason"},
        {"progress 10%\rprogress 100%\r", "progress 100%"},
        {"  padded \t reason \n", "padded   reason"},
        {"bell\a and escape\x1b[1m", "bell  and escape [1m"},
        {std::string(400, 'x'), std::string(300, 'x') + "..."},
        {std::string(299, 'x') + "\xC3\xA9" + "tail", std::string(299, 'x') + "..."},  // no half character
    };
    for (const Case& c : cases) EXPECT_EQ(dxf::LastOutputLine(c.output), c.line) << c.output;
}

}  // namespace
