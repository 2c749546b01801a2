#include "dialogs/AboutCommand.h"

#include "dialogs/DlgAbout.h"
#include "module/ModuleResourceScope.h"
#include "module/ModuleStrings.h"

#include <aced.h>

void CmdAbout()
{
    // A modal dialog with nobody to answer it would hold the console host for ever.
    CWnd* mainWindow = AfxGetMainWnd();
    if (!mainWindow) {
        acutPrintf(ModuleString(IDS_NEEDS_WINDOW).c_str());
        return;
    }
    ModuleResourceScope resources;
    CDlgAbout dialog(mainWindow);
    dialog.DoModal();
}
