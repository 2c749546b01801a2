// The system registry: the dictionary of named services the host hands out.
#include "HostServices.h"

#include "DatabaseImpl.h"

namespace arx {

HostServices::HostServices()
{
    registry.atPut(ACRX_DYNAMIC_LINKER, &linker);
    registry.atPut(ACRX_COMMAND_DOCK, &commands);
    registry.atPut(ACED_EDITOR_OBJ, &editor);
}

namespace {

HostServices* g_services = nullptr;  // made on first use, ended by EndHostServices

// The host's services end last, in this library's finaliser: the runtime runs the finalisers after
// every exit handler, and the static objects of the modules and of the program end among those. So
// a module's object that leaves the editor in its destructor (the zoom tracker) finds the editor
// there, whether it or the services came first; a function-local static here would end before a
// static made earlier, and leave that one calling into freed services.
__attribute__((destructor)) void EndHostServices()
{
    delete g_services;
    g_services = nullptr;
}

}  // namespace

HostServices& TheHostServices()
{
    if (!g_services) g_services = new HostServices;
    return *g_services;
}

bool SameNameNoCase(const std::basic_string<ACHAR>& a, const ACHAR* b)
{
    return b && arx::EqualsNoCase(arx::FromAchar(a.c_str()), arx::FromAchar(b));
}

}  // namespace arx

AcRxDictionary* acrxSysRegistry()
{
    return &arx::TheHostServices().registry;
}

AcRxObject* AcRxDictionary::at(const ACHAR* key) const
{
    if (!key) return nullptr;
    auto found = m_entries.find(key);
    return found == m_entries.end() ? nullptr : found->second;
}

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
