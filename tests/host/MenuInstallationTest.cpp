/*
 * Runs InstallMenu against the in-memory menu model and checks which items it adds, to which
 * group, and what the menu bar then holds. The model is one shared object, so the fixture rebuilds
 * it before each test with a single group and clears it afterwards. The tests then cover a first
 * installation, a repeated one, and models with a second group or with none.
 */
#include "host/MenuInstallation.h"

#include <acadauto.h>

#include <standin_os.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

std::string U(const std::basic_string<ACHAR>& text)
{
    return cadtext::ToUtf8(text);
}

class MenuInstallation : public ::testing::Test {
protected:
    void SetUp() override
    {
        arx::MenuModel& model = arx::TheMenuModel();
        model.clear();
        // The host's own group loads first and has its menus on the bar.
        auto file = std::make_shared<arx::PopupMenu>();
        file->name = ACRX_T("File");
        file->items.push_back({ACRX_T("Open..."), ACRX_T("open\n"), false});
        model.groups().push_back({ACRX_T("ACAD"), {file}});
        // The bar and the group share one menu object, as they are expected to for the installed
        // menu too.
        model.menuBar().push_back(file);
    }
    void TearDown() override { arx::TheMenuModel().clear(); }

    // Looks only in the group loaded last and returns null if the menu is not there. At least one
    // group must exist, since back() on an empty list is undefined.
    std::shared_ptr<arx::PopupMenu> Trevalo()
    {
        for (const auto& menu : arx::TheMenuModel().groups().back().menus) {
            if (U(menu->name) == "Trevalo") return menu;
        }
        return nullptr;
    }
};

TEST_F(MenuInstallation, AddsTheFourItemsAndASeparatorAtTheEndOfTheMenuBar)
{
    InstallMenu();
    auto menu = Trevalo();
    ASSERT_NE(menu, nullptr);
    const char* expected[][2] = {{"Trevalo Cmp - Compare DWG (GUI)", "cmpdwg\n"},
                                 {"Trevalo Cmp - Compare DWG (CMD)", "-cmpdwg\n"},
                                 {"Trevalo Cmp - Show Result", "cmpshow\n"},
                                 {"Trevalo Cmp - About", "cmpabout\n"}};
    ASSERT_EQ(menu->items.size(), 5u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(U(menu->items[i].label), expected[i][0]);
        EXPECT_EQ(U(menu->items[i].macro), expected[i][1]);
        EXPECT_FALSE(menu->items[i].separator);
    }
    EXPECT_TRUE(menu->items[4].separator);
    auto& bar = arx::TheMenuModel().menuBar();
    ASSERT_EQ(bar.size(), 2u);
    // Compares pointers, so the bar must hold the very menu found in the group and not an equal
    // copy.
    EXPECT_EQ(bar.back(), menu);
}

TEST_F(MenuInstallation, EveryLoadAppendsOnceMoreButTheBarHoldsTheMenuOnce)
{
    InstallMenu();
    InstallMenu();  // load, unload (the menu stays), load again
    auto menu = Trevalo();
    ASSERT_NE(menu, nullptr);
    // Two installations of five entries each: the second batch starts at index 5 and ends with its
    // separator at index 9.
    ASSERT_EQ(menu->items.size(), 10u);
    EXPECT_TRUE(menu->items[4].separator);
    EXPECT_EQ(U(menu->items[5].macro), "cmpdwg\n");
    EXPECT_TRUE(menu->items[9].separator);
    // Two menus are File and Trevalo, so the second installation reused the existing menu in the
    // bar as well as in the group.
    EXPECT_EQ(arx::TheMenuModel().menuBar().size(), 2u);
    EXPECT_EQ(arx::TheMenuModel().groups().back().menus.size(), 2u);
}

TEST_F(MenuInstallation, GoesIntoTheGroupLoadedLastAndEndsQuietlyWithoutGroups)
{
    arx::TheMenuModel().groups().push_back({ACRX_T("CUSTOM"), {}});
    InstallMenu();
    // The first group still has only File, while the group added last went from no menus to one.
    EXPECT_EQ(arx::TheMenuModel().groups()[0].menus.size(), 1u);
    EXPECT_EQ(arx::TheMenuModel().groups()[1].menus.size(), 1u);

    arx::TheMenuModel().clear();
    InstallMenu();  // MenuGroups.Item(-1) fails: no menu, no crash
    EXPECT_TRUE(arx::TheMenuModel().menuBar().empty());
}

}  // namespace
