// Small text helpers of the framework's sources (not part of its interface):
// ASCII case and the trimming of blanks, tabs and line ends, by the short
// names the framework's scripts use for the host's helpers.
#pragma once

#include <string>

#include "host/text.h"

namespace framework::text {

inline std::string lower(std::string s) { return host::text::lowerAscii(std::move(s)); }
inline std::string upper(std::string s) { return host::text::upperAscii(std::move(s)); }
inline std::string trim(const std::string& s) { return host::text::trimSpace(s); }
inline std::string trimRight(const std::string& s) { return host::text::trimSpaceRight(s); }

}  // namespace framework::text
