// The menu model and its Qt presentation.
#include "framework/MenuItem.h"

#include <QCursor>

#include "framework/MenuBar.h"
#include "framework/MenuView.h"
#include "framework/Platform.h"
#include "framework/ToolkitWidgets.h"

namespace fw {

// For a submenu, action is the menu's own menuAction (MenuView::MenuFor sets it so), which goes
// with the menu, so only the menu is deleted.
MenuItem::View::~View() {
    if (menu)
        delete menu.data();
    else if (action)
        delete action.data();
}

MenuItem::MenuItem() = default;
MenuItem::~MenuItem() = default;

// Replacing the view destroys the old View and, with it, its Qt objects.
void MenuItem::ItsView(std::unique_ptr<View> v) {
    view_ = std::move(v);
}

void MenuItem::Text(const std::string& t) {
    text_ = t;
    Changed();
}

void MenuItem::KeyboardShortcut(const std::string& s) {
    shortcut_ = s;
    Changed();
}

void MenuItem::Enabled(bool b) {
    enabled_ = b;
    Changed();
}

void MenuItem::Checked(bool b) {
    checked_ = b;
    Changed();
}

// Items that are not yet presented only store their state; MenuView::Sync copies it once a view
// exists.
void MenuItem::Changed() {
    if (view_) MenuView::Sync(*this);
}

void MenuItem::Append(const Ref<MenuItem>& item) {
    // The child holds a plain pointer back to its parent, while the parent keeps the child through
    // its Ref.
    item->parent_ = this;
    children_.push_back(item);
    // Once this item's Qt menu exists, each new child gets its action at once; before that,
    // MenuView::MenuFor adds the actions of all the children when it builds the menu.
    if (view_ && view_->menu) MenuView::MenuFor(*this)->addAction(MenuView::ActionFor(*item));
}

Ref<MenuItem> MenuItem::Item(int32_t i) const {
    // An index out of range gives nil rather than throwing.
    if (i < 0 || i >= Count()) return nullptr;
    return children_[static_cast<size_t>(i)];
}

Ref<MenuItem> MenuItem::Child(const std::string& name) const {
    for (auto& c : children_)
        if (c->Name() == name) return c;
    return nullptr;
}

Ref<MenuItem> MenuItem::FindItem(const std::string& name) const {
    for (auto& c : children_) {
        if (c->Name() == name) return c;
        if (auto found = c->FindItem(name)) return found;
    }
    return nullptr;
}

Ref<MenuItem> MenuItem::FindItem(const std::string& name, int32_t index) const {
    for (auto& c : children_) {
        if (c->Name() == name && c->Index() == index) return c;
        if (auto found = c->FindItem(name, index)) return found;
    }
    return nullptr;
}

MenuBar* MenuItem::Bar() const {
    const MenuItem* top = this;
    while (top->parent_) top = top->parent_;
    // The cast gives null when the tree's root is not a MenuBar, for example in a tree not
    // attached to a bar.
    return dynamic_cast<MenuBar*>(const_cast<MenuItem*>(top));
}

Ref<MenuItem> MenuItem::PopUp() {
    QMenu* menu = MenuView::MenuFor(*this);
    // The pop-up belongs to the window that the mouse went down in.
    MenuView::UseWindow(WindowOfLastMouse());
    // exec blocks until an action is chosen or the menu is dismissed, and null means it was
    // dismissed.
    QAction* chosen = menu->exec(GlobalMousePosition());
    if (!chosen) return nullptr;
    // Only direct children are matched, so a choice inside a submenu returns nil even though it is
    // still dispatched.
    for (auto& c : children_)
        if (c->ItsView() && c->ItsView()->action == chosen) return c;
    return nullptr;
}

}  // namespace fw
