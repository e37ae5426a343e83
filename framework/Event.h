// A named event raised to the one handler its holder attached; raising without a handler does nothing.
#pragma once

#include <functional>
#include <utility>

namespace fw {

template <class Signature>
class Event;

template <class R, class... Args>
class Event<R(Args...)> {
public:
    using Handler = std::function<R(Args...)>;

    void Attach(Handler h) { handler_ = std::move(h); }
    void Detach() { handler_ = nullptr; }
    bool IsAttached() const { return static_cast<bool>(handler_); }

    R Raise(Args... args) const {
        if (!handler_) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R{};
        }
        // A copy keeps the handler alive even if it re-attaches itself while running.
        Handler h = handler_;
        return h(std::forward<Args>(args)...);
    }

private:
    Handler handler_;
};

}  // namespace fw
