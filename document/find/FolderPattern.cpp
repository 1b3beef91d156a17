#include "FolderPattern.h"

#include "HexDigits.h"

static bool EndsWith(const std::string& s, char c)
{
    return !s.empty() && s.back() == c;
}

FolderPattern ReadFolderPattern(const std::string& utf8Text)
{
    FolderPattern result;
    const bool hexPrefix = utf8Text.compare(0, 2, "0x") == 0;
    if (!hexPrefix && !EndsWith(utf8Text, 'h')) {
        result.bytes = QByteArray(utf8Text.data(), qsizetype(utf8Text.size()));
        if (result.bytes.isEmpty()) result.error = "The search text is empty.";
        return result;
    }
    result.isHex = true;
    std::string digits = hexPrefix ? utf8Text.substr(2) : utf8Text;
    if (EndsWith(digits, 'h')) digits.pop_back();
    size_t i = 0;
    while (i < digits.size()) {
        if (digits[i] == ' ') {
            ++i;
            continue;
        }
        const int high = HexDigitValue(digits[i]);
        const int low = i + 1 < digits.size() ? HexDigitValue(digits[i + 1]) : -2;
        if (high < 0 || low == -1) {
            result.bytes.clear();
            result.error = "'" + utf8Text + "' is not a hexadecimal pattern.";
            return result;
        }
        result.bytes.append(char(low == -2 ? high : high * 16 + low));
        i += 2;
    }
    if (result.bytes.isEmpty()) result.error = "The hexadecimal pattern holds no digits.";
    return result;
}
