// Resources by module. A module handle is any address inside the module, so registrations and
// lookups both reduce it to the module's load address; two handles name the same module when
// they do. The main program is remembered by its registration too, as the null handle names it.
#include "afxresource.h"

#include "standin_os.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <vector>

namespace {

struct Registration {
    const void* base;
    bool mainProgram;
    const AFX_RC_MODULE* resources;
};

struct Registry {
    std::vector<Registration> modules;
    HINSTANCE current = nullptr;
    std::vector<HINSTANCE> stack;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

struct ModuleIdentity {
    const void* base = nullptr;
    bool mainProgram = false;
};

ModuleIdentity Identify(HINSTANCE module)
{
    ModuleIdentity identity;
    if (!module) {
        identity.mainProgram = true;
        return identity;
    }
    Dl_info info{};
    link_map* map = nullptr;
    if (!::dladdr1(module, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP)) return identity;
    identity.base = info.dli_fbase;
    // The loader names the main program with an empty name.
    identity.mainProgram = map && (!map->l_name || !*map->l_name);
    return identity;
}

const AFX_RC_MODULE* ResourcesOf(HINSTANCE module)
{
    const ModuleIdentity identity = Identify(module);
    for (const Registration& registration : TheRegistry().modules) {
        if (module ? registration.base == identity.base : registration.mainProgram) return registration.resources;
    }
    return nullptr;
}

}  // namespace

void AfxRegisterModuleResources(HINSTANCE module, const AFX_RC_MODULE* resources)
{
    if (!resources) return;
    const ModuleIdentity identity = Identify(module);
    auto& modules = TheRegistry().modules;
    // A module registers once; a second script in the same module would be a build mistake, and the
    // later one wins rather than leaving two answers to one question.
    modules.erase(std::remove_if(modules.begin(), modules.end(),
                                 [&](const Registration& r) { return r.base == identity.base && r.mainProgram == identity.mainProgram; }),
                  modules.end());
    modules.push_back({identity.base, identity.mainProgram, resources});
}

void AfxUnregisterModuleResources(HINSTANCE module, const AFX_RC_MODULE* resources)
{
    const ModuleIdentity identity = Identify(module);
    auto& modules = TheRegistry().modules;
    modules.erase(std::remove_if(modules.begin(), modules.end(),
                                 [&](const Registration& r) { return r.base == identity.base && r.resources == resources; }),
                  modules.end());
}

HINSTANCE AfxGetResourceHandle()
{
    return TheRegistry().current;
}

void AfxSetResourceHandle(HINSTANCE module)
{
    TheRegistry().current = module;
}

void CadPushResourceHandle(HINSTANCE module)
{
    Registry& registry = TheRegistry();
    registry.stack.push_back(registry.current);
    registry.current = module;
}

BOOL CadPopResourceHandle()
{
    Registry& registry = TheRegistry();
    if (registry.stack.empty()) return FALSE;
    registry.current = registry.stack.back();
    registry.stack.pop_back();
    return TRUE;
}

namespace cadmfc {

bool FindString(HINSTANCE module, UINT id, std::basic_string<TCHAR>& text)
{
    const AFX_RC_MODULE* resources = ResourcesOf(module);
    if (!resources) return false;
    const AFX_RC_STRING* begin = resources->strings;
    const AFX_RC_STRING* end = begin + resources->stringCount;
    const AFX_RC_STRING* found = std::lower_bound(begin, end, id, [](const AFX_RC_STRING& s, UINT key) { return s.id < key; });
    if (found == end || found->id != id) return false;
    text = cadtext::FromUtf8(found->text);
    return true;
}

const AFX_RC_DIALOG* FindDialogTemplate(HINSTANCE module, UINT id)
{
    const AFX_RC_MODULE* resources = ResourcesOf(module);
    if (!resources) return nullptr;
    for (size_t i = 0; i < resources->dialogCount; ++i) {
        if (resources->dialogs[i].id == id) return &resources->dialogs[i];
    }
    return nullptr;
}

const AFX_RC_IMAGE* FindImage(HINSTANCE module, UINT id, AFX_RC_IMAGE::Kind kind)
{
    const AFX_RC_MODULE* resources = ResourcesOf(module);
    if (!resources) return nullptr;
    for (size_t i = 0; i < resources->imageCount; ++i) {
        if (resources->images[i].id == id && resources->images[i].kind == kind) return &resources->images[i];
    }
    return nullptr;
}

}  // namespace cadmfc

int LoadString(HINSTANCE module, UINT id, TCHAR* buffer, int bufferSize)
{
    if (!buffer || bufferSize <= 0) return 0;
    std::basic_string<TCHAR> text;
    if (!cadmfc::FindString(module, id, text)) {
        buffer[0] = 0;
        return 0;
    }
    return static_cast<int>(cadtext::CopyToBuffer(text, buffer, static_cast<size_t>(bufferSize)));
}
