// The application's About item.
#pragma once

#include "framework/MenuItem.h"

namespace fw {

class AppleMenuItem : public MenuItem {
public:
    bool IsAboutItem() const override { return true; }
};

}  // namespace fw
