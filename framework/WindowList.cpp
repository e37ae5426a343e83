// The list of open windows.
#include "framework/WindowList.h"

#include <algorithm>
#include <vector>

#include "framework/Window.h"

namespace fw {
namespace {
struct State {
    std::vector<Ref<Window>> windows;
    std::function<void()> removed;
};
State& state() {
    static State s;
    return s;
}
}  // namespace

// A new window goes in at index 0, so Front and At(0) return the window added last until another
// is added or moved forward.
void WindowList::Add(const Ref<Window>& w) {
    auto& v = state().windows;
    v.insert(v.begin(), w);
}

// Windows are matched by raw pointer. A window not in the list is ignored and the removed hook is
// not called; otherwise the hook runs after the erase, so it sees the shorter list (Count 0 once
// the last window has gone).
void WindowList::Remove(Window* w) {
    auto& v = state().windows;
    auto it = std::find_if(v.begin(), v.end(), [w](const Ref<Window>& r) { return r.Raw() == w; });
    if (it == v.end()) return;
    v.erase(it);
    if (state().removed) state().removed();
}

void WindowList::MoveToFront(Window* w) {
    auto& v = state().windows;
    auto it = std::find_if(v.begin(), v.end(), [w](const Ref<Window>& r) { return r.Raw() == w; });
    // An absent window, or one already at the front, leaves the order as it is.
    if (it == v.end() || it == v.begin()) return;
    // The copy holds the window across the erase, before it is put back at the front.
    Ref<Window> keep = *it;
    v.erase(it);
    v.insert(v.begin(), keep);
}

int32_t WindowList::Count() {
    return static_cast<int32_t>(state().windows.size());
}

Ref<Window> WindowList::At(int32_t index) {
    auto& v = state().windows;
    // Out of range gives nil: with two windows, At(2) and At(-1) both return nothing.
    if (index < 0 || index >= static_cast<int32_t>(v.size())) return nullptr;
    return v[static_cast<size_t>(index)];
}

Ref<Window> WindowList::Front() {
    return At(0);
}

void WindowList::OnRemoved(std::function<void()> hook) {
    state().removed = std::move(hook);
}

// The removed hook is not run here.
void WindowList::Clear() {
    state().windows.clear();
}

}  // namespace fw
