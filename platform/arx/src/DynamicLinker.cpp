// The dynamic linker: loads application modules by path, checks their release, and sends them the
// application messages.
#include "HostServices.h"

#include "DatabaseImpl.h"

#include <standin_os.h>

#include <dlfcn.h>

#include <algorithm>

namespace {

// Loads application modules as shared libraries and drives each through its entry point: an init
// message after loading, an unload message before the library is closed. A module counts as loaded
// while it is in m_modules, and the address of its entry there is the application id it receives
// and passes back to unlock itself or declare itself MDI-aware. Queries and unloading find a
// module by full path or bare file name, ignoring case.
std::basic_string<ACHAR> FileNameOf(const std::basic_string<ACHAR>& path)
{
    // A path without a slash is already a file name and comes back whole; "/apps/tools.arx" gives
    // "tools.arx".
    size_t slash = path.find_last_of(ACRX_T('/'));
    return slash == std::basic_string<ACHAR>::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Held by unique_ptr in m_modules, so its address, which serves as the application id, stays the
// same when the vector grows. A module starts locked and not MDI-aware until it says otherwise.
struct AcRxDynamicLinker::Module {
    std::basic_string<ACHAR> path;
    void* handle = nullptr;
    AcRxEntryPointFunction entryPoint = nullptr;
    bool unlocked = false;
    bool mdiAware = false;
};

AcRxDynamicLinker* AcRxDynamicLinker::cast(const AcRxObject* object)
{
    // Recognises the linker by identity: just the one object in the host services passes, anything
    // else gives null.
    return object == &arx::TheHostServices().linker ? &arx::TheHostServices().linker : nullptr;
}

AcRxDynamicLinker::AcRxDynamicLinker() = default;
AcRxDynamicLinker::~AcRxDynamicLinker() = default;

bool AcRxDynamicLinker::unlockApplication(void* appId)
{
    for (auto& module : m_modules) {
        if (module.get() == appId) module->unlocked = true;
    }
    return true;
}

bool AcRxDynamicLinker::registerAppMDIAware(void* appId)
{
    for (auto& module : m_modules) {
        if (module.get() == appId) module->mdiAware = true;
    }
    return true;
}

bool AcRxDynamicLinker::isApplicationLocked(const ACHAR* moduleName) const
{
    for (const auto& module : m_modules) {
        if (arx::SameNameNoCase(module->path, moduleName) || arx::SameNameNoCase(FileNameOf(module->path), moduleName)) {
            return !module->unlocked;
        }
    }
    // A name that matches no module is answered like an unlocked one, so false does not prove that
    // the module is loaded.
    return false;
}

bool AcRxDynamicLinker::isAppMDIAware(const ACHAR* moduleName) const
{
    for (const auto& module : m_modules) {
        if (arx::SameNameNoCase(module->path, moduleName) || arx::SameNameNoCase(FileNameOf(module->path), moduleName)) {
            return module->mdiAware;
        }
    }
    return false;
}

bool AcRxDynamicLinker::loadModule(const ACHAR* path, std::basic_string<ACHAR>& why)
{
    why.clear();
    if (!path || !*path) {
        why = ACRX_T("no module named");
        return false;
    }
    const std::string file = arx::FromAchar(path);
    for (const auto& module : m_modules) {
        if (module->path == path) {
            why = ACRX_T("already loaded");
            return false;
        }
    }
    // RTLD_LOCAL: two modules never see each other's symbols; both reach the platform library.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        why = arx::ToAchar(error ? error : "cannot load the module");
        return false;
    }
    auto entryPoint = reinterpret_cast<AcRxEntryPointFunction>(dlsym(handle, "acrxEntryPoint"));
    auto apiVersion = reinterpret_cast<AcRxApiVersionFunction>(dlsym(handle, "acrxGetApiVersion"));
    // Both exports are required, and the library is closed again on each refusal, so a rejected
    // file leaves no entry and no open handle.
    if (!entryPoint || !apiVersion) {
        dlclose(handle);
        why = ACRX_T("the file is no application module (it has no acrxEntryPoint)");
        return false;
    }
    // The release is checked before the entry point is first called, so a module built for another
    // release never receives a message.
    const int version = apiVersion();
    if (version != ACRX_API_VERSION) {
        dlclose(handle);
        why = arx::ToAchar("the module was built for release " + std::to_string(version / 1000) +
                           ", this host is release " + std::to_string(CADPLATFORM_RELEASE));
        return false;
    }
    auto module = std::make_unique<Module>();
    module->path = path;
    module->handle = handle;
    module->entryPoint = entryPoint;
    Module* appId = module.get();
    // The module must be in the list before the init message: its entry point may call
    // unlockApplication or registerAppMDIAware with its id, and these search m_modules.
    m_modules.push_back(std::move(module));
    appId->entryPoint(AcRx::kInitAppMsg, appId);
    return true;
}

bool AcRxDynamicLinker::unloadModule(const ACHAR* nameOrPath, std::basic_string<ACHAR>& why)
{
    why.clear();
    for (auto it = m_modules.begin(); it != m_modules.end(); ++it) {
        Module& module = **it;
        if (!arx::SameNameNoCase(module.path, nameOrPath) && !arx::SameNameNoCase(FileNameOf(module.path), nameOrPath)) continue;
        // Only a module that has unlocked itself can be unloaded by name; unloadAll does not ask.
        if (!module.unlocked) {
            why = ACRX_T("the application is locked and cannot be unloaded");
            return false;
        }
        // The unload message runs code inside the library, so it has to come before dlclose.
        module.entryPoint(AcRx::kUnloadAppMsg, &module);
        // The handle is copied out because erase destroys the Module that holds it, and the
        // reference to it with it.
        void* handle = module.handle;
        m_modules.erase(it);
        dlclose(handle);  // the module's static objects go here
        return true;
    }
    why = ACRX_T("no such application is loaded");
    return false;
}

void AcRxDynamicLinker::unloadAll()
{
    // Goes from the last loaded to the first, so a module leaves before those loaded ahead of it.
    // The last entry is looked up afresh each turn.
    while (!m_modules.empty()) {
        Module& module = *m_modules.back();
        module.entryPoint(AcRx::kUnloadAppMsg, &module);
        void* handle = module.handle;
        m_modules.pop_back();
        dlclose(handle);
    }
}

std::vector<std::basic_string<ACHAR>> AcRxDynamicLinker::loadedModules() const
{
    std::vector<std::basic_string<ACHAR>> paths;
    for (const auto& module : m_modules) paths.push_back(module->path);
    return paths;
}
