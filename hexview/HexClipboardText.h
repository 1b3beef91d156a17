#pragma once
// The texts the hex control puts on the clipboard.
#include <QByteArray>

#include <cstdint>

namespace orbvane {

// Two uppercase hex digits per byte, single blanks between, no trailing blank: "4D 5A 90".
QByteArray HexText(const uint8_t* bytes, int64_t count);

}  // namespace orbvane
