// The editor's pop-up menus: named lists of items opened beside a button,
// each item enabled or disabled by its rule when the menu opens, some
// opening a submenu beside themselves. Driven by the pointer and the mouse
// edges before the buttons see them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/choreography/widgets.h"

enum MenuItemFlag : uint32_t {
    kItemDisabled = 4,
    kItemSubmenu = 16,
};

inline constexpr float kMenuRow = 0.06263048f;   // 15 pixels

struct MenuItem;
// Called with the item and the menu's context value (the track of a
// track's menu).
typedef void (*MenuItemRoutine)(MenuItem *item, int context);

struct MenuItem {
    uint32_t flags = 0;
    std::string label;
    char key = 0;                 // a digit naming the choice
    std::string submenu;
    MenuItemRoutine click = nullptr;
    MenuItemRoutine enable = nullptr;  // sets or clears kItemDisabled
};

struct Menu {
    std::string name;
    int shown = 0;
    float x = 0, y = 0;           // top-left corner
    float width = 0, height = 0;
    int highlighted = -1;
    int context = 0;
    std::vector<MenuItem> items;
};

struct MenuSet {
    std::vector<Menu> menus;
};

Menu &AddMenu(MenuSet *set, const char *name);
MenuItem &AddMenuItem(Menu *menu, const char *label, char key, MenuItemRoutine click,
                      MenuItemRoutine enable = nullptr, const char *submenu = nullptr);
Menu *FindMenu(MenuSet *set, const char *name);

// Opens a menu with its top-left corner at (x, y), moved to the left of
// `leftX` when it would pass the right edge and up when it would pass the
// bottom; the other menus close unless `keepOthers`; every item's enable
// rule runs with `context`.
void OpenMenu(MenuSet *set, const char *name, float x, float y, float leftX, int context, bool keepOthers = false);
void CloseMenus(MenuSet *set);
bool AnyMenuOpen(const MenuSet &set);
// The open menus take the frame's edges first.
void MenusInput(MenuSet *set, const PointerInput &in, int *left, int *right);
void DrawMenus(const MenuSet &set);
