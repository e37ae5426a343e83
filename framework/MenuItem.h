// A menu item in a menu bar's tree: name, text, shortcut, automatic enabling, index, state, children.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/Ref.h"

namespace fw {

class MenuBar;

class MenuItem : public std::enable_shared_from_this<MenuItem> {
public:
    MenuItem();
    virtual ~MenuItem();
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    const std::string& Name() const { return name_; }
    void Name(const std::string& n) { name_ = n; }
    const std::string& Text() const { return text_; }
    void Text(const std::string& t);
    // "Cmd+" and one key character; Cmd is Ctrl here. "" for none.
    const std::string& KeyboardShortcut() const { return shortcut_; }
    void KeyboardShortcut(const std::string& s);
    bool AutoEnable() const { return autoEnable_; }
    void AutoEnable(bool b) { autoEnable_ = b; }
    int32_t Index() const { return index_; }
    void Index(int32_t i) { index_ = i; }
    bool Enabled() const { return enabled_; }
    void Enabled(bool b);
    bool Checked() const { return checked_; }
    void Checked(bool b);
    bool IsSeparator() const { return text_ == "-"; }
    virtual bool IsQuitItem() const { return false; }
    virtual bool IsAboutItem() const { return false; }

    void Append(const Ref<MenuItem>& item);
    int32_t Count() const { return static_cast<int32_t>(children_.size()); }
    Ref<MenuItem> Item(int32_t i) const;
    // The direct child of that name; nil when there is none.
    Ref<MenuItem> Child(const std::string& name) const;
    // The first item of that name anywhere below this one; nil when there is none.
    Ref<MenuItem> FindItem(const std::string& name) const;
    // The item of that name with that index (an item array); nil when there is none.
    Ref<MenuItem> FindItem(const std::string& name, int32_t index) const;
    MenuItem* Parent() const { return parent_; }
    MenuBar* Bar() const;

    // Shows this item's children as a menu at the mouse; the choice is dispatched like the same choice in the
    // menu bar. Returns the chosen item, or nil.
    Ref<MenuItem> PopUp();

    // The toolkit's view of the item, made by the menu bar that presents it.
    struct View;
    View* ItsView() const { return view_.get(); }
    void ItsView(std::unique_ptr<View> v);

private:
    void Changed();

    std::string name_, text_, shortcut_;
    bool autoEnable_ = true, enabled_ = true, checked_ = false;
    int32_t index_ = -1;
    std::vector<Ref<MenuItem>> children_;
    MenuItem* parent_ = nullptr;
    std::unique_ptr<View> view_;
};

}  // namespace fw
