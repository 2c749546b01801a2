/*
 * Builds the pull-down menu through late-bound automation calls. It walks from the application to
 * the last menu group, finds or adds the menu there, appends the entries and places the menu on
 * the bar if it is not on it. Each step needs the object the step before returned, so a failed
 * call throws AutomationError, which InstallMenu absorbs.
 */
#include "host/MenuInstallation.h"

#include "module/ModuleStrings.h"

#include <acadauto.h>

#include <memory>
#include <utility>

namespace {

using namespace AcadDispatch;

// A failed call ends the installation: what was done stays.
struct AutomationError {};

class DispatchDriver {
public:
    explicit DispatchDriver(std::shared_ptr<IDispatch> object) : m_object(std::move(object)) {}

    VARIANT call(DISPID member, uint16_t flags, std::initializer_list<VARIANT> arguments = {}) const
    {
        if (!m_object) throw AutomationError();
        DISPPARAMS parameters{arguments};
        VARIANT result;
        if (FAILED(m_object->Invoke(member, flags, parameters, &result))) throw AutomationError();
        return result;
    }
    DispatchDriver object(DISPID member, uint16_t flags, std::initializer_list<VARIANT> arguments = {}) const
    {
        VARIANT result = call(member, flags, arguments);
        // A successful call that returns something other than an object, or a null one, also
        // counts as failure, so the driver handed back always holds an object.
        if (result.vt != VT_DISPATCH || !result.pdispVal) throw AutomationError();
        return DispatchDriver(result.pdispVal);
    }
    int32_t count() const { return call(kCount, DISPATCH_PROPERTYGET).lVal; }

private:
    std::shared_ptr<IDispatch> m_object;
};

struct MenuEntry {
    int label;
    const TCHAR* macro;
};

// The newline that ends each macro acts as Enter, so the command starts without another key press.
const MenuEntry kMenuEntries[] = {
    {IDS_MENU_COMPARE_GUI, _T("cmpdwg\n")},
    {IDS_MENU_COMPARE_CMD, _T("-cmpdwg\n")},
    {IDS_MENU_SHOW_RESULT, _T("cmpshow\n")},
    {IDS_MENU_ABOUT, _T("cmpabout\n")},
};

void InstallMenuOrThrow()
{
    DispatchDriver application(acedGetAcadWinApp()->GetIDispatch(true));
    DispatchDriver menuBar = application.object(kApplicationMenuBar, DISPATCH_PROPERTYGET);
    DispatchDriver menuGroups = application.object(kApplicationMenuGroups, DISPATCH_PROPERTYGET);
    // Items are numbered from zero: with three groups loaded, the last is item 2.
    DispatchDriver lastGroup = menuGroups.object(kItem, DISPATCH_METHOD, {VARIANT::Long(menuGroups.count() - 1)});
    DispatchDriver menus = lastGroup.object(kMenuGroupMenus, DISPATCH_PROPERTYGET);

    const TString name = ModuleString(IDS_MENU_NAME);
    // Held by pointer because DispatchDriver has no default constructor and either the try or the
    // catch supplies it. A failure of the add inside the catch is not caught here and ends the
    // installation.
    std::unique_ptr<DispatchDriver> menu;
    try {
        menu = std::make_unique<DispatchDriver>(menus.object(kItem, DISPATCH_METHOD, {VARIANT::Text(name.c_str())}));
    } catch (const AutomationError&) {
        // Not there yet: the first load into this host.
        menu = std::make_unique<DispatchDriver>(menus.object(kPopupMenusAdd, DISPATCH_METHOD, {VARIANT::Text(name.c_str())}));
    }
    for (const MenuEntry& entry : kMenuEntries) {
        const TString label = ModuleString(entry.label);
        // The count is read again for each entry and used as the position, so entries land at the
        // end in table order: 0 to 3 in an empty menu, with the separator at 4.
        menu->call(kAddMenuItem, DISPATCH_METHOD,
                   {VARIANT::Long(menu->count()), VARIANT::Text(label.c_str()), VARIANT::Text(entry.macro)});
    }
    menu->call(kAddSeparator, DISPATCH_METHOD, {VARIANT::Long(menu->count())});
    if (!menu->call(kOnMenuBar, DISPATCH_PROPERTYGET).boolVal) {
        menu->call(kInsertInMenuBar, DISPATCH_METHOD, {VARIANT::Long(menuBar.count())});
    }
}

}  // namespace

void InstallMenu()
{
    try {
        InstallMenuOrThrow();
    } catch (const AutomationError&) {
        // No message: initialisation goes on without the menu, or with what was added.
    }
}
