// The item that quits the application by itself when chosen.
#pragma once

#include "framework/MenuItem.h"

namespace fw {

class QuitMenuItem : public MenuItem {
public:
    bool IsQuitItem() const override { return true; }
};

}  // namespace fw
