// The automation objects over the menu model: application, menu groups, menu group, pop-up menus,
// pop-up menu and menu bar, each answering its dispatch identifiers.
#include <acadauto.h>

#include "DatabaseImpl.h"

namespace {

using namespace AcadDispatch;

// Walks a caller from the application object down to a single menu, one dispatch object at a time.
// Each step makes a new wrapper and hands it back through Object, if the caller passed a result.
// Wrappers for groups keep an index into the shared menu model and check it again on each call,
// while a menu wrapper shares ownership of its menu. Edits go straight into the model's own
// containers and are followed by changed().
VARIANT Object(std::shared_ptr<IDispatch> object)
{
    VARIANT v;
    v.vt = VT_DISPATCH;
    v.pdispVal = std::move(object);
    return v;
}

// Accepts VT_I4 and nothing else, without conversion. On false the output is left as it was, so a
// caller can go on to try another type at the same position.
bool IndexArgument(const DISPPARAMS& parameters, size_t position, int32_t& index)
{
    if (parameters.arguments.size() <= position || parameters.arguments[position].vt != VT_I4) return false;
    index = parameters.arguments[position].lVal;
    return true;
}

// Same contract as IndexArgument, for VT_BSTR: a number is refused, not turned into text.
bool TextArgument(const DISPPARAMS& parameters, size_t position, std::basic_string<ACHAR>& text)
{
    if (parameters.arguments.size() <= position || parameters.arguments[position].vt != VT_BSTR) return false;
    text = parameters.arguments[position].bstrVal;
    return true;
}

// Holds the menu by shared pointer, so the menu outlives its removal from a group or the bar while
// a wrapper exists. Several wrappers of one menu see each other's edits.
class PopupMenuObject : public IDispatch {
public:
    explicit PopupMenuObject(std::shared_ptr<arx::PopupMenu> menu) : m_menu(std::move(menu)) {}

    HRESULT Invoke(DISPID member, uint16_t, const DISPPARAMS& parameters, VARIANT* result) override
    {
        arx::MenuModel& model = arx::TheMenuModel();
        auto& items = m_menu->items;
        int32_t index = 0;
        switch (member) {
        case kCount:
            if (result) *result = VARIANT::Long(static_cast<int32_t>(items.size()));
            return S_OK;
        case kAddMenuItem: {
            arx::MenuItem item;
            // Position 0 is the insert position, 1 the label and 2 the macro. The item is a local,
            // so a wrong type leaves the menu untouched.
            if (!IndexArgument(parameters, 0, index) || !TextArgument(parameters, 1, item.label) ||
                !TextArgument(parameters, 2, item.macro)) {
                return DISP_E_TYPEMISMATCH;
            }
            // An index equal to the size is valid and appends: with 3 items, 0 to 3 are accepted
            // and 4 is refused.
            if (index < 0 || index > static_cast<int32_t>(items.size())) return DISP_E_EXCEPTION;
            items.insert(items.begin() + index, item);
            model.changed();
            return S_OK;
        }
        case kAddSeparator: {
            if (!IndexArgument(parameters, 0, index)) return DISP_E_TYPEMISMATCH;
            if (index < 0 || index > static_cast<int32_t>(items.size())) return DISP_E_EXCEPTION;
            arx::MenuItem separator;
            separator.separator = true;
            items.insert(items.begin() + index, separator);
            model.changed();
            return S_OK;
        }
        case kOnMenuBar: {
            bool shown = false;
            // Compares pointers, not names: another menu with the same name on the bar does not
            // count.
            for (const auto& menu : model.menuBar()) shown |= menu == m_menu;
            if (result) {
                result->vt = VT_BOOL;
                result->boolVal = shown;
            }
            return S_OK;
        }
        case kInsertInMenuBar: {
            if (!IndexArgument(parameters, 0, index)) return DISP_E_TYPEMISMATCH;
            auto& bar = model.menuBar();
            for (const auto& menu : bar) {
                if (menu == m_menu) return DISP_E_EXCEPTION;  // already there
            }
            // Unlike item positions, a position outside the bar is no error but means the end:
            // with 4 menus, -1 and 9 both become 4.
            if (index < 0 || index > static_cast<int32_t>(bar.size())) index = static_cast<int32_t>(bar.size());
            bar.insert(bar.begin() + index, m_menu);
            model.changed();
            return S_OK;
        }
        default: return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    std::shared_ptr<arx::PopupMenu> m_menu;
};

// Keeps the group's index instead of a reference, which could dangle if the vector of groups
// reallocated.
class PopupMenusObject : public IDispatch {
public:
    explicit PopupMenusObject(size_t group) : m_group(group) {}

    HRESULT Invoke(DISPID member, uint16_t, const DISPPARAMS& parameters, VARIANT* result) override
    {
        auto& groups = arx::TheMenuModel().groups();
        if (m_group >= groups.size()) return DISP_E_EXCEPTION;
        auto& menus = groups[m_group].menus;
        std::basic_string<ACHAR> name;
        if (member == kItem) {
            int32_t index = 0;
            // Item takes a position or a name. The integer is tried first; anything else falls
            // through to the text test, and a missing argument fails both.
            if (IndexArgument(parameters, 0, index)) {
                if (index < 0 || index >= static_cast<int32_t>(menus.size())) return DISP_E_EXCEPTION;
                if (result) *result = Object(std::make_shared<PopupMenuObject>(menus[index]));
                return S_OK;
            }
            if (!TextArgument(parameters, 0, name)) return DISP_E_TYPEMISMATCH;
            for (const auto& menu : menus) {
                // Both names are compared as UTF-8 with ASCII letters folded. The first match wins
                // when names repeat.
                if (arx::EqualsNoCase(arx::FromAchar(menu->name.c_str()), arx::FromAchar(name.c_str()))) {
                    if (result) *result = Object(std::make_shared<PopupMenuObject>(menu));
                    return S_OK;
                }
            }
            return DISP_E_EXCEPTION;  // no menu of that name
        }
        if (member == kPopupMenusAdd) {
            if (!TextArgument(parameters, 0, name)) return DISP_E_TYPEMISMATCH;
            auto menu = std::make_shared<arx::PopupMenu>();
            menu->name = name;
            menus.push_back(menu);
            arx::TheMenuModel().changed();
            // The wrapper shares the menu just added to the group, so items the caller adds
            // through it appear in the model.
            if (result) *result = Object(std::make_shared<PopupMenuObject>(menu));
            return S_OK;
        }
        if (member == kCount) {
            if (result) *result = VARIANT::Long(static_cast<int32_t>(menus.size()));
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    size_t m_group;
};

// Checks that the group exists before looking at the member, so a stale index gives
// DISP_E_EXCEPTION even for an unknown member.
class MenuGroupObject : public IDispatch {
public:
    explicit MenuGroupObject(size_t group) : m_group(group) {}
    HRESULT Invoke(DISPID member, uint16_t, const DISPPARAMS&, VARIANT* result) override
    {
        if (m_group >= arx::TheMenuModel().groups().size()) return DISP_E_EXCEPTION;
        if (member != kMenuGroupMenus) return DISP_E_MEMBERNOTFOUND;
        if (result) *result = Object(std::make_shared<PopupMenusObject>(m_group));
        return S_OK;
    }

private:
    size_t m_group;
};

class MenuGroupsObject : public IDispatch {
public:
    HRESULT Invoke(DISPID member, uint16_t, const DISPPARAMS& parameters, VARIANT* result) override
    {
        auto& groups = arx::TheMenuModel().groups();
        if (member == kCount) {
            if (result) *result = VARIANT::Long(static_cast<int32_t>(groups.size()));
            return S_OK;
        }
        if (member != kItem) return DISP_E_MEMBERNOTFOUND;
        int32_t index = 0;
        if (!IndexArgument(parameters, 0, index)) return DISP_E_TYPEMISMATCH;
        // Positions count from 0: with 2 groups, 0 and 1 are valid.
        if (index < 0 || index >= static_cast<int32_t>(groups.size())) return DISP_E_EXCEPTION;
        if (result) *result = Object(std::make_shared<MenuGroupObject>(static_cast<size_t>(index)));
        return S_OK;
    }
};

class MenuBarObject : public IDispatch {
public:
    HRESULT Invoke(DISPID member, uint16_t, const DISPPARAMS& parameters, VARIANT* result) override
    {
        auto& bar = arx::TheMenuModel().menuBar();
        if (member == kCount) {
            if (result) *result = VARIANT::Long(static_cast<int32_t>(bar.size()));
            return S_OK;
        }
        if (member != kItem) return DISP_E_MEMBERNOTFOUND;
        int32_t index = 0;
        if (!IndexArgument(parameters, 0, index)) return DISP_E_TYPEMISMATCH;
        if (index < 0 || index >= static_cast<int32_t>(bar.size())) return DISP_E_EXCEPTION;
        // The wrapper shares the menu itself, so edits made through the bar also show in the group
        // that holds it.
        if (result) *result = Object(std::make_shared<PopupMenuObject>(bar[index]));
        return S_OK;
    }
};

// Has no state: each request makes a fresh wrapper, so two answers are different objects over the
// same model.
class ApplicationObject : public IDispatch {
public:
    HRESULT Invoke(DISPID member, uint16_t, const DISPPARAMS&, VARIANT* result) override
    {
        if (member == kApplicationMenuGroups) {
            if (result) *result = Object(std::make_shared<MenuGroupsObject>());
            return S_OK;
        }
        if (member == kApplicationMenuBar) {
            if (result) *result = Object(std::make_shared<MenuBarObject>());
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }
};

}  // namespace

namespace arx {

// The one model behind all the wrappers. As a local static it is built on first use, so callers
// don't depend on the order in which globals are initialised.
MenuModel& TheMenuModel()
{
    static MenuModel model;
    return model;
}

}  // namespace arx

// The flag is ignored; each call returns a new application object that the caller shares.
std::shared_ptr<IDispatch> AcadWinApp::GetIDispatch(bool)
{
    return std::make_shared<ApplicationObject>();
}

// The application is a local static, so the pointer stays valid between calls and must not be
// deleted.
AcadWinApp* acedGetAcadWinApp()
{
    static AcadWinApp application;
    return &application;
}
