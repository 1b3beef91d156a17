#include "hexview/HexClipboardText.h"

namespace orbvane {

QByteArray HexText(const uint8_t* bytes, int64_t count)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray out;
    if (count <= 0)
        return out;
    out.resize(qsizetype(count * 3 - 1));
    char* p = out.data();
    for (int64_t i = 0; i < count; ++i) {
        if (i > 0)
            *p++ = ' ';
        *p++ = digits[bytes[i] >> 4];
        *p++ = digits[bytes[i] & 0xF];
    }
    return out;
}

}  // namespace orbvane
