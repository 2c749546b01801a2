// The plug-in module loaded into the windowed host, offscreen, from a folder of the test's own
// beside a settings file that keeps its results there; and the result palette it docks.
#pragma once

#include "HostWindowFixture.h"

#include <rxregsvc.h>

#include <QDockWidget>

#include <filesystem>
#include <string>

namespace hostwindow {

inline QDockWidget* Palette(QWidget* window)
{
    for (QDockWidget* dock : window->findChildren<QDockWidget*>()) {
        if (dock->windowTitle() == QStringLiteral("Compare Result Window")) return dock;
    }
    return nullptr;
}

class PlugInInHostWindow : public HostWindowTest {
protected:
    void SetUp() override
    {
        HostWindowTest::SetUp();
        module = dir.File("dwgdelta.arx");
        std::filesystem::copy_file(std::string(DWGDELTA_BINARY_DIR) + "/modules/dwgdelta" +
                                       std::to_string(CADPLATFORM_RELEASE) + ".arx",
                                   module);
        std::filesystem::create_directory(dir.File("results"));
        fixtures::WriteBytes(dir.File("settings.ini"), "[CMP]\nTempPath=" + dir.File("results") + "\n");
        TString why;
        ASSERT_TRUE(acrxDynamicLinker->loadModule(fixtures::T(module).c_str(), why)) << fixtures::U(why);
    }
    void TearDown() override
    {
        TString why;
        acrxDynamicLinker->unloadModule(fixtures::T(module).c_str(), why);
        HostWindowTest::TearDown();
    }
    std::string module;
};

}  // namespace hostwindow
