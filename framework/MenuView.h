// Internal: the Qt actions and menus that present a menu tree, and the choice dispatch.
#pragma once

#include <QAction>
#include <QMenu>
#include <QPointer>

#include "framework/MenuItem.h"

namespace fw {

class Window;

struct MenuItem::View {
    QPointer<QAction> action;  // the item's action; for an item with children, its menu's action
    QPointer<QMenu> menu;      // only for items with children
    ~View();
};

class MenuView {
public:
    // Builds (once) and returns the Qt menu for an item with children.
    static QMenu* MenuFor(MenuItem& item);
    static QAction* ActionFor(MenuItem& item);
    // Brings text, shortcut hint, enabled and checked of the item's action up to date.
    static void Sync(MenuItem& item);

    // Before a menu opens or a shortcut is taken: disable every item whose AutoEnable is false, enable the
    // others, then let the window whose bar, pop-up or key it is enable what it wants.
    static void EnablingPass(MenuItem& root, Window* window);
    // A choice of an enabled item: that window's handler, else the application's, else Quit.
    static void Choose(MenuItem& item, Window* window);
    // The bar in force for a window: its own, else the application's.
    static Ref<MenuBar> BarFor(Window* window);
    // The window whose menus are in use: set when one of its bar's menus opens, or by a pop-up.
    static void UseWindow(Window* window);
    static Ref<Window> WindowInUse();
    // Lets Ctrl+key reach the menu shortcuts first, once per process.
    static void InstallShortcutFilter();
};

}  // namespace fw
