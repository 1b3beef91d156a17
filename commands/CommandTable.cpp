/*
 * Holds the program's one table of commands and the lookups over it. Each entry has a CommandId, a
 * text, a shortcut string, a QStyle standard pixmap or -1, and optionally a ribbon group path with
 * a RibbonControlKind. The table is built on the first call to Commands and lives until the
 * program ends. FindCommand searches it by id. CommandCaption and CommandDescription split an
 * entry's text at its first newline into the parts after and before it.
 */
#include "commands/CommandTable.h"

#include "commands/CommandId.h"

#include <QStyle>

#include <algorithm>

namespace orbvane {

// A function-local static, built once on first use (C++ makes that initialization thread-safe) and
// never changed afterwards, so references and pointers into it stay valid for the program's life.
const std::vector<CommandInfo>& Commands()
{
    using K = RibbonControlKind;
    // Entries with a null group carry another CommandId as their last field: SaveAs and SaveAll
    // name Save, and SelectAll names SelectPopup. Entries with only three fields have no pixmap
    // and no group. No id in the plugin, recent-file or decode ranges appears here.
    static const std::vector<CommandInfo> commands = {
        {CommandId::New, "Create a new document\nNew", "Ctrl+N", QStyle::SP_FileIcon, {"&Home/&File"}},
        {CommandId::Open, "Open an existing document\nOpen", "Ctrl+O", QStyle::SP_DialogOpenButton, {"&Home/&File", K::OpenButton}},
        {CommandId::Close, "Close the active document\nClose", "Ctrl+W", QStyle::SP_DialogCloseButton, {"&Home/&File"}},
        {CommandId::Save, "Save the active document\nSave", "Ctrl+S", QStyle::SP_DialogSaveButton, {"&Home/&File", K::SplitButton}},
        {CommandId::SaveAs, "Save the active document with a new name\nSave As", "", QStyle::SP_DialogSaveButton, {nullptr, K::Large, false, CommandId::Save}},
        {CommandId::SaveAll, "Save all open documents\nSave All", "Ctrl+Shift+S", QStyle::SP_DialogSaveButton, {nullptr, K::Large, false, CommandId::Save}},
        {CommandId::Exit, "Quit the application; prompts to save documents\nExit", "", QStyle::SP_DialogCancelButton},
        {CommandId::ViewAsHex, "Change view to hex\nView as Hex", "Ctrl+H", QStyle::SP_FileDialogDetailedView, {"&Home/View"}},
        {CommandId::ViewAsText, "Change view to text\nView as Text", "Ctrl+T", QStyle::SP_FileDialogContentsView, {"&Home/View"}},
        {CommandId::UrlBox, "Enter a URL here\nURL", "", -1, {"&Home/Web", K::UrlBox}},
        {CommandId::ProxyMode, "Choose how to reach the web\nProxy", "", -1, {"&Home/Web", K::ProxyModeBox}},
        {CommandId::ProxyAddress, "Enter your proxy as [Server:Port] here\nProxy Address", "", -1, {"&Home/Web", K::ProxyAddressBox}},
        {CommandId::WebGet, "Download the address of the URL box\nGet", "", QStyle::SP_ArrowDown, {"&Home/Web", K::Large, true}},
        {CommandId::Paste, "Insert Clipboard contents\nPaste", "", QStyle::SP_DialogApplyButton, {"&Edit/&Clipboard"}},
        {CommandId::Cut, "Cut the selection and put it on the Clipboard\nCut", "", -1, {"&Edit/&Clipboard", K::Small, true}},
        {CommandId::Copy, "Copy the selection and put it on the Clipboard\nCopy", "", -1, {"&Edit/&Clipboard", K::Small}},
        {CommandId::Undo, "Undo the last action\nUndo", "", QStyle::SP_ArrowBack, {"&Edit/&Editing"}},
        {CommandId::Redo, "Redo the previously undone action\nRedo", "", QStyle::SP_ArrowForward, {"&Edit/&Editing"}},
        {CommandId::SelectPopup, "Select all or part of the document\n&Select", "", -1, {"&Edit/&Editing", K::Popup}},
        {CommandId::SelectAll, "Select the entire document\nSelect All", "", -1, {nullptr, K::Large, false, CommandId::SelectPopup}},
        {CommandId::Erase, "Erase the selection\nErase", ""},
        {CommandId::Find, "Find the specified text\nFind", "Ctrl+F", QStyle::SP_FileDialogContentsView, {"&Search/&Editing"}},
        {CommandId::FindNext, "Repeat the last search\nFind Next", "F3"},
        {CommandId::FindInFolders, "Find in Folders", "Ctrl+Shift+F", QStyle::SP_FileDialogContentsView, {"&Search/&Editing"}},
        {CommandId::FindInProject, "Find in Project", "", QStyle::SP_FileDialogContentsView, {"&Search/&Editing"}},
        {CommandId::GoTo, "Go To", "Ctrl+G", QStyle::SP_ArrowRight, {"&Search/&Editing"}},
        {CommandId::ScanWithYara, "Scan the document with YARA rule files\nScan with YARA Rules...", "", QStyle::SP_FileDialogListView, {"&Search/Analysis"}},
        {CommandId::SetBookmark, "Set Bookmark", "", QStyle::SP_DialogYesButton, {"&Search/Bookmarks"}},
        {CommandId::NextBookmark, "Next Bookmark", "F2", QStyle::SP_ArrowDown, {"&Search/Bookmarks"}},
        {CommandId::PreviousBookmark, "Previous Bookmark", "Shift+F2", QStyle::SP_ArrowUp, {"&Search/Bookmarks"}},
        {CommandId::DeleteBookmark, "Delete the bookmark under the caret\nDelete Bookmark", ""},
        {CommandId::RemoveAllBookmarks, "Remove All Bookmarks", "", QStyle::SP_TrashIcon},
        {CommandId::PluginGallery, "Plugins", "", QStyle::SP_ComputerIcon, {"&Plugins/Plugins", K::Gallery}},
        {CommandId::NewHorizontalTabGroup, "New Horizontal Tab Group", "", QStyle::SP_TitleBarShadeButton, {"&Windows/Tabs"}},
        {CommandId::NewVerticalTabGroup, "New Vertical Tab Group", "", QStyle::SP_TitleBarUnshadeButton, {"&Windows/Tabs"}},
        {CommandId::CloseTab, "Close", "", QStyle::SP_DialogCloseButton, {"&Windows/File"}},
        {CommandId::CloseAllButThis, "Close All But This", "", QStyle::SP_DialogDiscardButton, {"&Windows/File"}},
        {CommandId::CloseAll, "Close All", "", QStyle::SP_DialogDiscardButton, {"&Windows/File"}},
        {CommandId::FileProperties, "File Properties", "", QStyle::SP_FileDialogInfoView, {"&Windows/File", K::Large, true}},
        {CommandId::OpenContainingFolder, "Open Containing Folder", "", QStyle::SP_DirOpenIcon},
        {CommandId::CopyFullPath, "Copy Full Path", ""},
        {CommandId::Help, "Help", "F1", QStyle::SP_DialogHelpButton, {"He&lp/Help"}},
        {CommandId::About, "Display program information, version number and copyright\nAbout", "", QStyle::SP_MessageBoxInformation, {"He&lp/Help"}},
        {CommandId::SwitchByteOrder, "Switch Byte-Order\nSwitch Byte Order", "", QStyle::SP_BrowserReload},
        {CommandId::SwitchNumberFormat, "Switch Number Format", "", QStyle::SP_BrowserReload},
        {CommandId::OpenHeaderFile, "Open a Header-File (.h)", "", QStyle::SP_FileDialogNewFolder},
        {CommandId::ExtractVbaScript, "Extract VBA Script", ""},
        {CommandId::Logo, "Visit the Veltrane Homepage\n", ""},
        {CommandId::NextPane, "Switch to the next window pane\nNext Pane", "F6"},
        {CommandId::PreviousPane, "Switch back to the previous window pane\nPrevious Pane", "Shift+F6"},
    };
    return commands;
}

// Linear search in table order. It returns nullptr for an id with no entry, such as one in the
// plugin or recent-file range; with a repeated id, the first entry wins.
const CommandInfo* FindCommand(CommandId id)
{
    const auto& all = Commands();
    const auto it = std::find_if(all.begin(), all.end(), [id](const CommandInfo& c) { return c.id == id; });
    return it == all.end() ? nullptr : &*it;
}

// The part after the first newline, so "Create a new document\nNew" gives "New". Text without a
// newline, such as "Go To", is its own caption. The Logo entry's text ends in a newline, so its
// caption is empty.
QString CommandCaption(CommandId id)
{
    const CommandInfo* info = FindCommand(id);
    if (!info)
        return QString();
    // The table's texts are plain char strings, read byte for byte as Latin-1.
    const QString text = QString::fromLatin1(info->text);
    const int lf = text.indexOf('\n');
    return lf < 0 ? text : text.mid(lf + 1);
}

// The part before the first newline, so "Create a new document\nNew" gives "Create a new
// document"; text without a newline is returned whole, the same as its caption.
QString CommandDescription(CommandId id)
{
    const CommandInfo* info = FindCommand(id);
    if (!info)
        return QString();
    const QString text = QString::fromLatin1(info->text);
    const int lf = text.indexOf('\n');
    return lf < 0 ? text : text.left(lf);
}

}  // namespace orbvane
