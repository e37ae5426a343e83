// Whether the installed fonts can show the application's texts.
#pragma once

#include <string>
#include <vector>

namespace fw {

class FontCoverage {
public:
    // The characters of the texts that no installed font has, each once, in the order met (UTF-8): the
    // toolkit can show them only as empty boxes.
    static std::string Missing(const std::vector<std::string>& texts);
    // When Missing finds any, says so on standard error in one line that names the font package to install;
    // once per process.
    static void ReportMissing(const std::vector<std::string>& texts);
};

}  // namespace fw
