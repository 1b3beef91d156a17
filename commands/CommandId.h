#pragma once
// Every command of the program, with the number the ribbon, the menus, the keys and the
// handlers share. Numbers in the plugin range (PluginFirst..PluginLast) and the recent-file
// range name entries made at run time.

namespace orbvane {

enum class CommandId : int {
    CloseTab = 10,
    CloseAllButThis = 11,
    CloseAll = 12,
    FileProperties = 13,
    OpenContainingFolder = 14,
    SaveAll = 15,
    CopyFullPath = 16,
    SelectPopup = 108,
    UrlBox = 117,
    ViewAsHex = 217,
    ViewAsText = 218,
    SwitchNumberFormat = 230,
    ExtractVbaScript = 251,
    PluginsGroup = 261,
    Help = 273,
    SetBookmark = 290,
    PreviousBookmark = 291,
    NextBookmark = 292,
    RemoveAllBookmarks = 293,
    DeleteBookmark = 295,
    RecentProjectFirst = 410,
    Logo = 1000,
    ProxyMode = 1200,
    ProxyAddress = 1201,
    WebGet = 1202,
    FindNext = 4600,
    OpenHeaderFile = 5000,
    SwitchByteOrder = 5001,
    FindInFolders = 5002,
    FindInProject = 5003,
    ScanWithYara = 5004,
    GoTo = 7107,
    NewHorizontalTabGroup = 9157,
    NewVerticalTabGroup = 9158,
    DecodeFirst = 12141,
    DecodeLast = 12149,
    PluginFirst = 20000,
    PluginLast = 21000,
    PluginGallery = 32785,
    New = 57600,
    Open = 57601,
    Close = 57602,
    Save = 57603,
    SaveAs = 57604,
    RecentFileFirst = 57616,
    RecentFileLast = 57625,
    Erase = 57632,
    Copy = 57634,
    Cut = 57635,
    Find = 57636,
    Paste = 57637,
    SelectAll = 57642,
    Undo = 57643,
    Redo = 57644,
    About = 57664,
    Exit = 57665,
    NextPane = 57680,
    PreviousPane = 57681,
};

constexpr int Id(CommandId id) { return static_cast<int>(id); }
constexpr CommandId CommandAt(CommandId first, int offset) { return static_cast<CommandId>(Id(first) + offset); }
constexpr bool InRange(int id, CommandId first, CommandId last) { return id >= Id(first) && id <= Id(last); }

}  // namespace orbvane
