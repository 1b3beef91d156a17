#pragma once
// Every command registered once: its text ("description\ncaption", or one text serving as
// both), its keys, its picture and its place on the ribbon. The frame's actions, the ribbon
// and the controls' menus read it; the frame adds each command's enabled test and action.
#include "commands/CommandId.h"
#include <QString>
#include <vector>

namespace orbvane {

enum class RibbonControlKind {
    Large,
    Small,
    SplitButton,  // its popup lists the command itself, then those placed in it
    Popup,        // its popup lists the commands placed in it
    OpenButton,   // the Open button with the recent files
    UrlBox,
    ProxyModeBox,
    ProxyAddressBox,
    Gallery,
};

struct RibbonPlace {
    // "tab/group" by their captions; nullptr when the command has no control of its own.
    const char* group = nullptr;
    RibbonControlKind kind = RibbonControlKind::Large;
    bool newColumn = false;  // starts a new column of small controls in its group
    // Listed in the popup of that control instead (0: in no popup).
    CommandId popupOf = CommandId(0);
};

struct CommandInfo {
    CommandId id;
    const char* text;
    const char* keys;  // portable key sequence text, empty when none
    int icon = -1;     // a QStyle::StandardPixmap of the desktop's style, -1 when none
    RibbonPlace ribbon = {};
};

// In ribbon order: within a group, controls come in the order of this table.
const std::vector<CommandInfo>& Commands();
// nullptr for an unknown id.
const CommandInfo* FindCommand(CommandId id);
QString CommandCaption(CommandId id);
QString CommandDescription(CommandId id);

}  // namespace orbvane
