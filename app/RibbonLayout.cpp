#include "RibbonLayout.h"

#include "CommandIds.h"

using K = RibbonControlKind;

const std::vector<RibbonTab>& RibbonTabs()
{
    static const std::vector<RibbonTab> tabs = {
        {"&Home",
         {
             {"&File",
              CmdFileOpen,
              {{CmdFileNew},
               {CmdFileOpen, K::OpenButton},
               {CmdFileClose},
               {CmdFileSave, K::SplitButton, {CmdFileSave, CmdFileSaveAs, CmdFileSaveAll}}}},
             {"View", CmdViewAsHex, {{CmdViewAsHex}, {CmdViewAsText}}},
             {"Web",
              CmdWebGet,
              {{CmdUrlBox, K::UrlBox}, {CmdProxyMode, K::ProxyModeBox}, {CmdProxyAddress, K::ProxyAddressBox},
               {CmdWebGet, K::Large, {}, true}}},
         }},
        {"&Edit",
         {
             {"&Clipboard", CmdPaste, {{CmdPaste}, {CmdCut, K::Small, {}, true}, {CmdCopy, K::Small}}},
             {"&Editing", CmdUndo, {{CmdUndo}, {CmdRedo}, {108, K::Popup, {CmdSelectAll}, false, "&Select"}}},
         }},
        {"&Search",
         {
             {"&Editing", CmdFind, {{CmdFind}, {CmdFindInFolders}, {CmdFindInProject}, {CmdGoTo}}},
             {"Bookmarks", CmdSetBookmark, {{CmdSetBookmark}, {CmdNextBookmark}, {CmdPreviousBookmark}}},
         }},
        {"&Plugins", {{"Plugins", 261, {{CmdPluginGallery, K::Gallery}}}}},
        {"&Windows",
         {
             {"Tabs", CmdNewHorizontalTabGroup, {{CmdNewHorizontalTabGroup}, {CmdNewVerticalTabGroup}}},
             {"File",
              CmdFileClose,
              {{CmdTabClose}, {CmdTabCloseAllButThis}, {CmdTabCloseAll}, {CmdTabFileProperties, K::Large, {}, true}}},
         }},
        {"He&lp", {{"Help", CmdAbout, {{CmdHelp}, {CmdAbout}}}}},
    };
    return tabs;
}

const std::vector<int>& ApplicationMenuCommands()
{
    static const std::vector<int> commands = {CmdFileSave, CmdFileOpen, CmdExit};
    return commands;
}
