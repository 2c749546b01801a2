#include "jobs/CompareDialogCommand.h"

#include "dialogs/DlgCmp.h"
#include "jobs/CompareJob.h"
#include "jobs/DirectoryComparison.h"
#include "module/CommandDialog.h"
#include "module/ModuleResourceScope.h"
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
        if (DoCommandDialog(dialog) != IDOK) return;
        path1 = dialog.Path1();
        path2 = dialog.Path2();
        // The mode the user saw at OK, which the dialog also wrote as ISDIR: a settings file that
        // cannot be written must not turn two folders into two drawings.
        folders = dialog.ComparesFolders();
        WriteSetting(folders ? SETTING_LASTDIR1 : SETTING_LASTOLD, path1);
        WriteSetting(folders ? SETTING_LASTDIR2 : SETTING_LASTNEW, path2);
    }
    // What failed said why; the host learns that the command failed.
    const bool compared = folders ? CompareDirectories(path1, path2) : RunCompareJob(path1, path2, true);
    if (!compared) arx::ReportCommandFailure();
}
