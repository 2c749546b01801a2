#include "results/ShowResultCommand.h"

#include "dialogs/DlgShow.h"
#include "module/ModuleResourceScope.h"
#include "module/ModuleStrings.h"
#include "results/ResultPalette.h"

#include <aced.h>

void CmdShowResult()
{
    TString resultPath1;
    TString resultPath2;
    TString resultFilePath;
    bool accepted = false;
    {
        ModuleResourceScope resources;
        CDlgShow dialog(AfxGetMainWnd());
        const INT_PTR answer = dialog.DoModal();
        if (answer == -1) acutPrintf(ModuleString(IDS_DIALOG_NEEDS_WINDOW).c_str());
        accepted = answer == IDOK;
        if (accepted) {
            resultPath1 = dialog.ResultPath1();
            resultPath2 = dialog.ResultPath2();
            resultFilePath = dialog.ResultFilePath();
        }
    }
    if (accepted) ShowCompareResult(resultPath1.c_str(), resultPath2.c_str(), resultFilePath.c_str());
}
