// Menu handlers attached by item name; a handler of an item array receives the item's index.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace fw {

class MenuItem;

class MenuHandlers {
public:
    void Add(const std::string& name, std::function<bool()> handler);
    void Add(const std::string& name, std::function<bool(int32_t)> handler);
    bool Has(const std::string& name) const { return handlers_.count(name) != 0; }
    // Runs the handler for the item's name and returns what it returned; nullopt when none is attached.
    std::optional<bool> Run(const MenuItem& item) const;

private:
    std::map<std::string, std::function<bool(int32_t)>> handlers_;
};

}  // namespace fw
