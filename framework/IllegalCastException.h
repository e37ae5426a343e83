// A checked conversion to a class that the object is not.
#pragma once

#include "framework/RuntimeException.h"

namespace fw {

class IllegalCastException : public RuntimeException {
public:
    explicit IllegalCastException(const std::string& message = "") : RuntimeException(message) {}
    const char* ClassName() const noexcept override { return "IllegalCastException"; }
};

}  // namespace fw
