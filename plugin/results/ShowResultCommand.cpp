/*
 * Asks for a stored result in a dialog and, when that ends with IDOK, passes its three paths to
 * ShowCompareResult.
 */
#include "results/ShowResultCommand.h"

#include "dialogs/DlgShow.h"
#include "module/CommandDialog.h"
#include "module/ModuleResourceScope.h"
#include "results/ResultPalette.h"


void CmdShowResult()
{
    TString resultPath1;
    TString resultPath2;
    TString resultFilePath;
    bool accepted = false;
    {
        // The paths are copied out because the dialog and the resource scope both end with this
        // block, before the result is shown.
        ModuleResourceScope resources;
        CDlgShow dialog(AfxGetMainWnd());
        accepted = DoCommandDialog(dialog) == IDOK;
        if (accepted) {
            resultPath1 = dialog.ResultPath1();
            resultPath2 = dialog.ResultPath2();
            resultFilePath = dialog.ResultFilePath();
        }
    }
    if (accepted) ShowCompareResult(resultPath1.c_str(), resultPath2.c_str(), resultFilePath.c_str());
}
