// Handlers by item name.
#include "framework/MenuHandlers.h"

#include "framework/MenuItem.h"

namespace fw {

void MenuHandlers::Add(const std::string& name, std::function<bool()> handler) {
    handlers_[name] = [h = std::move(handler)](int32_t) { return h(); };
}

void MenuHandlers::Add(const std::string& name, std::function<bool(int32_t)> handler) {
    handlers_[name] = std::move(handler);
}

std::optional<bool> MenuHandlers::Run(const MenuItem& item) const {
    auto it = handlers_.find(item.Name());
    if (it == handlers_.end()) return std::nullopt;
    auto handler = it->second;  // a handler may replace the table while it runs
    return handler(item.Index());
}

}  // namespace fw
