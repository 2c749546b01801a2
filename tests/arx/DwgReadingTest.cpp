// DWG files in the database: a converted drawing remembers where it came from and saves as DXF of
// the converted release; a failed read's reason reaches the user on the line after the caller's
// own failure message, and only there.
#include "DwgConverterFixtures.h"
#include "RecordingCommandLine.h"

#include <acdocman.h>
#include <aced.h>
#include <dbsymtb.h>
#include <hostapp.h>

#include <map>

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// The length 12 is given because the literal holds zero bytes: without it the string would stop
// after the six characters of AC1032. With the 300 filler bytes the file is 312 bytes long.
const std::string kDwgBytes = std::string("AC1032\0\0\0\0\0\x01", 12) + std::string(300, '\x33');

class DwgReading : public ::testing::Test {
protected:
    void SetUp() override
    {
        arx::SetCommandLine(&commandLine);
        WriteBytes(dir.File("plan.dwg"), kDwgBytes);
    }
    // Runs before the members are destroyed, so the global command line never points at a dead
    // recorder.
    void TearDown() override { arx::SetCommandLine(nullptr); }
    Acad::ErrorStatus ReadPlan(AcDbDatabase& db) { return db.readDwgFile(T(dir.File("plan.dwg")).c_str()); }

    ScratchDir dir;
    RecordingCommandLine commandLine;
};

TEST_F(DwgReading, AConvertedDrawingKnowsItsDwgReleaseAndSavesAsDxfOfTheConvertedOne)
{
    ConverterScope converter(Converter(FakeConverter("ok")));
    // No default drawing is built (false), since the read fills the database, and no document is
    // attached (true).
    AcDbDatabase db(false, true);
    ASSERT_EQ(ReadPlan(db), Acad::eOk);
    EXPECT_EQ(arx::DwgReleaseOf(&db), "AC1032");
    // Differs from the AC1032 above on purpose: one value describes the source file, the other the
    // DXF made from it.
    EXPECT_EQ(db.dxfRelease(), 1015) << "the converter's DXF is the drawing";
    EXPECT_EQ(U(db.originalFileName()), dir.File("plan.dwg")) << "the drawing is the user's file, not the temporary one";

    const std::string saved = dir.File("compare1.dwg");
    ASSERT_EQ(db.saveAs(T(saved).c_str()), Acad::eOk);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(ReadBytes(saved).rfind("  0\nSECTION\n", 0), 0u) << "saved as DXF";
    auto again = LoadDrawing(saved);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->dxfRelease(), 1015);
    // The name still ends in .dwg, so the empty release shows that the contents decide, not the
    // extension.
    EXPECT_EQ(arx::DwgReleaseOf(again.get()), "") << "read from DXF";
}

TEST_F(DwgReading, TheReasonFollowsTheNextPrintedLineOnce)
{
    ConverterScope converter(Converter(FakeConverter("fail")));
    const std::string reason = "The DWG converter \"/bin/sh\" failed (exit status 4): fake converter: the drawing's header is bad.";
    struct Case {
        const char* what;
        std::string message;  // what the caller prints after the failed read
        std::string printed;
    } cases[] = {
        {"a message without a line end", "\nOpen file plan.dwg failed.", "\nOpen file plan.dwg failed.\n" + reason},
        {"a message with a line end", "\nOpen file plan.dwg failed.\n", "\nOpen file plan.dwg failed.\n" + reason + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases share the recorder, so the text of the first must go before the second.
        commandLine.printed.clear();
        AcDbDatabase db(false, true);
        EXPECT_EQ(ReadPlan(db), Acad::eDwgNotSupported);
        // The message goes through %s so that a percent sign in it could not act as a format.
        acutPrintf(T("%s").c_str(), T(c.message).c_str());
        EXPECT_EQ(commandLine.printed, c.printed);
        // A second print shows that the first one used the reason up.
        acutPrintf(ACRX_T("\nnext"));
        EXPECT_EQ(commandLine.printed, c.printed + "\nnext") << "the reason is printed once";
    }
}

TEST_F(DwgReading, AReasonNoMessageTookGoesWithTheCommandOrTheNextRead)
{
    ConverterScope converter(Converter(FakeConverter("fail")));
    AcDbDatabase db(false, true);

    // The command that read ends without saying anything: the next command's texts stay its own.
    acDocManager->enterCommand();
    EXPECT_EQ(ReadPlan(db), Acad::eDwgNotSupported);
    acDocManager->leaveCommand();
    acutPrintf(ACRX_T("\nlater"));
    EXPECT_EQ(commandLine.printed, "\nlater");

    // A read that succeeds after one that failed leaves nothing to tell.
    EXPECT_EQ(ReadPlan(db), Acad::eDwgNotSupported);
    // The failing converter is still installed; the DXF file is read without it.
    WriteBytes(dir.File("good.dxf"), DxfFromPairs("0 SECTION\n2 ENTITIES\n0 ENDSEC\n0 EOF\n"));
    EXPECT_EQ(db.readDwgFile(T(dir.File("good.dxf")).c_str()), Acad::eOk);
    EXPECT_EQ(arx::TakeReadFailureNote(), "");

    // The host takes the reason to print it with its own message: then nothing follows later texts.
    commandLine.printed.clear();
    EXPECT_EQ(ReadPlan(db), Acad::eDwgNotSupported);
    EXPECT_NE(arx::TakeReadFailureNote().find("exit status 4"), std::string::npos);
    acutPrintf(ACRX_T("\nOpen failed."));
    EXPECT_EQ(commandLine.printed, "\nOpen failed.");
}

// Maps layer names to their off state. The map is empty if the layer table cannot be opened.
std::map<std::string, bool> LayersOff(AcDbDatabase& db)
{
    std::map<std::string, bool> off;
    AcDbLayerTable* table = nullptr;
    if (db.getLayerTable(table, AcDb::kForRead) != Acad::eOk) return off;
    AcDbLayerTableIterator* it = nullptr;
    table->newIterator(it);
    table->close();
    for (; !it->done(); it->step()) {
        AcDbLayerTableRecord* layer = nullptr;
        // The step is in the loop header, so skipping an unreadable record still moves on.
        if (it->getRecord(layer, AcDb::kForRead) != Acad::eOk) continue;
        std::basic_string<ACHAR> name;
        layer->getName(name);
        off[U(name)] = layer->isOff();
        layer->close();
    }
    // The iterator from newIterator belongs to the caller.
    delete it;
    return off;
}

// LibreDWG writes every layer as off; the converter gives them the drawing's own states.
TEST(SharedDwgLayers, AreOnAndOffAsTheDrawingsOwnDxfCopyHasThem)
{
    if (!std::filesystem::is_directory(SharedDrawings())) GTEST_SKIP() << "no shared drawings";
    REQUIRE_DWG_CONVERTER();
    ConverterScope converter;
    const std::pair<const char*, const char*> twins[] = {
        {"libredwg/example_2000.dwg", "libredwg/example_2000.dxf"},
        {"libredwg/example_2018.dwg", "libredwg/example_2018.dxf"},
        {"libredwg/2013_gh109_1.dwg", "libredwg/2013_gh109_1.dxf"},
        {"ACadSharp/sample_AC1018.dwg", "ACadSharp/sample_AC1018_ascii.dxf"},
        {"ACadSharp/sample_AC1032.dwg", "ACadSharp/sample_AC1032_ascii.dxf"},
    };
    // Counts off layers over all pairs: equal maps alone would also pass if no drawing had a layer
    // turned off.
    size_t offLayers = 0;
    for (const auto& [dwg, dxf] : twins) {
        SCOPED_TRACE(dwg);
        auto converted = LoadDrawing(SharedDrawings() + "/" + dwg);
        auto copy = LoadDrawing(SharedDrawings() + "/" + dxf);
        ASSERT_TRUE(converted && copy);
        const auto states = LayersOff(*converted);
        // Comparing whole maps also catches a layer that exists on one side only.
        EXPECT_EQ(states, LayersOff(*copy));
        for (const auto& [name, off] : states) offLayers += off;
    }
    EXPECT_GT(offLayers, 0u) << "a layer that is off stays off";
}

}  // namespace
