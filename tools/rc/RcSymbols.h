// Built-in names of resource scripts (WS_CHILD, BS_AUTOCHECKBOX, IDOK, IDC_STATIC ...).
#pragma once

#include <cstdint>
#include <string_view>

namespace rc {

// The value of a built-in name; false when the name is not one.
bool LookUpSymbol(std::string_view name, int64_t& value);
bool SymbolTableIsSorted();

}  // namespace rc
