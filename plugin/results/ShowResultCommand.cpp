/*
 * Asks for a stored result with CDlgShow and hands its three paths to ShowCompareResult; running
 * out of memory on the way ends in a message box that names the result's folder.
 */
#include "results/ShowResultCommand.h"

#include "dialogs/DlgShow.h"
#include "module/CommandDialog.h"
#include "module/ModuleResourceScope.h"
#include "module/ModuleStrings.h"
#include "results/ResultPalette.h"

#include <afxstr.h>

#include <new>

void CmdShowResult()
{
    TString resultPath1;
    TString resultPath2;
    TString resultFilePath;
    bool accepted = false;
    {
        // This block ends the dialog and the resource scope before the result is shown, so the
        // paths have to be copied out inside it.
        ModuleResourceScope resources;
        CDlgShow dialog(AfxGetMainWnd());
        accepted = DoCommandDialog(dialog) == IDOK;
        if (accepted) {
            resultPath1 = dialog.ResultPath1();
            resultPath2 = dialog.ResultPath2();
            resultFilePath = dialog.ResultFilePath();
        }
    }
    if (!accepted) return;
    // A result too large for the memory left ends the command with a word; the host goes on.
    try {
        ShowCompareResult(resultPath1.c_str(), resultPath2.c_str(), resultFilePath.c_str());
    } catch (const std::bad_alloc&) {
        // The first scope ended with its block.
        ModuleResourceScope resources;
        CString text;
        text.Format(ModuleString(IDS_NOT_ENOUGH_MEMORY_TO_SHOW).c_str(),
                    resultFilePath.substr(0, resultFilePath.find_last_of(PATH_SEPARATOR) + 1).c_str());
        AfxMessageBox(text, MB_OK);
    }
}
