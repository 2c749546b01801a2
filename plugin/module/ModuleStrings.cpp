#include "module/ModuleStrings.h"

#include <afxresource.h>
#include <windows.h>

TString ModuleString(int id)
{
    // The plug-in module's own string table, whatever module is current for dialogs.
    TCHAR buffer[1024] = {0};
    LoadString(CurrentModuleHandle(), static_cast<UINT>(id), buffer, 1024);
    return buffer;
}
