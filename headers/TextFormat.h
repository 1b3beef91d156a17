#pragma once
// printf-style formatting into a std::string, for the fixed texts of rows and diagnostics.
#include <string>

namespace orbvane {

std::string FormatText(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

}  // namespace orbvane
