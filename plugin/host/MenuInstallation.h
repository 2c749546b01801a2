// The plug-in's pull-down menu on the host's menu bar, put there through the host's automation
// interface at every initialisation.
#pragma once

void InstallMenu();
