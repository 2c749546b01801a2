// The status colours of dwgdelta-diff's HTML report are the colours the result drawings were
// recoloured with: the legend reads the settings file as the comparison does, so a status colour
// that is no colour of the palette shows as that status's default in both.
#include "DiffRun.h"

#include "../engine/EngineFixtures.h"
#include "render/AciPalette.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <ostream>

using namespace difftool;
using fixtures::ScratchFolder;

namespace {

struct LegendCase {
    const char* key;    // COLORDELETE, COLORMODIFY or COLORADD
    const char* value;  // as the settings file holds it
    int colour;         // the colour index the drawing and the legend take
};

std::ostream& operator<<(std::ostream& out, const LegendCase& c)
{
    return out << c.key << "=" << c.value;
}

const LegendCase kLegendCases[] = {
    {"COLORDELETE", "300", 1}, {"COLORDELETE", "0", 1},   {"COLORDELETE", "-1", 1},
    {"COLORDELETE", "256", 1}, {"COLORDELETE", "red", 1}, {"COLORDELETE", "30", 30},
    {"COLORMODIFY", "300", 2}, {"COLORMODIFY", "40", 40}, {"COLORADD", "256", 3},
    {"COLORADD", "+8", 8},
};

// The background the report's style gives a status, "#rrggbb"; empty when it gives none.
std::string LegendColour(const std::string& html, const std::string& status)
{
    const std::string rule = "." + status + "{background:";
    const size_t at = html.find(rule);
    return at == std::string::npos ? std::string() : html.substr(at + rule.size(), 7);
}

std::string HexColour(uint32_t rgb)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", rgb & 0xFFFFFF);
    return text;
}

class DiffLegend : public ::testing::TestWithParam<LegendCase> {};

TEST_P(DiffLegend, ShowsTheColourTheResultDrawingsWereRecolouredWith)
{
    const LegendCase& c = GetParam();
    ScratchFolder dir;
    // A line moved (40), a circle deleted (41) and a text added (50).
    const std::string pairs = engine::Drawing(engine::kLine40 + engine::kCircle41 + engine::kText42);
    const std::string edited =
        engine::Edited(pairs, {{engine::kLine40, engine::Edited(engine::kLine40, {{" 11 100.0", " 11 120.0"}})},
                               {engine::kCircle41, ""},
                               {engine::kText42, engine::kText42 + engine::AddedText("50", "one")}});
    fixtures::WriteBytes(dir.File("old.dxf"), fixtures::DxfFromPairs(pairs));
    fixtures::WriteBytes(dir.File("new.dxf"), fixtures::DxfFromPairs(edited));
    std::filesystem::create_directories(dir.File("module"));
    std::filesystem::copy_file(ModulePath(), dir.File("module/dwgdelta.arx"));
    fixtures::WriteBytes(dir.File("module/settings.ini"), std::string("[CMP]\n") + c.key + "=" + c.value + "\n");

    const ProgramRun run = RunTool(dir.Path(), {"--module", dir.File("module/dwgdelta.arx"), "--keep", dir.File("kept"),
                                                "--html", dir.File("report.html"), "--pictures", "0",
                                                dir.File("old.dxf"), dir.File("new.dxf")});
    ASSERT_EQ(run.status, 1) << run.out << run.err;
    const std::string html = fixtures::ReadBytes(dir.File("report.html"));
    std::unique_ptr<AcDbDatabase> oldResult = fixtures::LoadDrawing(dir.File("kept/compare1.dwg"));
    std::unique_ptr<AcDbDatabase> newResult = fixtures::LoadDrawing(dir.File("kept/compare2.dwg"));
    ASSERT_TRUE(oldResult && newResult);

    const struct {
        const char* key;
        const char* status;
        AcDbDatabase* drawing;
        uint64_t handle;
        int defaultColour;
    } statuses[] = {
        {"COLORDELETE", "DELETE", oldResult.get(), 0x41, 1},
        {"COLORMODIFY", "DIFF", newResult.get(), 0x40, 2},
        {"COLORADD", "ADD", newResult.get(), 0x50, 3},
    };
    for (const auto& status : statuses) {
        SCOPED_TRACE(status.status);
        const int recoloured = engine::ColourOf(*status.drawing, status.handle);
        EXPECT_EQ(recoloured, status.key == std::string(c.key) ? c.colour : status.defaultColour);
        EXPECT_EQ(LegendColour(html, status.status), HexColour(aci::Rgb(recoloured)));
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, DiffLegend, ::testing::ValuesIn(kLegendCases),
                         [](const ::testing::TestParamInfo<LegendCase>& info) {
                             std::string name = std::string(info.param.key) + "_";
                             for (const char* c = info.param.value; *c; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : (*c == '-' ? 'm' : 'p');
                             }
                             return name;
                         });

}  // namespace
