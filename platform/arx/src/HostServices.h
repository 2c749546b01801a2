// The host's services: made once, registered in the system registry under their names, and
// looked up by the classes' cast functions.
#pragma once

#include <accmd.h>
#include <aced.h>
#include <rxregsvc.h>

#include <string>

namespace arx {

struct HostServices {
    AcRxDictionary registry;
    AcRxDynamicLinker linker;
    AcEdCommandStack commands;
    AcEditor editor;
    HostServices();
};

// Made on first use; they end after every static object of the program and of its modules.
HostServices& TheHostServices();

// Module, group and command names compare without case, as the host's do.
bool SameNameNoCase(const std::basic_string<ACHAR>& a, const ACHAR* b);

}  // namespace arx
