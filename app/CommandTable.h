#pragma once
// Every command registered once: its text ("description\ncaption", or one text serving as
// both), its keys and its picture. The frame's actions, the ribbon and the menus read it; the
// frame adds each command's enabled test and action beside it.
#include "CommandId.h"
#include <QString>
#include <vector>

struct CommandInfo {
    CommandId id;
    const char* text;
    const char* keys;  // portable key sequence text, empty when none
    int icon = -1;     // a QStyle::StandardPixmap of the desktop's style, -1 when none
};

const std::vector<CommandInfo>& Commands();
// nullptr for an unknown id.
const CommandInfo* FindCommand(CommandId id);
QString CommandCaption(CommandId id);
QString CommandDescription(CommandId id);
