// Reading a DWG file through a converter: what the converter is given, what comes back, and every
// way a conversion goes wrong giving one clear line, an empty drawing, nothing left in the
// temporary folder, and no wait past the time limit.
#include "DwgConverterFixtures.h"

#include "dxf/DwgConversion.h"
#include "dxf/DxfModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <set>
#include <sys/wait.h>
#include <fstream>

using namespace fixtures;

namespace {

// Reads DWG files through fake converters and through LibreDWG, and checks the status, the reason,
// the loaded drawing and what stays on disk. Typically a test puts a converter in place with a
// ConverterScope, calls Read and then looks into a private temporary folder, where a conversion
// makes its working folder. Some fake converters report a process id through the file PidFile
// names, which lets a test check that the process does not outlive the read or the host. The last
// tests compare converted groups with a drawing's own DXF and pick the reason line out of
// converter output.
const std::string kDwgBytes = std::string("AC1032\0\0\0\0\0\x01", 12) + std::string(500, '\x5a');

// TMPDIR points into the scratch folder for the length of a test, so a leftover of a conversion
// shows up in tmp. Converters are set in the tests themselves, because one test may need several
// in turn.
class DwgConversion : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(dir.File("tmp"));
        // Copied into a string before setenv, which may overwrite what getenv pointed to. An unset
        // variable and an empty one are both kept as empty, and TearDown then unsets it.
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
        // Old content in the drawing, so a test can see that a failed read empties it and does not
        // merely leave it alone.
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
        // Besides giving the message this guards the kill below: with 0 it would signal the test's
        // whole process group.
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
    // The status is IsDwg in each case, even where the converter crashed or wrote rubbish: the
    // input was recognised as a DWG and the fault lies with the conversion. The last three are
    // faults of the template itself: no {output}, an open quote, only blanks.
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
        // Read filled pool beforehand, so its being empty shows that the failure cleared the
        // drawing.
        EXPECT_TRUE(drawing.tags.empty() && drawing.objects.empty() && drawing.pool.empty() && drawing.dwgRelease.empty());
        EXPECT_TRUE(Entries(dir.File("tmp")).empty()) << Entries(dir.File("tmp")).front();
    }
    // Only the hang case passes the pid file to its converter, so the id read here is from that
    // run even though others came after it.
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
    // Without the C++ escapes the arguments begin 'two words' "it's \"quoted\"", which has to
    // arrive as two arguments: two words, and it's "quoted". The apostrophe inside double quotes
    // opens no quote of its own.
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
    // The limit of 60 s is twice the 30 s allowed below, so a read that waited for the left child
    // until the limit would fail the test.
    ConverterScope converter(Converter(FakeConverter("straggler", "'" + PidFile() + "' {input} {output}"), 60));
    const auto start = std::chrono::steady_clock::now();
    const dxf::ReadResult result = Read(dir.File("drawing.dwg"));
    EXPECT_EQ(result.status, dxf::ReadStatus::Ok) << result.message;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "waited for the child that holds the pipe";
    ExpectChildGone();
    EXPECT_TRUE(Entries(dir.File("tmp")).empty());
}

// The conversion folders in the temporary folder.
std::vector<std::string> ConversionFolders(const std::string& tmp)
{
    std::vector<std::string> folders;
    for (const std::string& name : Entries(tmp))
        if (name.rfind("dwgdelta-dwg-", 0) == 0) folders.push_back(name);
    return folders;
}

TEST_F(DwgConversion, TheConverterEndsWithItsHostAndALaterStartRemovesTheFolderLeft)
{
    // 600 s is far longer than the test should run, so the converter's end can be put down to the
    // death of its host and not to the limit.
    ConverterScope holding(Converter(FakeConverter("hold", "'" + PidFile() + "' {input} {output}"), 600));
    // A host of its own, which reads a drawing and is killed outright while the converter runs.
    const pid_t host = fork();
    // The child inherits the converter setting and TMPDIR from the fork. It leaves through _exit:
    // returning would carry on with the rest of the test in a second process, and exit would run
    // the test program's exit handlers twice.
    if (host == 0) {
        dxf::Drawing drawing;
        dxf::ReadDrawingFile(dir.File("drawing.dwg"), drawing);
        _exit(0);
    }
    ASSERT_GT(host, 0);
    // Polls every 10 ms for about 10 s at most and stops as soon as the converter has written its
    // id; by then its working folder exists.
    for (int i = 0; i < 1000 && ChildPid() <= 0; ++i) usleep(10000);
    const pid_t converter = ChildPid();
    ASSERT_GT(converter, 0) << "the converter did not start";
    const std::vector<std::string> left = ConversionFolders(dir.File("tmp"));
    ASSERT_EQ(left.size(), 1u);

    // Another conversion while that host lives leaves its folder alone.
    {
        ConverterScope ok(Converter(FakeConverter("ok")));
        EXPECT_EQ(Read(dir.File("drawing.dwg")).status, dxf::ReadStatus::Ok);
        EXPECT_EQ(ConversionFolders(dir.File("tmp")), left);
    }
    // SIGKILL cannot be caught, so no cleanup of the host's can run.
    kill(host, SIGKILL);
    int status = 0;
    // Reaps the host. Until then it would stay a zombie whose id still exists, and a look-up by id
    // could take it for alive.
    waitpid(host, &status, 0);
    // About 5 s at most. The converter was started by the host and is no child of this process, so
    // waitpid cannot wait for it.
    for (int i = 0; i < 500 && !ProcessEnded(converter); ++i) usleep(10000);
    EXPECT_TRUE(ProcessEnded(converter)) << "the converter outlived its host";
    if (!ProcessEnded(converter)) kill(converter, SIGKILL);
    EXPECT_EQ(ConversionFolders(dir.File("tmp")), left) << "a host killed outright cleans up nothing";
    EXPECT_EQ(ReadBytes(dir.File("tmp/" + left.front() + "/drawing.dwg")), kDwgBytes);

    ConverterScope ok(Converter(FakeConverter("ok")));
    EXPECT_EQ(Read(dir.File("drawing.dwg")).status, dxf::ReadStatus::Ok);
    EXPECT_TRUE(ConversionFolders(dir.File("tmp")).empty()) << "the next conversion removed the folder of the killed host";
}

TEST_F(DwgConversion, OnlyTheUsersOwnFoldersOfEndedHostsAreRemoved)
{
    const std::string tmp = dir.File("tmp");
    // A process that ended and was reaped gives an id that belonged to a real process and, unless
    // reused meanwhile, now names none.
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    int status = 0;
    waitpid(ended, &status, 0);
    // A null hostMark makes no host file, while a pointer to an empty string makes an empty one;
    // these are two different moments in the start of another host.
    auto folder = [&](const std::string& name, const std::string* hostMark) {
        std::filesystem::create_directory(tmp + "/" + name);
        WriteBytes(tmp + "/" + name + "/drawing.dwg", kDwgBytes);
        if (hostMark) WriteBytes(tmp + "/" + name + "/host", *hostMark);
    };
    const std::string endedHost = std::to_string(ended) + " 1\n";
    // The id is alive, but the recorded start of 1 is not this process's, so the folder counts as
    // left by an earlier holder of the id.
    const std::string reusedId = std::to_string(getpid()) + " 1\n";  // this process, though not started then
    const std::string garbage = "no host\n";
    folder("dwgdelta-dwg-ended1", &endedHost);
    folder("dwgdelta-dwg-reuse1", &reusedId);
    folder("dwgdelta-dwg-junk01", &garbage);
    folder("dwgdelta-dwg-fresh1", nullptr);  // being made right now
    // halfAMark is the id of an ended process without the start and the line end. The folder must
    // stay all the same, since a mark without its line end may still be being written.
    const std::string noMarkYet, halfAMark = std::to_string(ended);
    folder("dwgdelta-dwg-fresh2", &noMarkYet);  // its host file made, the line not yet written
    folder("dwgdelta-dwg-fresh3", &halfAMark);  // the line written in part
    folder("dwgdelta-dwg-stale1", nullptr);  // left by a host that wrote no mark, long ago
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
    // Set after the folder is filled, because writing a file into it would renew its time. The age
    // is all that sets stale1 apart from fresh1.
    std::filesystem::last_write_time(tmp + "/dwgdelta-dwg-stale1", old);
    folder("dwgdelta-dwg-ended", &endedHost);       // not a name of ours
    folder("elsewhere", &endedHost);
    std::filesystem::create_directory_symlink(tmp + "/elsewhere", tmp + "/dwgdelta-dwg-link01");  // a link is not followed

    ConverterScope ok(Converter(FakeConverter("ok")));
    ASSERT_EQ(Read(dir.File("drawing.dwg")).status, dxf::ReadStatus::Ok);
    // Gone are ended1, reuse1, junk01 and stale1, and with them the folder of this read. ended1
    // goes by the id, reuse1 by the start, junk01 by a complete but unreadable mark, stale1 by its
    // age.
    EXPECT_EQ(Entries(tmp), (std::vector<std::string>{"dwgdelta-dwg-ended", "dwgdelta-dwg-fresh1", "dwgdelta-dwg-fresh2", "dwgdelta-dwg-fresh3",
                                              "dwgdelta-dwg-link01", "elsewhere"}));
    EXPECT_EQ(ReadBytes(tmp + "/elsewhere/drawing.dwg"), kDwgBytes);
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
        // PATH goes back before the checks, so the next case and the tests after this one find
        // their programs.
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
    // Damaged is for a file that is cut off or whose content LibreDWG cannot get through; IsDwg is
    // for a release it does not read, which is no fault of the file. substr(6) drops the six byte
    // mark, so a new one can stand before the same content.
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
        // The first 256 bytes stay, and with them the release mark; from there to the middle each
        // byte becomes the low eight bits of i * 7. At 256 that is 0, at 257 it is 7.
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

// The groups of the given codes of the object with that handle, in their order, as text.
std::vector<std::pair<int, std::string>> GroupsOf(const dxf::Drawing& drawing, const std::string& handle, const std::set<int>& codes)
{
    for (uint32_t index : drawing.order) {
        const auto tags = drawing.TagsOf(index);
        // Only an object whose second group is code 5 can match, and the handle is compared as
        // text, so 43B must be asked for in the same letter case the file uses.
        if (tags.size() < 2 || tags[1].code != 5 || dxf::TextValue(drawing, tags[1]) != handle) continue;
        std::vector<std::pair<int, std::string>> groups;
        for (const dxf::Tag& tag : tags.subspan(1)) {
            if (!codes.count(tag.code)) continue;
            std::string text = dxf::TextValue(drawing, tag);
            // Blanks before a number may differ from one writer to the other. A text of blanks
            // only becomes empty, since npos erases all of it.
            text.erase(0, text.find_first_not_of(' '));
            groups.emplace_back(tag.code, text);
        }
        return groups;
    }
    // No object with that handle. Two such results would compare equal, so the caller first
    // asserts that the expected one is not empty.
    return {};
}

// Texts of numbers as equal where they are the same number but in their last digit.
bool SameGroups(const std::vector<std::pair<int, std::string>>& a, const std::vector<std::pair<int, std::string>>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].first != b[i].first) return false;
        if (a[i].second == b[i].second) continue;
        char* endA = nullptr;
        char* endB = nullptr;
        const double x = std::strtod(a[i].second.c_str(), &endA), y = std::strtod(b[i].second.c_str(), &endB);
        // A character left after the number means the value is text, and unequal texts are a
        // difference. The tolerance grows with the number: 5e-8 at 50, but 1e-9 for anything up to
        // 1.
        if (*endA || *endB || std::abs(x - y) > 1e-9 * std::max(1.0, std::abs(x))) return false;
    }
    return true;
}

std::string Shown(const std::vector<std::pair<int, std::string>>& groups)
{
    std::string text;
    for (const auto& [code, value] : groups) text += std::to_string(code) + "=" + value + " ";
    return text;
}

// What LibreDWG reads right but writes wrong comes out as the drawing's own DXF copy (same handles,
// written by the program that made the drawing) holds it.
TEST_F(DwgConversion, WhatLibreDwgWritesWrongIsMendedAsTheDrawingsOwnDxfHoldsIt)
{
    REQUIRE_DWG_CONVERTER();
    // codes names the groups to compare; the rest of the object may differ between the two files.
    // 10, 20 and 30 are the x, y and z of one point, 16, 26 and 36 those of another.
    struct Case {
        const char* what;
        const char* dwg;
        const char* dxf;
        const char* handle;
        std::set<int> codes;
    } cases[] = {
        {"the two points of a 2-line angular dimension", "ACadSharp/sample_AC1032.dwg", "ACadSharp/sample_AC1032_ascii.dxf", "516", {10, 20, 30, 16, 26, 36}},
        {"the two points of a 2-line angular dimension, R2000", "libredwg/example_2000.dwg", "libredwg/example_2000.dxf", "43B", {10, 20, 30, 16, 26, 36}},
        {"an ordinate dimension of the X axis", "ACadSharp/sample_AC1032.dwg", "ACadSharp/sample_AC1032_ascii.dxf", "526", {70}},
        {"an ordinate dimension of the X axis, R2000", "libredwg/example_2000.dwg", "libredwg/example_2000.dxf", "430", {70}},
        {"and of the Y axis, as it was", "ACadSharp/sample_AC1032.dwg", "ACadSharp/sample_AC1032_ascii.dxf", "525", {70}},
        {"a wipeout's polygon closes", "ACadSharp/sample_AC1032.dwg", "ACadSharp/sample_AC1032_ascii.dxf", "44D", {71, 91, 14, 24}},
        {"an image's polygon closes", "libredwg/example_2000.dwg", "libredwg/example_2000.dxf", "258", {71, 91, 14, 24}},
        {"an image's rectangle has its count", "ACadSharp/sample_AC1032.dwg", "ACadSharp/sample_AC1032_ascii.dxf", "8C6", {71, 91, 14, 24}},
        {"a layer named in extended data", "ACadSharp/sample_AC1032.dwg", "ACadSharp/sample_AC1032_ascii.dxf", "91B", {1001, 1002, 1003}},
        {"a table of 2018 keeps its handle and layer", "ACadSharp/sample_AC1032.dwg", "ACadSharp/sample_AC1032_ascii.dxf", "528", {0, 5, 8, 67}},
        {"and so does the other", "ACadSharp/sample_AC1032.dwg", "ACadSharp/sample_AC1032_ascii.dxf", "A35", {0, 5, 8, 67}},
        {"a hatch pattern keeps its style after the comma", "ACadSharp/sample_AC1018.dwg", "ACadSharp/sample_AC1018_ascii.dxf", "371", {2, 75}},
        {"and in 2018", "ACadSharp/sample_AC1032.dwg", "ACadSharp/sample_AC1032_ascii.dxf", "376", {2, 75}},
        {"a pattern without one, as it was", "ACadSharp/sample_AC1018.dwg", "ACadSharp/sample_AC1018_ascii.dxf", "35A", {2, 75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dwg = SharedDrawings() + "/" + c.dwg, twin = SharedDrawings() + "/" + c.dxf;
        if (!std::filesystem::exists(dwg) || !std::filesystem::exists(twin)) GTEST_SKIP() << "no shared drawings";
        dxf::Drawing converted, own;
        ASSERT_EQ(dxf::ReadDrawingFile(dwg, converted).status, dxf::ReadStatus::Ok);
        ASSERT_EQ(dxf::ReadDrawingFile(twin, own).status, dxf::ReadStatus::Ok);
        const auto expected = GroupsOf(own, c.handle, c.codes), got = GroupsOf(converted, c.handle, c.codes);
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(SameGroups(got, expected)) << "converted: " << Shown(got) << "\nits own DXF: " << Shown(expected);
    }
}

TEST(ConverterOutput, TheReasonIsItsLastLineThatSaysSomething)
{
    // A carriage return ends a line like a line feed, so of a progress display the last state
    // remains. Control characters become blanks, hence three between padded and reason. The cut is
    // at 300 bytes: 299 x and a two byte character make 301, and as the character would be split,
    // it is left out whole.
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
