/*
 * Keeps one table of commands, built on first use, and looks entries up by id with a linear
 * search. Each text holds a description and a caption separated by the first newline.
 * CommandCaption takes the part after the newline and CommandDescription the part before it; a
 * text with no newline serves as both. Entries written with only three values keep icon -1 from
 * the member default.
 */
#include "CommandTable.h"

#include "CommandId.h"

#include <QStyle>

#include <algorithm>

const std::vector<CommandInfo>& Commands()
{
    // A static local is built once, and its entries keep their addresses for the rest of the
    // process, which lets FindCommand return pointers into it.
    static const std::vector<CommandInfo> commands = {
        {CommandId::New, "Create a new document\nNew", "Ctrl+N", QStyle::SP_FileIcon},
        {CommandId::Open, "Open an existing document\nOpen", "Ctrl+O", QStyle::SP_DialogOpenButton},
        {CommandId::Close, "Close the active document\nClose", "Ctrl+W", QStyle::SP_DialogCloseButton},
        {CommandId::Save, "Save the active document\nSave", "Ctrl+S", QStyle::SP_DialogSaveButton},
        {CommandId::SaveAs, "Save the active document with a new name\nSave As", "", QStyle::SP_DialogSaveButton},
        {CommandId::SaveAll, "Save all open documents\nSave All", "Ctrl+Shift+S", QStyle::SP_DialogSaveButton},
        {CommandId::Exit, "Quit the application; prompts to save documents\nExit", "", QStyle::SP_DialogCancelButton},
        {CommandId::About, "Display program information, version number and copyright\nAbout", "", QStyle::SP_MessageBoxInformation},
        {CommandId::ViewAsHex, "Change view to hex\nView as Hex", "Ctrl+H", QStyle::SP_FileDialogDetailedView},
        {CommandId::ViewAsText, "Change view to text\nView as Text", "Ctrl+T", QStyle::SP_FileDialogContentsView},
        {CommandId::UrlBox, "Enter a URL here\nURL", ""},
        {CommandId::ProxyMode, "Choose how to reach the web\nProxy", ""},
        {CommandId::ProxyAddress, "Enter your proxy as [Server:Port] here\nProxy Address", ""},
        {CommandId::WebGet, "Download the address of the URL box\nGet", "", QStyle::SP_ArrowDown},
        {CommandId::Paste, "Insert Clipboard contents\nPaste", "", QStyle::SP_DialogApplyButton},
        {CommandId::Cut, "Cut the selection and put it on the Clipboard\nCut", ""},
        {CommandId::Copy, "Copy the selection and put it on the Clipboard\nCopy", ""},
        {CommandId::Undo, "Undo the last action\nUndo", "", QStyle::SP_ArrowBack},
        {CommandId::Redo, "Redo the previously undone action\nRedo", "", QStyle::SP_ArrowForward},
        {CommandId::SelectAll, "Select the entire document\nSelect All", ""},
        {CommandId::Find, "Find the specified text\nFind", "Ctrl+F", QStyle::SP_FileDialogContentsView},
        {CommandId::FindNext, "Repeat the last search\nFind Next", "F3"},
        {CommandId::FindInFolders, "Find in Folders", "Ctrl+Shift+F", QStyle::SP_FileDialogContentsView},
        {CommandId::FindInProject, "Find in Project", "", QStyle::SP_FileDialogContentsView},
        {CommandId::GoTo, "Go To", "Ctrl+G", QStyle::SP_ArrowRight},
        {CommandId::SetBookmark, "Set Bookmark", "", QStyle::SP_DialogYesButton},
        {CommandId::NextBookmark, "Next Bookmark", "", QStyle::SP_ArrowDown},
        {CommandId::PreviousBookmark, "Previous Bookmark", "", QStyle::SP_ArrowUp},
        {CommandId::PluginGallery, "Plugins", "", QStyle::SP_ComputerIcon},
        {CommandId::NewHorizontalTabGroup, "New Horizontal Tab Group", "", QStyle::SP_TitleBarShadeButton},
        {CommandId::NewVerticalTabGroup, "New Vertical Tab Group", "", QStyle::SP_TitleBarUnshadeButton},
        {CommandId::CloseTab, "Close", "", QStyle::SP_DialogCloseButton},
        {CommandId::CloseAllButThis, "Close All But This", "", QStyle::SP_DialogDiscardButton},
        {CommandId::CloseAll, "Close All", "", QStyle::SP_DialogDiscardButton},
        {CommandId::FileProperties, "File Properties", "", QStyle::SP_FileDialogInfoView},
        {CommandId::OpenContainingFolder, "Open Containing Folder", "", QStyle::SP_DirOpenIcon},
        {CommandId::CopyFullPath, "Copy Full Path", ""},
        {CommandId::Help, "Help", "F1", QStyle::SP_DialogHelpButton},
        {CommandId::SwitchByteOrder, "Switch Byte-Order\nSwitch Byte Order", "", QStyle::SP_BrowserReload},
        {CommandId::SwitchNumberFormat, "Switch Number Format", "", QStyle::SP_BrowserReload},
        {CommandId::OpenHeaderFile, "Open a Header-File (.h)", "", QStyle::SP_FileDialogNewFolder},
        {CommandId::Logo, "Visit the Veltrane Homepage\n", ""},
        {CommandId::NextPane, "Switch to the next window pane\nNext Pane", "F6"},
        {CommandId::PreviousPane, "Switch back to the previous window pane\nPrevious Pane", "Shift+F6"},
    };
    return commands;
}

const CommandInfo* FindCommand(CommandId id)
{
    const auto& all = Commands();
    // The first entry with a matching id wins, in the table's order.
    const auto it = std::find_if(all.begin(), all.end(), [id](const CommandInfo& c) { return c.id == id; });
    return it == all.end() ? nullptr : &*it;
}

QString CommandCaption(CommandId id)
{
    const CommandInfo* info = FindCommand(id);
    // An unknown id gives an empty QString.
    if (!info)
        return QString();
    // The text is decoded as Latin-1, so a table text comes out unchanged only if it stays within
    // Latin-1.
    const QString text = QString::fromLatin1(info->text);
    const int lf = text.indexOf('\n');
    // "Save the active document\nSave" gives "Save". "Go To" has no newline and gives itself. A
    // text that ends in a newline gives an empty caption.
    return lf < 0 ? text : text.mid(lf + 1);
}

QString CommandDescription(CommandId id)
{
    const CommandInfo* info = FindCommand(id);
    // An unknown id gives an empty QString here as well.
    if (!info)
        return QString();
    const QString text = QString::fromLatin1(info->text);
    const int lf = text.indexOf('\n');
    // The same text gives "Save the active document"; with no newline, the whole text is also the
    // description.
    return lf < 0 ? text : text.left(lf);
}
