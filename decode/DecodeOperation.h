#pragma once
// The eighteen decode operations. Their numeric values are part of the interface: the decode
// pane stores them as its choices and the context-menu commands map onto them.
#include <string>
#include <vector>

namespace orbvane {

enum DecodeOperation {
    DecodeAdd = 0,
    DecodeSub = 1,
    DecodeAnd = 2,
    DecodeOr = 3,
    DecodeXor = 4,
    DecodeInvert = 5,
    DecodeShiftLeft = 6,
    DecodeShiftRight = 7,
    DecodeRotateLeft = 8,
    DecodeRotateRight = 9,
    DecodeBase64 = 10,
    DecodeInflate = 11,
    DecodeJavaScriptEscapes = 12,
    DecodeComputeMd5 = 13,
    DecodeAsciiToHex = 14,
    DecodeHexToAscii = 15,
    DecodeUtf8ToUtf16 = 16,
    DecodeUtf16ToUtf8 = 17,
};

constexpr int kDecodeOperationCount = 18;

// Display name (decode pane), e.g. "Shift Left"; nullptr outside 0..17.
const char* DecodeOperationDisplayName(int operation);
// Short name (script API, orbvane-cli), e.g. "shl"; nullptr outside 0..17.
const char* DecodeOperationShortName(int operation);
// Whether the operation does nothing without key bytes.
bool DecodeOperationNeedsKey(int operation);
// The operation with this short name (exact, case-sensitive), or -1.
int DecodeOperationFromName(const std::string& shortName);

// The decode pane's list: group headings (value -1) followed by their operations.
struct DecodeChoice {
    const char* text;
    int value;
};
const std::vector<DecodeChoice>& DecodePaneChoices();

}  // namespace orbvane
