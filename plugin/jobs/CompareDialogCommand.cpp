#include "jobs/CompareDialogCommand.h"

#include "dialogs/DlgCmp.h"
#include "jobs/CompareJob.h"
#include "jobs/DirectoryComparison.h"
#include "module/ModuleResourceScope.h"
#include "module/ModuleStrings.h"
#include "settings/SettingsStore.h"

#include <aced.h>

void CmdCompareDialog()
{
    CString path1;
    CString path2;
    bool folders = false;
    {
        ModuleResourceScope resources;
        CDlgCmp dialog(AfxGetMainWnd());
        const INT_PTR answer = dialog.DoModal();
        // With nobody to answer a dialog (the console host) it fails at once; say why.
        if (answer == -1) acutPrintf(ModuleString(IDS_DIALOG_NEEDS_WINDOW).c_str());
        if (answer != IDOK) return;
        path1 = dialog.Path1();
        path2 = dialog.Path2();
        // The mode the user saw at OK, which the dialog also wrote as ISDIR: a settings file that
        // cannot be written must not turn two folders into two drawings.
        folders = dialog.ComparesFolders();
        WriteSetting(folders ? SETTING_LASTDIR1 : SETTING_LASTOLD, path1);
        WriteSetting(folders ? SETTING_LASTDIR2 : SETTING_LASTNEW, path2);
    }
    if (!folders) {
        RunCompareJob(path1, path2, true);
        return;
    }
    CompareDirectories(path1, path2);
}
