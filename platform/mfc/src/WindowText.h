// A window's text as the platform keeps it, and how each kind of window shows it: a caption
// for windows, a label with its mnemonic for buttons and static texts, the content of an edit box.
#pragma once

#include "WindowRecord.h"

namespace cadmfc {

void ApplyText(WindowRecord& record, const std::basic_string<TCHAR>& text);
std::basic_string<TCHAR> ReadText(const WindowRecord& record);

}  // namespace cadmfc
