/*
 * Holds the Decode submenu's command table, built once on first use, and maps a command id back to
 * its operation by a linear search of that table.
 */
#include "decode/DecodeMenu.h"

namespace orbvane {

const std::vector<DecodeMenuCommand>& DecodeMenuCommands()
{
    static const std::vector<DecodeMenuCommand> commands = {
        {12141, "Invert", DecodeInvert},
        {12142, "Compute MD5", DecodeComputeMd5},
        {12143, "Inflate", DecodeInflate},
        {12144, "Base64", DecodeBase64},
        {12145, "JavaScript Escapes", DecodeJavaScriptEscapes},
        {12146, "ASCII to Hex", DecodeAsciiToHex},
        {12147, "Hex to ASCII", DecodeHexToAscii},
        {12148, "UTF8 to UTF16LE", DecodeUtf8ToUtf16},
        {12149, "UTF16LE to UTF8", DecodeUtf16ToUtf8},
    };
    return commands;
}

// Returns an int rather than the enum so that -1 can mark an id not in the table.
int DecodeOperationForCommand(int commandId)
{
    for (const auto& command : DecodeMenuCommands()) {
        if (command.commandId == commandId)
            return command.operation;
    }
    return -1;
}

}  // namespace orbvane
