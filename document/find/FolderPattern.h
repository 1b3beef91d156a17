#pragma once
// The find-in-folders reading of its search text (UTF-8).
//
// A text that begins with "0x" or ends with 'h' is a hexadecimal pattern: the "0x" and the
// final 'h' are removed and the rest is read two digits at a time, each pair one byte, high
// digit first; blanks between pairs are skipped and a last lone digit is a byte of its own
// value. A text that looks hexadecimal by that rule but is not (a word ending in 'h' such
// as "push", or "0xZZ") is searched as its text instead, and says so in `note`; every
// valid hexadecimal pattern keeps its meaning. Every other text is searched as its UTF-8
// bytes (ASCII characters are their own byte values).
#include <QByteArray>
#include <string>

namespace orbvane {

struct FolderPattern {
    QByteArray bytes;
    bool isHex = false;
    bool hexReadAsText = false;  // looked hexadecimal but was not, so the text itself is searched
    std::string note;            // why, when hexReadAsText
    std::string error;           // set when the text gives no usable pattern (an empty text)
};

FolderPattern ReadFolderPattern(const std::string& utf8Text);

}  // namespace orbvane
