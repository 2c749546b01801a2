// What the plug-in keeps while its module is loaded: the shown result (its two documents, its rows,
// the result folders waiting for deletion, the last view copied between the drawings), the result
// palette's hooks and the settings file's path. A test program links the plug-in's code and never
// unloads it, so nothing ends that state between tests as the module's unload would: a fixture
// that shows results or sets these holds a PlugInStateScope, which gives the test the state a
// fresh load finds and leaves it so for the next test, whatever this one did or failed to do.
// For the tests of the plug-in's own code (they link dwgdelta_core).
#pragma once

#include "results/ResultPalette.h"
#include "results/ResultState.h"
#include "settings/SettingsStore.h"

#include <acdocman.h>

namespace fixtures {

class PlugInStateScope {
public:
    PlugInStateScope() { Reset(); }
    ~PlugInStateScope() { Reset(); }
    PlugInStateScope(const PlugInStateScope&) = delete;
    PlugInStateScope& operator=(const PlugInStateScope&) = delete;

    static void Reset()
    {
        // The documents first: the state names them.
        acDocManager->closeAll();
        TheResultState() = ResultState();
        PaletteHooks() = ResultPaletteHooks();
        SetSettingsFilePath(_T(""));
    }
};

}  // namespace fixtures
