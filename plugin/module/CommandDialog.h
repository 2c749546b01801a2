// A command's modal dialog. With nobody to answer a dialog (the console host) DoModal fails at once
// with -1: the command line then says why, rather than the command ending without a word.
#pragma once

#include "module/ModuleStrings.h"

#include <aced.h>
#include <afxdialog.h>

inline INT_PTR DoCommandDialog(CDialog& dialog)
{
    const INT_PTR answer = dialog.DoModal();
    if (answer == -1) acutPrintf(ModuleString(IDS_DIALOG_NEEDS_WINDOW).c_str());
    return answer;
}
