// The test program's application object: offscreen unless the caller chose a platform, and gone
// before the program exits, as Qt requires.
#include "HostWindowFixture.h"

namespace hostwindow {
namespace {

std::unique_ptr<QApplication> g_application;

class ApplicationEnvironment : public ::testing::Environment {
public:
    void TearDown() override { g_application.reset(); }
};

const ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

}  // namespace

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "cadhost-tests";
    static char* argv[] = {name, nullptr};
    if (!g_application) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        g_application = std::make_unique<QApplication>(argc, argv);
    }
    return *g_application;
}

}  // namespace hostwindow
