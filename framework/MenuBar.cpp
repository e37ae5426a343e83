// Menu bars: shortcut lookup.
#include "framework/MenuBar.h"

namespace fw {
namespace {

// Depth-first: an item is tested before its children, and earlier siblings' subtrees before later
// ones, so the first match in that order wins.
Ref<MenuItem> FindShortcut(const MenuItem& parent, const std::string& wanted) {
    for (int32_t i = 0; i < parent.Count(); ++i) {
        Ref<MenuItem> c = parent.Item(i);
        if (c->KeyboardShortcut() == wanted) return c;
        if (auto found = FindShortcut(*c, wanted)) return found;
    }
    return nullptr;
}

}  // namespace

MenuBar::MenuBar() = default;
MenuBar::~MenuBar() = default;

// An empty key matches nothing; "T" looks for the exact string "Cmd+T", with the case as given.
Ref<MenuItem> MenuBar::ItemForShortcut(const std::string& key) const {
    if (key.empty()) return nullptr;
    return FindShortcut(*this, "Cmd+" + key);
}

}  // namespace fw
