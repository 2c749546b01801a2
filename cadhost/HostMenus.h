// The host's own menu group, loaded before any application's: its menus stand first on the bar.
#pragma once

void LoadHostMenus();
