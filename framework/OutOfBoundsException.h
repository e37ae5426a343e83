// A size or index outside what the platform accepts.
#pragma once

#include "framework/RuntimeException.h"

namespace fw {

class OutOfBoundsException : public RuntimeException {
public:
    explicit OutOfBoundsException(const std::string& message = "") : RuntimeException(message) {}
    const char* ClassName() const noexcept override { return "OutOfBoundsException"; }
};

}  // namespace fw
