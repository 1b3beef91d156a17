#pragma once
// The "Decode" submenu of the hex and text controls' context menus: the key-less operations,
// each a command that the view runs on its selection with an empty key. The submenu is enabled
// only while the selection holds at least one byte.
#include "decode/DecodeOperation.h"

#include <vector>

namespace orbvane {

struct DecodeMenuCommand {
    int commandId;
    const char* menuText;
    DecodeOperation operation;
};

// In menu order.
const std::vector<DecodeMenuCommand>& DecodeMenuCommands();
// The operation of a submenu command, or -1 for any other command id.
int DecodeOperationForCommand(int commandId);

}  // namespace orbvane
