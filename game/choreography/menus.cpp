// Owns the pop-up menus: opening, input and drawing.
#include "game/choreography/menus.h"

#include <algorithm>

#include "game/choreography/editor_text.h"
#include "game/shell/draw2d.h"

namespace {

constexpr float kMenuFill[4] = {0.9f, 0.9f, 0.9f, 0.85f};
constexpr float kHighlight[4] = {0.25f, 0.35f, 0.75f, 0.7f};
constexpr float kItemText[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr float kDisabledText[4] = {0.6f, 0.6f, 0.6f, 1.0f};
constexpr char kSubmenuMarker[] = " v";
// 4 pixels of the 640-wide layout, at 2/639 units per pixel.
constexpr float kMenuMargin = 4.0f * 2.0f / 639.0f;   // 4 pixels
constexpr float kTextInset = 2.0f * 2.0f / 639.0f;

// Strict bounds; m.y is the top edge, and the box reaches down by its height.
bool inside(const Menu &m, float x, float y)
{
    return x > m.x && x < m.x + m.width && y > m.y - m.height && y < m.y;
}

} // namespace

// The reference points into a vector, so adding another menu may move the menus and invalidate
// earlier references.
Menu &AddMenu(MenuSet *set, const char *name)
{
    set->menus.push_back(Menu{});
    set->menus.back().name = name;
    return set->menus.back();
}

MenuItem &AddMenuItem(Menu *menu, const char *label, char key, MenuItemRoutine click, MenuItemRoutine enable,
                      const char *submenu)
{
    MenuItem item;
    item.label = label;
    item.key = key;
    item.click = click;
    item.enable = enable;
    if (submenu) {
        item.submenu = submenu;
        item.flags |= kItemSubmenu;
    }
    // As with AddMenu, the returned reference lasts only until another item is added to this menu.
    menu->items.push_back(item);
    return menu->items.back();
}

Menu *FindMenu(MenuSet *set, const char *name)
{
    for (Menu &m : set->menus)
        if (m.name == name) return &m;
    return nullptr;
}

void OpenMenu(MenuSet *set, const char *name, float x, float y, float leftX, int context, bool keepOthers)
{
    Menu *menu = FindMenu(set, name);
    if (!menu) return;
    if (!keepOthers) CloseMenus(set);
    float widest = 0.0f;
    for (const MenuItem &item : menu->items)
        widest = std::max(widest, EditorTextWidth((item.label + kSubmenuMarker).c_str()));
    menu->width = widest + kMenuMargin;
    menu->height = kMenuRow * float(menu->items.size());
    // A menu that would pass x = 1 ends at `leftX` instead. For a submenu this is the parent's
    // left edge, so the submenu flips to the parent's other side.
    menu->x = x + menu->width > 1.0f ? leftX - menu->width : x;
    // A menu that would pass y = -1 is raised so that its bottom lies on -1.
    menu->y = y - menu->height < -1.0f ? menu->height - 1.0f : y;
    menu->highlighted = -1;
    menu->context = context;
    menu->shown = 1;
    for (MenuItem &item : menu->items)
        if (item.enable) item.enable(&item, context);
}

void CloseMenus(MenuSet *set)
{
    for (Menu &m : set->menus) m.shown = 0;
}

bool AnyMenuOpen(const MenuSet &set)
{
    for (const Menu &m : set.menus)
        if (m.shown) return true;
    return false;
}

void MenusInput(MenuSet *set, const PointerInput &in, int *left, int *right)
{
    if (!AnyMenuOpen(*set)) return;
    // A right press edge, or a left value above 1 (an edge already taken), closes every menu. A
    // right press is then raised past 1.
    if (*right == 1 || *left > 1) {
        CloseMenus(set);
        if (*right == 1) (*right)++;
        return;
    }
    Menu *taker = nullptr;
    // The first shown menu under the pointer takes the input. On a left press, every other shown
    // menu not under the pointer closes.
    for (Menu &m : set->menus) {
        if (!m.shown) continue;
        if (!taker && inside(m, in.x, in.y)) taker = &m;
        else if (*left == 1 && !inside(m, in.x, in.y)) m.shown = 0;
    }
    if (!taker) return;
    // The row comes from the distance below the top: 0.1 below gives 0.1 / 0.0626 = 1, the second
    // item. The index is clamped to the items.
    int row = std::clamp((int)((taker->y - in.y) / kMenuRow), 0, (int)taker->items.size() - 1);
    MenuItem &item = taker->items[size_t(row)];
    // A press on a disabled item is taken without effect.
    if (item.flags & kItemDisabled) {
        if (*left == 1) (*left)++;
        return;
    }
    // Hovering an item closes every menu except the taker and the hovered item's submenu.
    for (Menu &m : set->menus)
        if (&m != taker && m.name != item.submenu) m.shown = 0;
    taker->highlighted = row;
    if (item.flags & kItemSubmenu) {
        Menu *sub = FindMenu(set, item.submenu.c_str());
        if (sub && !sub->shown)
            OpenMenu(set, item.submenu.c_str(), taker->x + taker->width, taker->y - float(row) * kMenuRow, taker->x,
                     taker->context, true);
        if (*left == 1) (*left)++;
    } else if (*left == 1) {
        // A leaf item's menu closes and the press is taken before the item's routine runs.
        taker->shown = 0;
        (*left)++;
        if (item.click) item.click(&item, taker->context);
    }
}

void DrawMenus(const MenuSet &set)
{
    for (const Menu &m : set.menus) {
        if (!m.shown) continue;
        const float rect[4] = {m.x, m.y - m.height, m.x + m.width, m.y};
        DrawBevelled(rect, kMenuFill);
        for (size_t i = 0; i < m.items.size(); i++) {
            const MenuItem &item = m.items[i];
            float top = m.y - float(i) * kMenuRow, bottom = top - kMenuRow;
            if ((int)i == m.highlighted) FillRect(m.x, bottom, m.x + m.width, top, kHighlight);
            const float *colour = item.flags & kItemDisabled ? kDisabledText : kItemText;
            float baseline = (top + bottom - EditorTextAscent()) * 0.5f;
            EditorText(item.label.c_str(), m.x + kTextInset, baseline, colour);
            if (item.flags & kItemSubmenu)
                EditorText("v", m.x + m.width - kTextInset - EditorTextWidth("v"), baseline, colour);
        }
    }
}
