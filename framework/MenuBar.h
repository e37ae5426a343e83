// The root of a menu tree; its children are the menus. Presented with Qt's menu bar in each window.
#pragma once

#include <cstdint>
#include <string>

#include "framework/MenuItem.h"

namespace fw {

class Window;

class MenuBar : public MenuItem {
public:
    MenuBar();
    ~MenuBar() override;

    // The item whose shortcut is Ctrl and this key ("T", "3"); nil when there is none.
    Ref<MenuItem> ItemForShortcut(const std::string& key) const;
};

}  // namespace fw
