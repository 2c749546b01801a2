// Makes the plug-in module's resources the current ones for a scope, and restores the previous
// ones on every way out.
#pragma once

#include <acdocman.h>
#include <standin_os.h>
#include <windows.h>

class ModuleResourceScope {
public:
    ModuleResourceScope() { acDocManager->pushResourceHandle(CurrentModuleHandle()); }
    ~ModuleResourceScope() { acDocManager->popResourceHandle(); }
    ModuleResourceScope(const ModuleResourceScope&) = delete;
    ModuleResourceScope& operator=(const ModuleResourceScope&) = delete;
};
