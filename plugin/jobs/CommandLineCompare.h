// -CMPDWG: two drawings named at the prompt, compared from end to end.
#pragma once

void CmdCompareCommandLine();
