// CMPSHOW: shows a result that lies on disk, written earlier by a comparison or by a folder
// comparison, as if it had just been made.
#pragma once

void CmdShowResult();
