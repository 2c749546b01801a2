// Writes a parsed script as a C++ source that the module compiles in: the templates, strings and
// image bytes as constant tables, and a static registrar that hands them to the window framework
// under the module's own handle when the module loads, and takes them back when it unloads.
#pragma once

#include "RcScript.h"

#include <ostream>
#include <string>

namespace rc {

void WriteResourceSource(const RcScript& script, const std::string& scriptName, std::ostream& out);

}  // namespace rc
