#include "dialogs/AboutCommand.h"

#include "dialogs/DlgAbout.h"
#include "module/ModuleResourceScope.h"
#include "module/ModuleStrings.h"

#include <aced.h>

void CmdAbout()
{
    ModuleResourceScope resources;
    CDlgAbout dialog(AfxGetMainWnd());
    // With nobody to answer a dialog (the console host) it fails at once; say why.
    if (dialog.DoModal() == -1) acutPrintf(ModuleString(IDS_DIALOG_NEEDS_WINDOW).c_str());
}
