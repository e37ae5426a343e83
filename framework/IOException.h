// An input or output failure of a file or stream.
#pragma once

#include "framework/RuntimeException.h"

namespace fw {

class IOException : public RuntimeException {
public:
    explicit IOException(const std::string& message = "") : RuntimeException(message) {}
    const char* ClassName() const noexcept override { return "IOException"; }
};

}  // namespace fw
