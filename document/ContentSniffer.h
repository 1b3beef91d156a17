#pragma once
// Picks the view a file first opens in from the head of its bytes.
#include <cstdint>

namespace orbvane {

enum class ViewMode { None, Hex, Text };

// Over the first min(length, 2048) bytes: text when at least 75 percent are text bytes
// (0x20..0x7C, tab, LF, CR) and under 11 percent are zero bytes, or when empty.
ViewMode SniffViewMode(const uint8_t* data, int64_t length);
const char* ViewModeName(ViewMode mode);

}  // namespace orbvane
