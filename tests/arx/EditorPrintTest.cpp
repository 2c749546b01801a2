// Printing on the command line: acutPrintf's format means what it means on the host's platform in
// both releases, as CString::Format's does; texts of either width arrive whole, whatever they hold.
#include <aced.h>
#include <hostapp.h>

#include "DrawingFixtures.h"
#include "RecordingCommandLine.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace fixtures;

namespace {

class EditorPrint : public ::testing::Test {
protected:
    void SetUp() override { arx::SetCommandLine(&commandLine); }
    void TearDown() override { arx::SetCommandLine(nullptr); }
    RecordingCommandLine commandLine;
};

TEST_F(EditorPrint, TheFormatHasThePlatformsMeaningInBothReleases)
{
    // "Été €", in UTF-8 and wide.
    const char* narrow = "\xC3\x89t\xC3\xA9 \xE2\x82\xAC";
    const wchar_t* wide = L"\u00C9t\u00E9 \u20AC";
    const std::string expected = narrow;

    // A width counts the release's characters: five wide ones in release 17, nine bytes in 15.
    const TString text = T(expected);
    const std::string padding(12 - text.size(), ' ');
    acutPrintf(ACRX_T("[%s|%-12s|%12s]"), text.c_str(), text.c_str(), text.c_str());
    EXPECT_EQ(commandLine.printed, "[" + expected + "|" + expected + padding + "|" + padding + expected + "]");
    commandLine.printed.clear();

    // The other width by its own conversions: %S, and %hs or %ls that name it.
#ifdef CAD_UNICODE
    acutPrintf(ACRX_T("%S|%hs|%ls"), narrow, narrow, wide);
#else
    acutPrintf(ACRX_T("%S|%ls|%hs"), wide, wide, narrow);
#endif
    EXPECT_EQ(commandLine.printed, expected + "|" + expected + "|" + expected);
    commandLine.printed.clear();

    acutPrintf(ACRX_T("%I64d %c%% %5.1f"), static_cast<int64_t>(1) << 40, ACRX_T('x'), 2.5);
    EXPECT_EQ(commandLine.printed, "1099511627776 x%   2.5");
}

}  // namespace
