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

HostServices& TheHostServices()
{
    static HostServices services;
    return services;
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
