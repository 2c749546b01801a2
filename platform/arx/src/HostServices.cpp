// The system registry and the services it holds: dynamic linker, command stack and editor.
#include <accmd.h>
#include <aced.h>
#include <rxregsvc.h>

#include "DatabaseImpl.h"

#include <standin_os.h>

#include <dlfcn.h>

#include <algorithm>

namespace {

// Keeps the host's linker, command stack and editor in one process-wide object and registers each
// under its key, so callers find them in the registry and narrow them with the classes' cast
// functions. The linker loads application modules with dlopen and sends their entry point a load
// and an unload message; the address of a module's list entry serves as its application id. The
// command stack stores commands by group and name, and the editor passes command events on to its
// reactors. Look-ups of modules, groups and commands go through SameNameNoCase, which ignores
// case.
struct Services {
    AcRxDictionary registry;
    AcRxDynamicLinker linker;
    AcEdCommandStack commands;
    AcEditor editor;
    Services()
    {
        // The registry keeps plain pointers to the neighbouring members, so this object must stay
        // where it was built: the registry of a copy would still point into the first one.
        registry.atPut(ACRX_DYNAMIC_LINKER, &linker);
        registry.atPut(ACRX_COMMAND_DOCK, &commands);
        registry.atPut(ACED_EDITOR_OBJ, &editor);
    }
};

Services& TheServices()
{
    // Built on the first call, so a static initialiser that asks for a service before main finds
    // it constructed.
    static Services services;
    return services;
}

// A null name matches nothing, so look-ups can pass on a null argument and just find no entry.
bool SameNameNoCase(const std::basic_string<ACHAR>& a, const ACHAR* b)
{
    return b && arx::EqualsNoCase(arx::FromAchar(a.c_str()), arx::FromAchar(b));
}

std::basic_string<ACHAR> FileNameOf(const std::basic_string<ACHAR>& path)
{
    // "/opt/app/Tools.so" gives "Tools.so"; a path without a slash comes back whole.
    size_t slash = path.find_last_of(ACRX_T('/'));
    return slash == std::basic_string<ACHAR>::npos ? path : path.substr(slash + 1);
}

}  // namespace

AcRxDictionary* acrxSysRegistry()
{
    return &TheServices().registry;
}

AcRxObject* AcRxDictionary::at(const ACHAR* key) const
{
    if (!key) return nullptr;
    auto found = m_entries.find(key);
    return found == m_entries.end() ? nullptr : found->second;
}

// Hands back the service the key held before, since the dictionary does not delete what it lets
// go. The old entry goes first, so a null service amounts to removing the key.
AcRxObject* AcRxDictionary::atPut(const ACHAR* key, AcRxObject* service)
{
    AcRxObject* previous = remove(key);
    if (key && service) m_entries[key] = service;
    return previous;
}

AcRxObject* AcRxDictionary::remove(const ACHAR* key)
{
    if (!key) return nullptr;
    auto found = m_entries.find(key);
    if (found == m_entries.end()) return nullptr;
    AcRxObject* previous = found->second;
    m_entries.erase(found);
    return previous;
}

// ---- Dynamic linker ----------------------------------------------------------------------------

struct AcRxDynamicLinker::Module {
    std::basic_string<ACHAR> path;
    void* handle = nullptr;
    AcRxEntryPointFunction entryPoint = nullptr;
    // Starts false, so unloadModule refuses the module until unlockApplication has been called
    // with its id.
    bool unlocked = false;
    bool mdiAware = false;
};

// There is one linker, so the test is by address: any other object, or null, gives null. The casts
// of the command stack and the editor work the same way.
AcRxDynamicLinker* AcRxDynamicLinker::cast(const AcRxObject* object)
{
    return object == &TheServices().linker ? &TheServices().linker : nullptr;
}

// Defaulted here, where Module is a complete type, because the list owns its modules through
// unique_ptr. It sends no unload message and closes no library; for that, unloadAll must run
// first.
AcRxDynamicLinker::~AcRxDynamicLinker() = default;

// The id is compared as an address and not dereferenced, so an unknown one changes nothing; the
// result is true either way.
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

// Accepts the full path or the bare file name, and the first match in load order decides. A module
// that is not loaded also gives false.
bool AcRxDynamicLinker::isApplicationLocked(const ACHAR* moduleName) const
{
    for (const auto& module : m_modules) {
        if (SameNameNoCase(module->path, moduleName) || SameNameNoCase(FileNameOf(module->path), moduleName)) {
            return !module->unlocked;
        }
    }
    return false;
}

bool AcRxDynamicLinker::isAppMDIAware(const ACHAR* moduleName) const
{
    for (const auto& module : m_modules) {
        if (SameNameNoCase(module->path, moduleName) || SameNameNoCase(FileNameOf(module->path), moduleName)) {
            return module->mdiAware;
        }
    }
    return false;
}

// Works in stages and closes the library again when a later check fails, so a refused file leaves
// no entry in the list. On failure the reason is in why, which is empty on success.
bool AcRxDynamicLinker::loadModule(const ACHAR* path, std::basic_string<ACHAR>& why)
{
    why.clear();
    if (!path || !*path) {
        why = ACRX_T("no module named");
        return false;
    }
    const std::string file = arx::FromAchar(path);
    for (const auto& module : m_modules) {
        // Compared exactly, case included, unlike the look-ups: on a case-sensitive file system
        // two spellings can be two files.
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
    if (!entryPoint || !apiVersion) {
        dlclose(handle);
        why = ACRX_T("the file is no application module (it has no acrxEntryPoint)");
        return false;
    }
    // Checked before the entry point runs, so a module built for another interface version gets no
    // message.
    const int version = apiVersion();
    if (version != ACRX_API_VERSION) {
        dlclose(handle);
        // The release is the version divided by 1000 without remainder: 24100 would read as
        // release 24.
        why = arx::ToAchar("the module was built for release " + std::to_string(version / 1000) +
                           ", this host is release " + std::to_string(CADPLATFORM_RELEASE));
        return false;
    }
    auto module = std::make_unique<Module>();
    module->path = path;
    module->handle = handle;
    module->entryPoint = entryPoint;
    // The id is the address of the heap object, which stays the same when the list grows or other
    // modules leave it.
    Module* appId = module.get();
    // Listed before the first message, because an entry point that calls unlockApplication or
    // registerAppMDIAware must already be found by its id.
    m_modules.push_back(std::move(module));
    appId->entryPoint(AcRx::kInitAppMsg, appId);
    return true;
}

bool AcRxDynamicLinker::unloadModule(const ACHAR* nameOrPath, std::basic_string<ACHAR>& why)
{
    why.clear();
    for (auto it = m_modules.begin(); it != m_modules.end(); ++it) {
        Module& module = **it;
        if (!SameNameNoCase(module.path, nameOrPath) && !SameNameNoCase(FileNameOf(module.path), nameOrPath)) continue;
        if (!module.unlocked) {
            why = ACRX_T("the application is locked and cannot be unloaded");
            return false;
        }
        // The message runs code inside the library, so it has to come before dlclose.
        module.entryPoint(AcRx::kUnloadAppMsg, &module);
        // Copied out because erase destroys the Module that the reference points to.
        void* handle = module.handle;
        m_modules.erase(it);
        dlclose(handle);  // the module's static objects go here
        return true;
    }
    why = ACRX_T("no such application is loaded");
    return false;
}

// Takes the newest module first, so one that relies on an earlier one goes before it. Locks are
// not consulted here.
void AcRxDynamicLinker::unloadAll()
{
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

// ---- Command stack -----------------------------------------------------------------------------

AcEdCommandStack* AcEdCommandStack::cast(const AcRxObject* object)
{
    return object == &TheServices().commands ? &TheServices().commands : nullptr;
}

// The pair of group and global name must be unique; the same global name may occur in several
// groups. The interface context and the integer after it are ignored.
Acad::ErrorStatus AcEdCommandStack::addCommand(const ACHAR* groupName, const ACHAR* globalName, const ACHAR* localName,
                                               int32_t commandFlags, AcRxFunctionPtr function, AcEdUIContext*, int,
                                               HINSTANCE resourceHandle, AcEdCommand** commandPointer)
{
    // Cleared before the checks, so the caller holds null after an error.
    if (commandPointer) *commandPointer = nullptr;
    if (!groupName || !globalName || !*globalName || !function) return Acad::eInvalidInput;
    for (const AcEdCommand& command : m_commands) {
        if (SameNameNoCase(command.groupName, groupName) && SameNameNoCase(command.globalName, globalName)) {
            return Acad::eDuplicateKey;
        }
    }
    AcEdCommand command;
    command.groupName = groupName;
    command.globalName = globalName;
    command.localName = localName && *localName ? localName : globalName;
    command.flags = commandFlags;
    command.function = function;
    command.resourceHandle = resourceHandle;
    m_commands.push_back(std::move(command));
    if (commandPointer) *commandPointer = &m_commands.back();
    return Acad::eOk;
}

Acad::ErrorStatus AcEdCommandStack::removeCmd(const ACHAR* groupName, const ACHAR* globalName)
{
    auto it = std::find_if(m_commands.begin(), m_commands.end(), [&](const AcEdCommand& c) {
        return SameNameNoCase(c.groupName, groupName) && SameNameNoCase(c.globalName, globalName);
    });
    if (it == m_commands.end()) return Acad::eKeyNotFound;
    m_commands.erase(it);
    return Acad::eOk;
}

Acad::ErrorStatus AcEdCommandStack::removeGroup(const ACHAR* groupName)
{
    size_t before = m_commands.size();
    std::erase_if(m_commands, [&](const AcEdCommand& c) { return SameNameNoCase(c.groupName, groupName); });
    return m_commands.size() == before ? Acad::eKeyNotFound : Acad::eOk;
}

// Searches from the newest command to the oldest, so when two groups define the same name, the
// later one answers. The global and the local name both count.
AcEdCommand* AcEdCommandStack::lookupCmd(const ACHAR* name) const
{
    for (auto it = m_commands.rbegin(); it != m_commands.rend(); ++it) {
        if (SameNameNoCase(it->globalName, name) || SameNameNoCase(it->localName, name)) {
            return const_cast<AcEdCommand*>(&*it);
        }
    }
    return nullptr;
}

// Derived from the commands themselves, in the order of each group's first command, so a group
// disappears with its last command.
std::vector<std::basic_string<ACHAR>> AcEdCommandStack::groupNames() const
{
    std::vector<std::basic_string<ACHAR>> names;
    for (const AcEdCommand& command : m_commands) {
        if (std::find(names.begin(), names.end(), command.groupName) == names.end()) names.push_back(command.groupName);
    }
    return names;
}

// The pointers lead into the stack's own list and should not be kept across a change to it.
std::vector<const AcEdCommand*> AcEdCommandStack::commandsOf(const ACHAR* groupName) const
{
    std::vector<const AcEdCommand*> commands;
    for (const AcEdCommand& command : m_commands) {
        if (SameNameNoCase(command.groupName, groupName)) commands.push_back(&command);
    }
    return commands;
}

// ---- Editor ------------------------------------------------------------------------------------

AcEditor* AcEditor::cast(const AcRxObject* object)
{
    return object == &TheServices().editor ? &TheServices().editor : nullptr;
}

void AcEditor::addReactor(AcEditorReactor* reactor)
{
    // A reactor is entered once however often it is added, so one removeReactor is enough to end
    // its calls.
    if (reactor && std::find(m_reactors.begin(), m_reactors.end(), reactor) == m_reactors.end()) {
        m_reactors.push_back(reactor);
    }
}

void AcEditor::removeReactor(AcEditorReactor* reactor)
{
    std::erase(m_reactors, reactor);
}

// A reactor may remove itself while notified: walk a copy.
void AcEditor::sendCommandWillStart(const ACHAR* name)
{
    for (AcEditorReactor* r : std::vector<AcEditorReactor*>(m_reactors)) r->commandWillStart(name);
}

void AcEditor::sendCommandEnded(const ACHAR* name)
{
    // The copy is taken before the first call, so a reactor added during this event first hears
    // the next one.
    for (AcEditorReactor* r : std::vector<AcEditorReactor*>(m_reactors)) r->commandEnded(name);
}

void AcEditor::sendCommandCancelled(const ACHAR* name)
{
    for (AcEditorReactor* r : std::vector<AcEditorReactor*>(m_reactors)) r->commandCancelled(name);
}

void AcEditor::sendCommandFailed(const ACHAR* name)
{
    for (AcEditorReactor* r : std::vector<AcEditorReactor*>(m_reactors)) r->commandFailed(name);
}
