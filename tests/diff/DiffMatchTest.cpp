// dwgdelta-diff --match: a revision whose handles were all renumbered compares by geometry as the
// revision it is, with the same entries and the same changes as its handle-kept twin, and each
// modified entry says how its counterpart was found and under which handle.
#include "DiffRun.h"

#include "RenumberedHandles.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace difftool;
using fixtures::ScratchFolder;

namespace {

// Two helpers carry the tests here. Diff runs the tool once in a scratch folder and returns both
// its program result and the JSON report it wrote, and Counts folds that report into a short
// string. Sample drawings are compared with copies whose handles RenumberedDxf has changed, so
// pairing by handle finds no partners while pairing by geometry should find them all. A run that
// writes no report leaves the JSON empty, which Counts reads as 0/0/0, so the exit status is
// needed to tell that from two equal drawings.
struct Outcome {
    ProgramRun program;
    QJsonObject json;
};

Outcome Diff(const ScratchFolder& dir, const std::string& oldPath, const std::string& newPath,
         std::vector<std::string> options, const std::string& module = "")
{
    // One scratch folder serves several runs, so the previous report goes first; otherwise a run
    // that fails before writing would be judged by the old one. On the first run there is nothing
    // to remove, hence the ignored error.
    std::error_code ignored;
    std::filesystem::remove(dir.File("diff.json"), ignored);
    // The caller's options stay ahead of the two drawings, old before new.
    options.insert(options.end(), {"--json", dir.File("diff.json"), oldPath, newPath});
    if (!module.empty()) options.insert(options.begin(), {"--module", module});
    Outcome run;
    run.program = RunTool(dir.Path(), options);
    if (std::filesystem::exists(dir.File("diff.json"))) run.json = ReadJson(dir.File("diff.json"));
    return run;
}

std::string Counts(const QJsonObject& json)
{
    // The order is modified/deleted/added: 9/1/2 means nine modified, one deleted and two added. A
    // missing key counts as 0.
    const QJsonObject counts = json["counts"].toObject();
    return std::to_string(counts["DIFF"].toInt()) + "/" + std::to_string(counts["DELETE"].toInt()) + "/" +
           std::to_string(counts["ADD"].toInt());
}

TEST(DiffMatch, ARenumberedRevisionByGeometryGivesTheEntriesAndChangesOfItsTwin)
{
    ScratchFolder dir;
    const std::string renumbered = dir.File("plan-rev2-renumbered.dxf");
    const std::string renumberedText = fixtures::RenumberedDxf(fixtures::ReadBytes(SamplePath("plan-rev2.dxf")));
    fixtures::WriteBytes(renumbered, renumberedText);

    const Outcome twin = Diff(dir, SamplePath("plan-rev1.dxf"), SamplePath("plan-rev2.dxf"), {});
    // The handle-kept pair is the yardstick for everything below, so the test stops here if it is
    // off.
    ASSERT_EQ(Counts(twin.json), "9/1/2") << twin.program.err;
    const Outcome byHandle = Diff(dir, SamplePath("plan-rev1.dxf"), renumbered, {"--match", "handle"});
    // With no handle in common, all 19 old entities count as deleted and all 20 new ones as added.
    // This agrees with the twin's counts: 19 less 1 deleted plus 2 added is 20.
    EXPECT_EQ(Counts(byHandle.json), "0/19/20") << byHandle.program.err;
    const Outcome byGeometry = Diff(dir, SamplePath("plan-rev1.dxf"), renumbered, {"--match", "geometry"});
    EXPECT_EQ(byGeometry.program.status, 1) << byGeometry.program.err;
    ASSERT_EQ(Counts(byGeometry.json), "9/1/2") << byGeometry.program.err;

    const QJsonArray expected = twin.json["entries"].toArray();
    const QJsonArray entries = byGeometry.json["entries"].toArray();
    // Entries are compared index by index below, so the sizes must match first, and both reports
    // must list them in the same order.
    ASSERT_EQ(entries.size(), expected.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonObject entry = entries[i].toObject();
        const QJsonObject handleKept = expected[i].toObject();
        const std::string status = entry["status"].toString().toStdString();
        SCOPED_TRACE(entry["handle"].toString().toStdString());
        EXPECT_EQ(entry["status"], handleKept["status"]);
        EXPECT_EQ(entry["type"], handleKept["type"]);
        if (status == "ADD") continue;  // the new drawing's own handle
        // Deleted and modified entries go by the old drawing's handle, which is the same in both
        // runs.
        EXPECT_EQ(entry["handle"], handleKept["handle"]);
        if (status != "DIFF") continue;
        EXPECT_EQ(handleKept["paired_by"].toString(), "handle");
        EXPECT_EQ(handleKept["new_handle"], handleKept["handle"]);
        EXPECT_EQ(entry["paired_by"].toString(), "geometry");
        const std::string newHandle = entry["new_handle"].toString().toStdString();
        // In DXF a handle is the line after group code 5, here right-aligned to three columns with
        // CRLF line ends. Finding that pair shows that the reported handle really occurs in the
        // renumbered file and is not the old one repeated.
        EXPECT_TRUE(Holds(renumberedText, "\n  5\r\n" + newHandle + "\r\n")) << newHandle;
        EXPECT_EQ(entry["changes"], handleKept["changes"]);
    }
    EXPECT_TRUE(Holds(byGeometry.program.out, ", paired by geometry)")) << byGeometry.program.out;
}

TEST(DiffMatch, TheSettingsFilePairsByGeometryAndTheOptionOverridesItForOneRun)
{
    ScratchFolder dir;
    const std::string renumbered = dir.File("plan-renumbered.dxf");
    fixtures::WriteBytes(renumbered, fixtures::RenumberedDxf(fixtures::ReadBytes(SamplePath("plan-rev1.dxf"))));
    std::filesystem::create_directories(dir.File("module"));
    std::filesystem::copy_file(ModulePath(), dir.File("module/dwgdelta.arx"));
    // The settings file lies beside a copy of the module, so the setting reaches only the runs
    // that name this copy with --module.
    fixtures::WriteBytes(dir.File("module/settings.ini"), "[CMP]\nMATCH=1\n");
    const std::string module = dir.File("module/dwgdelta.arx");

    struct Case {
        std::vector<std::string> options;
        int status;
        std::string counts;
    };
    // Both files hold the same 19 entities, so geometry gives no differences and status 0, while
    // handles give 19 deleted, 19 added and status 1. The first case passes no option and so shows
    // the setting alone at work.
    for (const Case& c : std::vector<Case>{{{}, 0, "0/0/0"}, {{"--match", "handle"}, 1, "0/19/19"}, {{"--match", "geometry"}, 0, "0/0/0"}}) {
        const Outcome run = Diff(dir, SamplePath("plan-rev1.dxf"), renumbered, c.options, module);
        EXPECT_EQ(run.program.status, c.status) << run.program.err;
        // Element 1 is the value after --match; the case without options has no such element.
        EXPECT_EQ(Counts(run.json), c.counts) << (c.options.empty() ? "" : c.options[1]);
    }
    const Outcome wrong = Diff(dir, SamplePath("plan-rev1.dxf"), renumbered, {"--match", "shape"}, module);
    // An unknown value is an error with status 2, apart from 0 for equal and 1 for different
    // drawings.
    EXPECT_EQ(wrong.program.status, 2);
    EXPECT_TRUE(Holds(wrong.program.err, "--match takes handle or geometry, not shape")) << wrong.program.err;
}

}  // namespace
