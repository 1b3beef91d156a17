#pragma once
// The ribbon's tabs, groups and controls, in order.
#include "CommandId.h"
#include <vector>

enum class RibbonControlKind {
    Large,
    Small,
    SplitButton,  // items: the commands of its popup (the first is the button's own)
    Popup,        // items: the commands of its popup
    OpenButton,   // the Open button with the recent files
    UrlBox,
    ProxyModeBox,
    ProxyAddressBox,
    Gallery,
};

struct RibbonControl {
    CommandId id;
    RibbonControlKind kind = RibbonControlKind::Large;
    std::vector<CommandId> items = {};
    bool newColumn = false;  // starts a new column of the group
    const char* caption = nullptr;  // when not the command's own caption
};

struct RibbonGroup {
    const char* caption;
    CommandId icon;
    std::vector<RibbonControl> controls;
};

struct RibbonTab {
    const char* caption;
    std::vector<RibbonGroup> groups;
};

const std::vector<RibbonTab>& RibbonTabs();
// The application button's menu.
const std::vector<CommandId>& ApplicationMenuCommands();
