// Counted references whose access through nil throws instead of crashing.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "framework/IllegalCastException.h"
#include "framework/NilObjectException.h"

namespace fw {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(std::shared_ptr<T> p) : p_(std::move(p)) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : p_(other.Shared()) {}

    T* operator->() const { return &Get(); }
    T& operator*() const { return Get(); }
    T& Get() const {
        if (!p_) throw NilObjectException("nil object");
        return *p_;
    }
    T* Raw() const { return p_.get(); }
    const std::shared_ptr<T>& Shared() const { return p_; }
    bool IsNil() const { return !p_; }
    explicit operator bool() const { return static_cast<bool>(p_); }
    void Reset() { p_.reset(); }

    template <class U>
    bool operator==(const Ref<U>& o) const {
        return p_.get() == o.Raw();
    }
    bool operator==(std::nullptr_t) const { return !p_; }

private:
    std::shared_ptr<T> p_;
};

template <class T, class... Args>
Ref<T> New(Args&&... args) {
    return Ref<T>(std::make_shared<T>(std::forward<Args>(args)...));
}

// Checked conversion: nil stays nil, an object of another class throws.
template <class T, class U>
Ref<T> Cast(const Ref<U>& r) {
    if (r.IsNil()) return Ref<T>();
    auto p = std::dynamic_pointer_cast<T>(r.Shared());
    if (!p) throw IllegalCastException("illegal cast");
    return Ref<T>(p);
}

// A reference to an object that is already owned by a shared_ptr.
template <class T>
Ref<T> RefTo(T& object) {
    return Ref<T>(std::static_pointer_cast<T>(object.shared_from_this()));
}

}  // namespace fw
