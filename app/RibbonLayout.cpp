#include "RibbonLayout.h"

#include "CommandId.h"

using K = RibbonControlKind;

const std::vector<RibbonTab>& RibbonTabs()
{
    static const std::vector<RibbonTab> tabs = {
        {"&Home",
         {
             {"&File",
              CommandId::Open,
              {{CommandId::New},
               {CommandId::Open, K::OpenButton},
               {CommandId::Close},
               {CommandId::Save, K::SplitButton, {CommandId::Save, CommandId::SaveAs, CommandId::SaveAll}}}},
             {"View", CommandId::ViewAsHex, {{CommandId::ViewAsHex}, {CommandId::ViewAsText}}},
             {"Web",
              CommandId::WebGet,
              {{CommandId::UrlBox, K::UrlBox}, {CommandId::ProxyMode, K::ProxyModeBox}, {CommandId::ProxyAddress, K::ProxyAddressBox},
               {CommandId::WebGet, K::Large, {}, true}}},
         }},
        {"&Edit",
         {
             {"&Clipboard", CommandId::Paste, {{CommandId::Paste}, {CommandId::Cut, K::Small, {}, true}, {CommandId::Copy, K::Small}}},
             {"&Editing", CommandId::Undo, {{CommandId::Undo}, {CommandId::Redo}, {CommandId::SelectPopup, K::Popup, {CommandId::SelectAll}, false, "&Select"}}},
         }},
        {"&Search",
         {
             {"&Editing", CommandId::Find, {{CommandId::Find}, {CommandId::FindInFolders}, {CommandId::FindInProject}, {CommandId::GoTo}}},
             {"Bookmarks", CommandId::SetBookmark, {{CommandId::SetBookmark}, {CommandId::NextBookmark}, {CommandId::PreviousBookmark}}},
         }},
        {"&Plugins", {{"Plugins", CommandId::PluginsGroup, {{CommandId::PluginGallery, K::Gallery}}}}},
        {"&Windows",
         {
             {"Tabs", CommandId::NewHorizontalTabGroup, {{CommandId::NewHorizontalTabGroup}, {CommandId::NewVerticalTabGroup}}},
             {"File",
              CommandId::Close,
              {{CommandId::CloseTab}, {CommandId::CloseAllButThis}, {CommandId::CloseAll}, {CommandId::FileProperties, K::Large, {}, true}}},
         }},
        {"He&lp", {{"Help", CommandId::About, {{CommandId::Help}, {CommandId::About}}}}},
    };
    return tabs;
}

const std::vector<CommandId>& ApplicationMenuCommands()
{
    static const std::vector<CommandId> commands = {CommandId::Save, CommandId::Open, CommandId::Exit};
    return commands;
}
