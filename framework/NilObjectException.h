// An access through a nil reference.
#pragma once

#include "framework/RuntimeException.h"

namespace fw {

class NilObjectException : public RuntimeException {
public:
    explicit NilObjectException(const std::string& message = "") : RuntimeException(message) {}
    const char* ClassName() const noexcept override { return "NilObjectException"; }
};

}  // namespace fw
