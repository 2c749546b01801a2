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

    struct Case {
        std::string drawing2;
        const char* match;  // DWGDELTA_MATCH, or null
        bool hinted;
    };
    for (const Case& c : {Case{renumbered, nullptr, true}, Case{Sample("plan-rev2.dxf"), nullptr, false},
                          Case{renumbered, "geometry", false}}) {
        SCOPED_TRACE(c.drawing2 + (c.match ? " by geometry" : ""));
        if (c.match) setenv("DWGDELTA_MATCH", c.match, 1);
        const HostRun run = RunHost(kRelease, "-CMPDWG\n" + Sample("plan-rev1.dxf") + "\n" + c.drawing2 + "\n",
                                    {"--load", ModulePath(kRelease)});
        unsetenv("DWGDELTA_MATCH");
        EXPECT_TRUE(Holds(run.output, "modified,")) << run.output;
        EXPECT_EQ(Holds(run.output, kHint), c.hinted) << run.output;
        if (c.hinted) EXPECT_TRUE(Holds(run.output, "set MATCH=1 in section CMP of ")) << run.output;
    }
    if (previous) setenv("TMPDIR", kept.c_str(), 1);
    else unsetenv("TMPDIR");
}

}  // namespace
