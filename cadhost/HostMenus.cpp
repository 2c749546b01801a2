/*
 * Replaces the whole menu model with the File and View menus, whose items hold the command lines
 * they run.
 */
#include "HostMenus.h"

#include <acadauto.h>

#include <memory>

namespace {

std::shared_ptr<arx::PopupMenu> Menu(const ACHAR* name, std::initializer_list<arx::MenuItem> items)
{
    auto menu = std::make_shared<arx::PopupMenu>();
    menu->name = name;
    menu->items = items;
    return menu;
}

}  // namespace

void LoadHostMenus()
{
    arx::MenuModel& model = arx::TheMenuModel();
    model.clear();
    // Each macro is run as typed lines, with \n as Enter; true marks a separator.
    auto file = Menu(ACRX_T("&File"), {{ACRX_T("&Open..."), ACRX_T("open\n"), false},
                                       {ACRX_T("&Close"), ACRX_T("close\n"), false},
                                       {{}, {}, true},
                                       {ACRX_T("&Load Application..."), ACRX_T("appload\n"), false},
                                       {{}, {}, true},
                                       {ACRX_T("E&xit"), ACRX_T("quit\n"), false}});
    // The apostrophe lets zoom answer a waiting prompt instead of cancelling its command.
    auto view = Menu(ACRX_T("&View"), {{ACRX_T("Zoom &Extents"), ACRX_T("'zoom e\n"), false},
                                       {ACRX_T("Zoom &Previous"), ACRX_T("'zoom p\n"), false}});
    // Group and bar share the same menu objects.
    model.groups().push_back({ACRX_T("ACAD"), {file, view}});
    model.menuBar() = {file, view};
    model.changed();
}
