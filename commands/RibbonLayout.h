#pragma once
// The ribbon's tabs, groups and controls, in order, as the command table places them.
#include "commands/CommandTable.h"
#include <vector>

namespace orbvane {

struct RibbonControl {
    CommandId id;
    RibbonControlKind kind = RibbonControlKind::Large;
    std::vector<CommandId> items = {};  // the popup's commands
    bool newColumn = false;
};

struct RibbonGroup {
    const char* caption;
    CommandId icon;  // the picture of the group when the ribbon is too narrow to show it
    std::vector<RibbonControl> controls;
};

struct RibbonTab {
    const char* caption;
    std::vector<RibbonGroup> groups;
};

const std::vector<RibbonTab>& RibbonTabs();
// The application button's menu.
const std::vector<CommandId>& ApplicationMenuCommands();

}  // namespace orbvane
