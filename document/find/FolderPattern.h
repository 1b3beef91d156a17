#pragma once
// The find-in-folders reading of its search text (UTF-8).
//
// A text that begins with "0x" or ends with 'h' is a hexadecimal pattern: the "0x" and the
// final 'h' are removed and the rest is read two digits at a time, each pair one byte, high
// digit first; blanks between pairs are skipped and a last lone digit is a byte of its own
// value. Any other character makes the pattern invalid. Every other text is searched as its
// UTF-8 bytes (ASCII characters are their own byte values).
#include <QByteArray>
#include <string>

struct FolderPattern {
    QByteArray bytes;
    bool isHex = false;
    std::string error;  // set when the text gives no usable pattern
};

FolderPattern ReadFolderPattern(const std::string& utf8Text);
