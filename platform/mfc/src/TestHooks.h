// The hooks tests set through afxqt.h, read by the parts of the framework that would wait for a user.
#pragma once

#include "afxqt.h"

namespace cadmfc {

ModalLoopHook CurrentModalLoopHook();
MessageBoxHook CurrentMessageBoxHook();
FileDialogHook CurrentFileDialogHook();
FolderBrowserHook CurrentFolderBrowserHook();

}  // namespace cadmfc
