// The compare job on real DWG files, which the host converts with LibreDWG: the plug-in reads them
// as any drawing; a DWG that cannot be read says why on the line after the job's own message.
#include "DwgConverterFixtures.h"
#include "RecordingCommandLine.h"
#include "PlugInState.h"

#include "jobs/CompareJob.h"
#include "settings/SettingsStore.h"

#include <acdocman.h>
#include <hostapp.h>

#include <gtest/gtest.h>

#include <sstream>

using namespace fixtures;

namespace {

// The second line of the job's own message. The tests look for it together with its newline, since
// the reason must start directly after it.
const std::string kOpenFailedAdvice = "Please ensure it can be read and compatible with current AutoCAD version.";

class DwgCompareJob : public ::testing::Test {
protected:
    void SetUp() override
    {
        arx::SetCommandLine(&commandLine);
        SetSettingsFilePath(T(dir.File("settings.ini")).c_str());
        std::filesystem::create_directory(dir.File("results"));
        WriteSetting(ACRX_T("TempPath"), T(dir.File("results")).c_str());
    }
    void TearDown() override
    {
        acDocManager->closeAll();
        arx::SetCommandLine(nullptr);
    }
    std::string ResultFolder(const std::string& drawing1) const
    {
        return U(ResultFolderFor(T(drawing1).c_str(), T(dir.File("results/"))));
    }
    // The result file from its entries on: what the comparison found, without the paths.
    std::string Entries(const std::string& drawing1) const
    {
        const std::string all = ReadBytes(ResultFolder(drawing1) + "cmp.txt");
        const size_t fileSection = all.find("[FILE]");
        const size_t next = all.find("\n[", fileSection == std::string::npos ? 0 : fileSection + 1);
        return next == std::string::npos ? std::string() : all.substr(next + 1);
    }
    // The temporary folder holds no conversion folder once a job is done.
    void ExpectNoConversionLeft()
    {
        for (const std::string& name : fixtures::Entries(dir.File("tmp"))) EXPECT_EQ(name.rfind("dwgdelta-dwg-", 0), std::string::npos) << name;
    }

    ScratchDir dir;
    TemporaryFolderScope temporaryFolder{dir};
    PlugInStateScope plugInState;
    RecordingCommandLine commandLine;
    ConverterScope converter;  // LibreDWG, whatever the environment names
};

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// The lines the host says of losses given as "TYPE READ CARRIED, ...".
std::vector<std::string> LossLines(const std::string& losses, const std::string& file)
{
    std::vector<std::string> lines;
    std::istringstream in(losses);
    std::string type;
    unsigned read = 0, carried = 0;
    while (in >> type >> read >> carried) {
        const unsigned lost = read - carried;
        lines.push_back(std::to_string(lost) + " " + type + (lost == 1 ? " entity of " : " entities of ") + file +
                        (lost == 1 ? " could not be read and is not compared" : " could not be read and are not compared"));
        in.ignore(1, ',');
    }
    return lines;
}

// The LOSS section a comparison of the drawing with itself leaves: each loss of Drawing 1, then
// each of Drawing 2; none at all when nothing was lost.
std::string LossSection(const std::string& losses)
{
    std::string entries;
    int index = 0;
    for (const char* drawing : {"OLD", "NEW"}) {
        std::istringstream in(losses);
        std::string type;
        unsigned read = 0, carried = 0;
        while (in >> type >> read >> carried) {
            entries += std::to_string(index++) + "=" + drawing + "_" + std::to_string(read - carried) + "_" + type + "\n";
            in.ignore(1, ',');
        }
    }
    return entries.empty() ? entries : "[LOSS]\n" + entries;
}

class SharedDwg : public DwgCompareJob, public ::testing::WithParamInterface<std::string> {};

TEST_P(SharedDwg, ComparedWithItselfGivesNoEntriesAndItsResultDrawingsLoadAgain)
{
    if (GetParam().empty()) GTEST_SKIP() << "no shared drawings";
    REQUIRE_DWG_CONVERTER();
    const std::string file = GetParam();
    const SharedDwgOutcome known = KnownOutcomeOf(SharedName(file));
    if (!known.refusal.empty()) {
        // Refused with its reason on the line after the job's own message, and nothing compared.
        EXPECT_FALSE(RunCompareJob(T(file).c_str(), T(file).c_str(), false));
        const std::string failed = "Open file " + file + " failed.\n" + kOpenFailedAdvice + "\n";
        const size_t at = commandLine.printed.find(failed);
        ASSERT_NE(at, std::string::npos) << commandLine.printed;
        const std::string reason = commandLine.printed.substr(at + failed.size());
        EXPECT_NE(reason.substr(0, reason.find('\n')).find(known.refusal), std::string::npos) << reason;
        EXPECT_FALSE(std::filesystem::exists(ResultFolder(file)));
        ExpectNoConversionLeft();
        return;
    }
    ASSERT_TRUE(RunCompareJob(T(file).c_str(), T(file).c_str(), false)) << commandLine.printed;
    EXPECT_EQ(Entries(file), "[COUNT]\nDIFF=0\nDELETE=0\nADD=0\n" + LossSection(known.losses));
    ExpectNoConversionLeft();
    // What LibreDWG could not carry is said, a line per type, each time the drawing is read: it is
    // drawing 1 and drawing 2 here.
    std::vector<std::string> said = LossLines(known.losses, file);
    for (const std::string& line : said) EXPECT_EQ(Occurrences(commandLine.printed, line + "\n"), 2u) << commandLine.printed;
    EXPECT_EQ(Occurrences(commandLine.printed, " could not be read and "), 2 * said.size()) << commandLine.printed;

    auto input = LoadDrawing(file);
    const std::string folder = ResultFolder(file);
    auto result1 = LoadDrawing(folder + "compare1.dwg");
    auto result2 = LoadDrawing(folder + "compare2.dwg");
    ASSERT_TRUE(input && result1 && result2);
    const std::string release = ReadBytes(file).substr(0, 6);
    EXPECT_EQ(arx::DwgReleaseOf(input.get()), release);
    for (AcDbDatabase* result : {result1.get(), result2.get()}) {
        EXPECT_EQ(arx::DwgReleaseOf(result), "") << "a result drawing is DXF";
        EXPECT_EQ(result->dxfRelease(), input->dxfRelease()) << "of the converted file's release";
        EXPECT_EQ(ModelSpaceHandles(*result), ModelSpaceHandles(*input));
    }
    EXPECT_EQ("AC" + std::to_string(input->dxfRelease()), release);
    EXPECT_FALSE(ModelSpaceHandles(*input).empty());
    std::vector<std::string> kept;
    for (const arx::DwgEntityLoss& loss : arx::DwgLossesOf(input.get())) {
        EXPECT_EQ(loss.drawing, file);
        kept.push_back(loss.line);
    }
    EXPECT_EQ(kept, said);
}

// With no files ValuesIn would produce no tests at all; a single empty name keeps one test in the
// run that reports itself as skipped.
std::vector<std::string> DwgFilesOrPlaceholder()
{
    std::vector<std::string> files = SharedDwgFiles();
    if (files.empty()) files.push_back("");
    return files;
}

std::string CaseName(const testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param.empty() ? "absent" : SharedName(info.param);
    // Test names may hold only letters, digits and underscores, so "a/b.dwg" becomes "a_b_dwg".
    // The cast is needed because isalnum is undefined for negative char values, which bytes
    // outside ASCII can be.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Shared, SharedDwg, testing::ValuesIn(DwgFilesOrPlaceholder()), CaseName);

TEST_F(DwgCompareJob, TwoReleasesOfOneDrawingCompareAsTheirConvertedDxfFilesDo)
{
    const std::string old = SharedDrawings() + "/ACadSharp/sample_AC1018.dwg";
    const std::string revised = SharedDrawings() + "/ACadSharp/sample_AC1032.dwg";
    if (!std::filesystem::exists(old) || !std::filesystem::exists(revised)) GTEST_SKIP() << "no shared drawings";
    REQUIRE_DWG_CONVERTER();
    const std::string oldDxf = dir.File("sample_AC1018.dxf"), revisedDxf = dir.File("sample_AC1032.dxf");
    ASSERT_TRUE(ConvertWithLibreDwg(old, oldDxf));
    ASSERT_TRUE(ConvertWithLibreDwg(revised, revisedDxf));

    ASSERT_TRUE(RunCompareJob(T(old).c_str(), T(revised).c_str(), false)) << commandLine.printed;
    ASSERT_TRUE(RunCompareJob(T(oldDxf).c_str(), T(revisedDxf).c_str(), false)) << commandLine.printed;
    const std::string withLosses = Entries(old);
    // What the converter could not carry goes with the result, after everything else; the DXF
    // files lack those entities alike and say nothing.
    const size_t losses = withLosses.find("[LOSS]\n");
    ASSERT_NE(losses, std::string::npos) << withLosses;
    EXPECT_EQ(withLosses.substr(losses), "[LOSS]\n0=OLD_22_UNKNOWN\n1=NEW_2_ACAD_TABLE\n");
    const std::string fromDwg = withLosses.substr(0, losses);
    EXPECT_EQ(fromDwg, Entries(oldDxf));
    // What differs is data: one release holds what the other cannot (materials, multiline text
    // columns, solids' modeler data, a multiline attribute), and what the converter did not carry.
    // The groups only the later release writes at their defaults (a dimension's version, text and
    // arrow flags; an mtext's defined height) are in both lists: 19 modified and 4 added.
    EXPECT_NE(fromDwg.find("[COUNT]\nDIFF=19\nDELETE=0\nADD=4\n"), std::string::npos) << fromDwg;
    ExpectNoConversionLeft();
}

TEST_F(DwgCompareJob, ADwgThatCannotBeReadGivesTheReasonOnTheLineAfterTheJobsMessage)
{
    // The explicit length keeps the zero bytes, at which a plain C string would end: 6 characters,
    // 5 zeros and a 1 make 12. With the 400 filler bytes the file is 412 bytes long, with a
    // release tag but no readable content.
    WriteBytes(dir.File("bad.dwg"), std::string("AC1032\0\0\0\0\0\x01", 12) + std::string(400, '\x2e'));
    const std::string plan = std::string(DWGDELTA_SOURCE_DIR) + "/samples/plan-rev1.dxf";
    const std::string pidFile = dir.File("child.pid");
    // Every row runs the same two drawings with another converter; words are the pieces that the
    // reason must contain. The hanging converter gets a limit of 1 second, which its message
    // repeats.
    struct Case {
        const char* what;
        arx::DwgConverterSettings converter;
        bool needsLibreDwg;
        std::vector<std::string> words;
    } cases[] = {
        {"a converter that fails", Converter(FakeConverter("fail")), false, {"failed (exit status 4)", "header is bad"}},
        {"a converter that crashes", Converter(FakeConverter("crash")), false, {"crashed"}},
        {"a converter that writes nothing", Converter(FakeConverter("silent")), false, {"wrote no DXF file"}},
        {"a converter that runs too long", Converter(FakeConverter("hang", "'" + pidFile + "' {input} {output}"), 1), false, {"time limit of 1 s"}},
        {"a damaged drawing", {}, true, {"LibreDWG could not read the DWG file"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Leaves out just the row that needs the real converter; the fake ones still run on a
        // machine without it.
        if (c.needsLibreDwg && !DwgConverterMissing().empty()) continue;
        // Lives for one round of the loop, so each row runs with its own converter.
        ConverterScope scope(c.converter);
        commandLine.printed.clear();
        // Drawing 2 is read first: its message comes alone, the reason after it.
        EXPECT_FALSE(RunCompareJob(T(plan).c_str(), T(dir.File("bad.dwg")).c_str(), true));
        const std::string expected = "\nOpen file " + dir.File("bad.dwg") + " failed.\n" + kOpenFailedAdvice + "\n";
        // The output must begin with the message, not merely contain it. Whatever follows is the
        // reason, and the next check holds it to one line without a newline at its end.
        ASSERT_EQ(commandLine.printed.rfind(expected, 0), 0u) << commandLine.printed;
        const std::string reason = commandLine.printed.substr(expected.size());
        EXPECT_EQ(reason.find('\n'), std::string::npos) << "one line: " << reason;
        for (const std::string& word : c.words) EXPECT_NE(reason.find(word), std::string::npos) << reason;
        EXPECT_FALSE(std::filesystem::exists(ResultFolder(plan)));
        EXPECT_EQ(acDocManager->documentCount(), 0);
        ExpectNoConversionLeft();
    }
}

TEST_F(DwgCompareJob, WithoutNodeTheReasonSaysHowToInstallIt)
{
    WriteBytes(dir.File("plan.dwg"), std::string("AC1032\0\0\0\0\0\x01", 12));
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The search path now names one folder, which holds no node program, so the lookup fails even
    // on a machine that has Node.js.
    setenv("PATH", dir.File("tmp").c_str(), 1);
    EXPECT_FALSE(RunCompareJob(T(dir.File("plan.dwg")).c_str(), T(dir.File("plan.dwg")).c_str(), true));
    // Put back before the checks, since PATH belongs to the whole process and later tests need it
    // to find their converter.
    setenv("PATH", path.c_str(), 1);
    EXPECT_NE(commandLine.printed.find(kOpenFailedAdvice + "\nDWG files are converted with Node.js, which is not installed; "
                                                           "install it with: bash "),
              std::string::npos)
        << commandLine.printed;
    EXPECT_NE(commandLine.printed.find("scripts/setup.sh."), std::string::npos) << commandLine.printed;
}

}  // namespace
