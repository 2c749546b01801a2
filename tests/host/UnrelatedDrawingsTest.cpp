// -CMPDWG on two drawings that handles cannot relate: the host says so and names the option that
// compares them by geometry; a revision, or a comparison already by geometry, hears nothing of it.
#include "ConsoleRun.h"
#include "DrawingFixtures.h"
#include "RenumberedHandles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace console;

namespace {

constexpr int kRelease = CADPLATFORM_RELEASE;
const char kHint[] = "share almost no handles";

std::string Sample(const std::string& name)
{
    return std::string(DWGDELTA_SOURCE_DIR) + "/samples/" + name;
}

TEST(UnrelatedDrawings, TheHostSuggestsPairingByGeometryOnlyWhenHandlesRelateNothing)
{
    fixtures::ScratchDir dir;
    std::filesystem::create_directory(dir.File("tmp"));
    const char* previous = std::getenv("TMPDIR");
    const std::string kept = previous ? previous : "";
    setenv("TMPDIR", dir.File("tmp").c_str(), 1);
    const std::string renumbered = dir.File("plan-renumbered.dxf");
    fixtures::WriteBytes(renumbered, fixtures::RenumberedDxf(fixtures::ReadBytes(Sample("plan-rev1.dxf"))));

    // A copy of the module whose settings pair by geometry.
    std::filesystem::create_directory(dir.File("geometry"));
    const std::string byGeometry = dir.File("geometry/dwgdelta.arx");
    std::filesystem::copy_file(ModulePath(kRelease), byGeometry);
    fixtures::WriteBytes(dir.File("geometry/settings.ini"), "[CMP]\nMATCH=1\n");

    struct Case {
        std::string drawing2;
        std::string module;
        bool hinted;
    };
    for (const Case& c : {Case{renumbered, ModulePath(kRelease), true}, Case{Sample("plan-rev2.dxf"), ModulePath(kRelease), false},
                          Case{renumbered, byGeometry, false}}) {
        SCOPED_TRACE(c.drawing2 + " " + c.module);
        const HostRun run = RunHost(kRelease, "-CMPDWG\n" + Sample("plan-rev1.dxf") + "\n" + c.drawing2 + "\n",
                                    {"--load", c.module});
        EXPECT_TRUE(Holds(run.output, "modified,")) << run.output;
        EXPECT_EQ(Holds(run.output, kHint), c.hinted) << run.output;
        if (c.hinted) {
            EXPECT_TRUE(Holds(run.output, "set MATCH=1 in section CMP of ")) << run.output;
        }
    }
    if (previous) setenv("TMPDIR", kept.c_str(), 1);
    else unsetenv("TMPDIR");
}

}  // namespace
