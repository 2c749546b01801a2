// The drawings of tests/fixtures: each is DXF text in the form the tests edit and compare byte for
// byte (DxfFromPairs gives it back unchanged from its pairs), loads, and is described in the README.
#include "DrawingFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace fixtures;

namespace {

std::vector<std::string> FixtureDrawings()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FixturePath(""))) {
        if (entry.path().extension() == ".dxf") names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FixtureDrawings, AreCanonicalDxfTextThatLoadsAndIsDescribed)
{
    const std::vector<std::string> names = FixtureDrawings();
    ASSERT_FALSE(names.empty());
    const std::string readme = FixtureBytes("README.md");
    ScratchDir dir;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string bytes = FixtureBytes(name);
        EXPECT_EQ(bytes.find('\r'), std::string::npos) << "lines end in a bare newline";
        EXPECT_EQ(DxfFromPairs(PairsFromDxf(bytes)), bytes);
        EXPECT_TRUE(LoadFixture(dir, name));
        EXPECT_NE(readme.find("## " + name + "\n"), std::string::npos) << "no section of its own in the README";
    }
}

}  // namespace
