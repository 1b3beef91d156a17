/*
 * Builds the ribbon's tabs once from kGroups and the command table. Each group entry collects, in
 * table order, the commands whose ribbon place names its tab and group, and each one becomes a
 * control whose popup lists the commands that name it in popupOf. Consecutive entries with the
 * same tab caption share one tab. The application menu is a fixed list beside it.
 */
#include "commands/RibbonLayout.h"

#include <cstring>

namespace orbvane {

namespace {

// The tabs and their groups in order; the controls come from the command table.
struct GroupPlace {
    const char* tab;
    const char* group;
    CommandId icon;
};

const GroupPlace kGroups[] = {
    {"&Home", "&File", CommandId::Open},
    {"&Home", "View", CommandId::ViewAsHex},
    {"&Home", "Web", CommandId::WebGet},
    {"&Edit", "&Clipboard", CommandId::Paste},
    {"&Edit", "&Editing", CommandId::Undo},
    {"&Search", "&Editing", CommandId::Find},
    {"&Search", "Bookmarks", CommandId::SetBookmark},
    {"&Search", "Analysis", CommandId::ScanWithYara},
    {"&Plugins", "Plugins", CommandId::PluginsGroup},
    {"&Windows", "Tabs", CommandId::NewHorizontalTabGroup},
    {"&Windows", "File", CommandId::Close},
    {"He&lp", "Help", CommandId::About},
};

// Matches "tab/group" against the entry. For tab "&Home" (length 5) and group "View", "&Home/View"
// passes because character 5 is '/' and the rest equals "View". A command with no group of its own
// never matches.
bool IsIn(const RibbonPlace& place, const GroupPlace& group)
{
    if (!place.group)
        return false;
    const size_t tabLength = std::strlen(group.tab);
    return std::strncmp(place.group, group.tab, tabLength) == 0 && place.group[tabLength] == '/' &&
           std::strcmp(place.group + tabLength + 1, group.group) == 0;
}

RibbonControl ControlFor(const CommandInfo& info)
{
    RibbonControl control{info.id, info.ribbon.kind, {}, info.ribbon.newColumn};
    if (info.ribbon.kind == RibbonControlKind::SplitButton)
        control.items.push_back(info.id);
    for (const CommandInfo& other : Commands())
        if (other.ribbon.popupOf == info.id)
            control.items.push_back(other.id);
    return control;
}

std::vector<RibbonTab> BuildTabs()
{
    std::vector<RibbonTab> tabs;
    for (const GroupPlace& place : kGroups) {
        // Only the previous tab is compared, so a tab's groups must be adjacent in kGroups.
        // "&Editing" under "&Edit" and under "&Search" stays two groups in two tabs.
        if (tabs.empty() || std::strcmp(tabs.back().caption, place.tab) != 0)
            tabs.push_back({place.tab, {}});
        RibbonGroup group{place.group, place.icon, {}};
        for (const CommandInfo& info : Commands())
            if (IsIn(info.ribbon, place))
                group.controls.push_back(ControlFor(info));
        tabs.back().groups.push_back(std::move(group));
    }
    return tabs;
}

}  // namespace

const std::vector<RibbonTab>& RibbonTabs()
{
    // Built on the first call and kept for the rest of the run.
    static const std::vector<RibbonTab> tabs = BuildTabs();
    return tabs;
}

const std::vector<CommandId>& ApplicationMenuCommands()
{
    static const std::vector<CommandId> commands = {CommandId::Save, CommandId::Open, CommandId::Exit};
    return commands;
}

}  // namespace orbvane
