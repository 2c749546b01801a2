// The host's automation object model, reached by late-bound dispatch calls: the application, its
// menu groups with their pop-up menus, and the menu bar. Failures raise the host's automation error
// (DISP_E_EXCEPTION), as the real interface does.
#pragma once

#include "AdAChar.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

typedef int32_t HRESULT;
typedef int32_t DISPID;

#define S_OK 0
#define DISP_E_MEMBERNOTFOUND static_cast<HRESULT>(0x80020003)
#define DISP_E_BADPARAMCOUNT static_cast<HRESULT>(0x8002000E)
#define DISP_E_TYPEMISMATCH static_cast<HRESULT>(0x80020005)
#define DISP_E_EXCEPTION static_cast<HRESULT>(0x80020009)
#define SUCCEEDED(hr) ((hr) >= 0)
#define FAILED(hr) ((hr) < 0)

#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2

enum VariantType : uint16_t { VT_EMPTY = 0, VT_I4 = 3, VT_BSTR = 8, VT_DISPATCH = 9, VT_BOOL = 11 };

class IDispatch;

// Dispatch identifiers of the menu members, as the host's object model publishes them.
namespace AcadDispatch {
constexpr DISPID kApplicationMenuGroups = 28;   // application.MenuGroups, property
constexpr DISPID kApplicationMenuBar = 29;      // application.MenuBar, property
constexpr DISPID kCount = 0x60020002;           // Count of menu groups, pop-up menu, menu bar
constexpr DISPID kItem = 0;                     // Item of a collection, by index or name
constexpr DISPID kMenuGroupMenus = 0x60020005;  // menu group.Menus, property
constexpr DISPID kPopupMenusAdd = 0x60020005;   // pop-up menus.Add(name)
constexpr DISPID kAddMenuItem = 0x6002000A;     // pop-up menu.AddMenuItem(index, label, macro)
constexpr DISPID kAddSeparator = 0x6002000C;    // pop-up menu.AddSeparator(index)
constexpr DISPID kOnMenuBar = 0x60020009;       // pop-up menu.OnMenuBar, property
constexpr DISPID kInsertInMenuBar = 0x6002000D; // pop-up menu.InsertInMenuBar(index)
}  // namespace AcadDispatch

// A dispatch argument or result. Holds its text and its object itself: no manual freeing.
struct VARIANT {
    VariantType vt = VT_EMPTY;
    int32_t lVal = 0;
    bool boolVal = false;
    std::basic_string<ACHAR> bstrVal;
    std::shared_ptr<IDispatch> pdispVal;

    static VARIANT Long(int32_t value)
    {
        VARIANT v;
        v.vt = VT_I4;
        v.lVal = value;
        return v;
    }
    static VARIANT Text(const ACHAR* text)
    {
        VARIANT v;
        v.vt = VT_BSTR;
        v.bstrVal = text ? text : ACRX_T("");
        return v;
    }
};

// Arguments in call order (the real interface passes them reversed; the order here is the caller's).
struct DISPPARAMS {
    std::vector<VARIANT> arguments;
};

class IDispatch : public std::enable_shared_from_this<IDispatch> {
public:
    virtual ~IDispatch() = default;
    virtual HRESULT Invoke(DISPID member, uint16_t flags, const DISPPARAMS& parameters, VARIANT* result) = 0;
};

// ---- The menu model the objects work on -------------------------------------------------------

namespace arx {

struct MenuItem {
    std::basic_string<ACHAR> label;  // empty for a separator
    std::basic_string<ACHAR> macro;
    bool separator = false;
};

struct PopupMenu {
    std::basic_string<ACHAR> name;
    std::vector<MenuItem> items;
};

struct MenuGroup {
    std::basic_string<ACHAR> name;
    std::vector<std::shared_ptr<PopupMenu>> menus;
};

// The host's menus: groups in load order, and the pop-up menus shown on the menu bar, in order.
class MenuModel {
public:
    std::vector<MenuGroup>& groups() { return m_groups; }
    std::vector<std::shared_ptr<PopupMenu>>& menuBar() { return m_menuBar; }
    // The host redraws its menu bar when the menus change.
    void setChanged(std::function<void()> changed) { m_changed = std::move(changed); }
    void changed()
    {
        if (m_changed) m_changed();
    }
    void clear()
    {
        m_groups.clear();
        m_menuBar.clear();
        changed();
    }

private:
    std::vector<MenuGroup> m_groups;
    std::vector<std::shared_ptr<PopupMenu>> m_menuBar;
    std::function<void()> m_changed;
};

MenuModel& TheMenuModel();

}  // namespace arx

// The host application as its automation object sees it.
class AcadWinApp {
public:
    // The application's automation object; addReference is kept for the host's signature.
    std::shared_ptr<IDispatch> GetIDispatch(bool addReference);
};

AcadWinApp* acedGetAcadWinApp();
