#pragma once
// Command numbers the hex control handles or passes on (the program's command table).
enum HexCommand {
    CmdSetBookmark = 290,
    CmdPreviousBookmark = 291,
    CmdNextBookmark = 292,
    CmdDeleteBookmark = 295,
    CmdViewAsText = 218,
    CmdSave = 57603,
    CmdFind = 57636,
    CmdFindNext = 4600,
    CmdGoTo = 7107,
    CmdErase = 57632,
    CmdCopy = 57634,
    CmdCut = 57635,
    CmdPaste = 57637,
    CmdSelectAll = 57642,
    CmdUndo = 57643,
    CmdRedo = 57644,
    CmdDecodeFirst = 12141,
    CmdDecodeLast = 12149,
    CmdPluginFirst = 20000,
    CmdPluginLast = 21000,
};
