/*
 * Maps each operation value to its display name, its short name and whether it needs a key,
 * through one table indexed by that value. The same table supplies the names for the decode pane's
 * grouped list. Lookups by value check the range first and give nullptr or false outside it;
 * lookup by short name scans the table.
 */
#include "decode/DecodeOperation.h"

namespace orbvane {

namespace {

struct OperationNames {
    const char* display;
    const char* shortName;
    bool needsKey;
};

// Indexed by DecodeOperation value, so the rows must stay in enum order: row 5 is Invert because
// DecodeInvert is 5.
const OperationNames kOperations[kDecodeOperationCount] = {
    {"Add", "add", true},
    {"Sub", "sub", true},
    {"And", "and", true},
    {"Or", "or", true},
    {"Xor", "xor", true},
    {"Invert", "invert", false},
    {"Shift Left", "shl", true},
    {"Shift Right", "shr", true},
    {"Rotate Left", "rol", true},
    {"Rotate Right", "ror", true},
    {"Base64", "base64", false},
    {"Inflate", "inflate", false},
    {"JavaScript Escapes", "ucs", false},
    {"Compute MD5", "md5", false},
    {"ASCII to Hex", "ascii_to_hex", false},
    {"Hex to ASCII", "hex_to_ascii", false},
    {"UTF-8 to UTF-16LE", "utf8_to_utf16", false},
    {"UTF-16LE to UTF-8", "utf16_to_utf8", false},
};

bool IsOperation(int operation)
{
    return operation >= 0 && operation < kDecodeOperationCount;
}

} // namespace

const char* DecodeOperationDisplayName(int operation)
{
    return IsOperation(operation) ? kOperations[operation].display : nullptr;
}

const char* DecodeOperationShortName(int operation)
{
    return IsOperation(operation) ? kOperations[operation].shortName : nullptr;
}

bool DecodeOperationNeedsKey(int operation)
{
    return IsOperation(operation) && kOperations[operation].needsKey;
}

int DecodeOperationFromName(const std::string& shortName)
{
    // A linear scan of the 18 rows with exact comparison, so "SHL" gives -1.
    for (int op = 0; op < kDecodeOperationCount; ++op) {
        if (shortName == kOperations[op].shortName)
            return op;
    }
    return -1;
}

const std::vector<DecodeChoice>& DecodePaneChoices()
{
    // Built once, on the first call, by an immediately invoked lambda; C++ runs this static
    // initialization once even when callers arrive concurrently.
    static const std::vector<DecodeChoice> choices = [] {
        const std::vector<std::pair<const char*, std::vector<int>>> groups = {
            {"Binary", {DecodeAdd, DecodeSub, DecodeAnd, DecodeOr, DecodeXor, DecodeInvert}},
            {"Shift", {DecodeShiftLeft, DecodeShiftRight, DecodeRotateLeft, DecodeRotateRight}},
            {"Hash", {DecodeComputeMd5}},
            {"Built-in", {DecodeInflate, DecodeBase64, DecodeJavaScriptEscapes}},
            {"Convert", {DecodeAsciiToHex, DecodeHexToAscii, DecodeUtf8ToUtf16, DecodeUtf16ToUtf8}},
        };
        std::vector<DecodeChoice> list;
        for (const auto& [heading, operations] : groups) {
            // Heading rows carry -1, so callers can tell them from operations; the five groups
            // list all 18 operations once each, 23 rows in all.
            list.push_back({heading, -1});
            for (int op : operations)
                list.push_back({kOperations[op].display, op});
        }
        return list;
    }();
    return choices;
}

}  // namespace orbvane
