// The host's system registry of named services, the application messages sent to modules and the
// dynamic linker that loads them.
#pragma once

#include "AdAChar.h"
#include "acadstrc.h"
#include "rxobject.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace AcRx {
enum AppMsgCode {
    kNullMsg = 0,
    kInitAppMsg = 1,
    kUnloadAppMsg = 2,
    kLoadDwgMsg = 3,
    kUnloadDwgMsg = 4,
    kInvkSubrMsg = 5,
    kCfgMsg = 6,
    kEndMsg = 7,
    kQuitMsg = 8,
    kSaveMsg = 9,
    kDependencyMsg = 10,
    kNoDependencyMsg = 11,
    kOleUnloadAppMsg = 12,
    kPreQuitMsg = 13,
    kInitDialogMsg = 14,
    kEndDialogMsg = 15,
    kSuspendMsg = 16,
};
enum AppRetCode { kRetOK = 0, kRetError = 3 };
}  // namespace AcRx

// Names under which the registry holds the host's services.
#define ACRX_DYNAMIC_LINKER ACRX_T("DynamicLinker")
#define ACRX_COMMAND_DOCK ACRX_T("ACAD_REGISTERED_COMMANDS")
#define ACED_EDITOR_OBJ ACRX_T("AcEditor")

// The release a module was built for; a host loads only modules of its own release.
#define ACRX_API_VERSION (CADPLATFORM_RELEASE * 1000)

// The two functions every module exports; acrxGetApiVersion comes with the SDK (ApiVersion.cpp).
typedef AcRx::AppRetCode (*AcRxEntryPointFunction)(AcRx::AppMsgCode message, void* appId);
typedef int (*AcRxApiVersionFunction)();

class AcRxDictionary : public AcRxObject {
public:
    // The service registered under the key, or null. The registry does not own what it holds.
    AcRxObject* at(const ACHAR* key) const;
    AcRxObject* atPut(const ACHAR* key, AcRxObject* service);
    AcRxObject* remove(const ACHAR* key);

private:
    std::map<std::basic_string<ACHAR>, AcRxObject*> m_entries;
};

AcRxDictionary* acrxSysRegistry();

// Loads and unloads modules, sending them the application messages.
class AcRxDynamicLinker : public AcRxObject {
public:
    static AcRxDynamicLinker* cast(const AcRxObject* object);

    // Marks an application as one the user may unload / as able to work with several drawings.
    bool unlockApplication(void* appId);
    bool registerAppMDIAware(void* appId);
    bool isApplicationLocked(const ACHAR* moduleName) const;
    bool isAppMDIAware(const ACHAR* moduleName) const;

    // Loads a module by path and sends it kInitAppMsg. False, with the reason in `why`, when the
    // file is missing, is no module, lacks the entry point, or was built for another release.
    bool loadModule(const ACHAR* path, std::basic_string<ACHAR>& why);
    // Sends kUnloadAppMsg and unloads. The name is the module's file name or its path; a locked
    // application (one that never unlocked itself) is not unloaded.
    bool unloadModule(const ACHAR* nameOrPath, std::basic_string<ACHAR>& why);
    void unloadAll();
    std::vector<std::basic_string<ACHAR>> loadedModules() const;  // full paths, in load order

    struct Module;
    AcRxDynamicLinker();
    ~AcRxDynamicLinker() override;

private:
    std::vector<std::unique_ptr<Module>> m_modules;
};

#define acrxDynamicLinker AcRxDynamicLinker::cast(acrxSysRegistry()->at(ACRX_DYNAMIC_LINKER))
