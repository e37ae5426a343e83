// The open windows, front to back; the list keeps each window alive until it closes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/Ref.h"

namespace fw {

class Window;

class WindowList {
public:
    static void Add(const Ref<Window>& w);
    static void Remove(Window* w);
    static void MoveToFront(Window* w);
    static int32_t Count();
    static Ref<Window> At(int32_t index);
    static Ref<Window> Front();
    // The frontmost open window of class T (the implicit instance of that class); nil when there is none.
    template <class T>
    static Ref<T> FindByClass() {
        for (int32_t i = 0; i < Count(); ++i)
            if (auto w = std::dynamic_pointer_cast<T>(At(i).Shared())) return Ref<T>(w);
        return nullptr;
    }
    // Called after a window left the list (the application quits when the last one went).
    static void OnRemoved(std::function<void()> hook);
    // Drops every window without closing it (shutdown).
    static void Clear();
};

}  // namespace fw
