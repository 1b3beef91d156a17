#include "headers/TextFormat.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace orbvane {

std::string FormatText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    char small[256];  // most texts fit; longer ones are formatted a second time
    int length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0 && size_t(length) < sizeof small) {
        text.assign(small);  // stops at a NUL that a %c may have written
    } else if (length > 0) {
        std::vector<char> buffer(size_t(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data());
    }
    va_end(args);
    return text;
}

}  // namespace orbvane
