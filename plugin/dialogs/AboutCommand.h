// CMPABOUT: the About box, modal over the host's main window.
#pragma once

void CmdAbout();
