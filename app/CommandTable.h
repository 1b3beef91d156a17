#pragma once
// The string of every command ("description\ncaption", or one text serving as both) and the
// frame's accelerator keys.
#include <QString>
#include <vector>

struct CommandInfo {
    int id;
    const char* text;
    const char* keys;  // portable key sequence text, empty when none
};

const std::vector<CommandInfo>& Commands();
// nullptr for an unknown id.
const CommandInfo* FindCommand(int id);
QString CommandCaption(int id);
QString CommandDescription(int id);
