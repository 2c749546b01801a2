// The module's entry: the host sends it the application messages.
#include "engine/EntityTypeCatalogue.h"
#include "host/CommandTable.h"
#include "host/MenuInstallation.h"
#include "module/ModuleResourceScope.h"
#include "module/ZoomTracker.h"
#include "results/ResultDock.h"
#include "results/ResultFolderCleanup.h"
#include "results/TimerWnd.h"
#include "settings/SettingsStore.h"

#include <rxregsvc.h>

namespace {

void InitApplication(void* appId)
{
    if (AcRxDynamicLinker* linker = acrxDynamicLinker) {
        // An ObjectARX module is locked in memory by default; without this call the host would
        // refuse to unload it, and the unload branch below would not run on request.
        linker->unlockApplication(appId);
        linker->registerAppMDIAware(appId);
    }
    RegisterCommands();
    // Lives to the end of the function, so every later step runs inside this scope; only the
    // command registration comes before it.
    ModuleResourceScope resources;
    SetUpTimerWindow();
    ZoomTracker();
    FixSettingsFilePath();
    ApplyEntityTypeSetting();
    SetUpResultPalette();
    InstallMenu();
}

void UnloadApplication()
{
    // Commands go first, so none can be started while the timer window and palette are being
    // destroyed.
    RemoveCommands();
    DeleteResultsAtUnload();
    DestroyTimerWindow();
    DestroyResultPalette();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode message,
                                                                                   void* appId)
{
    switch (message) {
    case AcRx::kInitAppMsg: InitApplication(appId); break;
    case AcRx::kUnloadAppMsg: UnloadApplication(); break;
    // Other messages, such as those for documents opening or closing, need no work and still get
    // kRetOK.
    default: break;
    }
    return AcRx::kRetOK;
}
