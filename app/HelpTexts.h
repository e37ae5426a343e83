// The texts of the Help window's six pages.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Page 1 to 6, in the order of the window's tabs; another page number throws std::out_of_range.
const std::string& HelpPageText(int32_t page);
