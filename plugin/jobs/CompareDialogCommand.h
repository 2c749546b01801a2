// CMPDWG: the main compare dialog, then one comparison of two drawings, shown, or the folder mode.
#pragma once

void CmdCompareDialog();
