// Base of every failure that the platform layer reports to the system's code.
#pragma once

#include <stdexcept>
#include <string>

namespace fw {

class RuntimeException : public std::runtime_error {
public:
    explicit RuntimeException(const std::string& message = "") : std::runtime_error(message) {}
    // The class name shown by the unhandled-exception report.
    virtual const char* ClassName() const noexcept { return "RuntimeException"; }
};

}  // namespace fw
