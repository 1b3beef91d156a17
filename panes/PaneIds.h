#pragma once
// The docking panes of the main frame: id (also the string id of the title), title and
// the child id of the pane window.
#include <array>

namespace orbvane {

enum PaneId {
    PaneOutput = 227,
    PaneScripting = 224,
    PaneNavigation = 125,
    PaneStructures = 111,
    PaneDecode = 7190,
    PaneBookmarks = 300,
    PaneValues = 112,
    PaneCalculator = 225,
    PaneDisassembly = 7200,
};

struct PaneInfo {
    PaneId id;
    const char* title;
    int childId;
};

constexpr std::array<PaneInfo, 9> kPanes = {{
    {PaneOutput, "Output", 9},
    {PaneScripting, "Scripting", 2},
    {PaneNavigation, "Navigation", 4},
    {PaneStructures, "Structures", 0},
    {PaneDecode, "Decode", 6},
    {PaneBookmarks, "Bookmarks", 5},
    {PaneValues, "Values", 1},
    {PaneCalculator, "Calculator", 7},
    {PaneDisassembly, "Disassembly", 8},
}};

}  // namespace orbvane
