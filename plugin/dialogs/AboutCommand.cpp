/*
 * Runs the About dialog while a resource scope, built before it, is alive.
 */
#include "dialogs/AboutCommand.h"

#include "dialogs/DlgAbout.h"
#include "module/CommandDialog.h"
#include "module/ModuleResourceScope.h"


void CmdAbout()
{
    ModuleResourceScope resources;
    CDlgAbout dialog(AfxGetMainWnd());
    DoCommandDialog(dialog);
}
