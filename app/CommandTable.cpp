#include "CommandTable.h"

#include "CommandIds.h"

#include <algorithm>

const std::vector<CommandInfo>& Commands()
{
    static const std::vector<CommandInfo> commands = {
        {CmdFileNew, "Create a new document\nNew", "Ctrl+N"},
        {CmdFileOpen, "Open an existing document\nOpen", "Ctrl+O"},
        {CmdFileClose, "Close the active document\nClose", "Ctrl+W"},
        {CmdFileSave, "Save the active document\nSave", "Ctrl+S"},
        {CmdFileSaveAs, "Save the active document with a new name\nSave As", ""},
        {CmdFileSaveAll, "Save all open documents\nSave All", "Ctrl+Shift+S"},
        {CmdExit, "Quit the application; prompts to save documents\nExit", ""},
        {CmdAbout, "Display program information, version number and copyright\nAbout", ""},
        {CmdViewAsHex, "Change view to hex\nView as Hex", "Ctrl+H"},
        {CmdViewAsText, "Change view to text\nView as Text", "Ctrl+T"},
        {CmdUrlBox, "Enter a URL here\nURL", ""},
        {CmdProxyMode, "Choose how to reach the web\nProxy", ""},
        {CmdProxyAddress, "Enter your proxy as [Server:Port] here\nProxy Address", ""},
        {CmdWebGet, "Download the address of the URL box\nGet", ""},
        {CmdPaste, "Insert Clipboard contents\nPaste", ""},
        {CmdCut, "Cut the selection and put it on the Clipboard\nCut", ""},
        {CmdCopy, "Copy the selection and put it on the Clipboard\nCopy", ""},
        {CmdUndo, "Undo the last action\nUndo", ""},
        {CmdRedo, "Redo the previously undone action\nRedo", ""},
        {CmdSelectAll, "Select the entire document\nSelect All", ""},
        {CmdFind, "Find the specified text\nFind", "Ctrl+F"},
        {CmdFindInFolders, "Find in Folders", ""},
        {CmdFindInProject, "Find in Project", ""},
        {CmdGoTo, "Go To", "Ctrl+G"},
        {CmdSetBookmark, "Set Bookmark", ""},
        {CmdNextBookmark, "Next Bookmark", ""},
        {CmdPreviousBookmark, "Previous Bookmark", ""},
        {CmdPluginGallery, "Plugins", ""},
        {CmdNewHorizontalTabGroup, "New Horizontal Tab Group", ""},
        {CmdNewVerticalTabGroup, "New Vertical Tab Group", ""},
        {CmdTabClose, "Close", ""},
        {CmdTabCloseAllButThis, "Close All But This", ""},
        {CmdTabCloseAll, "Close All", ""},
        {CmdTabFileProperties, "File Properties", ""},
        {CmdTabOpenContainingFolder, "Open Containing Folder", ""},
        {CmdTabCopyFullPath, "Copy Full Path", ""},
        {CmdHelp, "Help", "F1"},
        {CmdSwitchByteOrder, "Switch Byte-Order\nSwitch Byte Order", ""},
        {CmdSwitchNumberFormat, "Switch Number Format", ""},
        {CmdOpenHeaderFile, "Open a Header-File (.h)", ""},
        {CmdLogo, "Visit the Veltrane Homepage\n", ""},
        {CmdNextPane, "Switch to the next window pane\nNext Pane", "F6"},
        {CmdPreviousPane, "Switch back to the previous window pane\nPrevious Pane", "Shift+F6"},
    };
    return commands;
}

const CommandInfo* FindCommand(int id)
{
    const auto& all = Commands();
    const auto it = std::find_if(all.begin(), all.end(), [id](const CommandInfo& c) { return c.id == id; });
    return it == all.end() ? nullptr : &*it;
}

QString CommandCaption(int id)
{
    const CommandInfo* info = FindCommand(id);
    if (!info)
        return QString();
    const QString text = QString::fromLatin1(info->text);
    const int lf = text.indexOf('\n');
    return lf < 0 ? text : text.mid(lf + 1);
}

QString CommandDescription(int id)
{
    const CommandInfo* info = FindCommand(id);
    if (!info)
        return QString();
    const QString text = QString::fromLatin1(info->text);
    const int lf = text.indexOf('\n');
    return lf < 0 ? text : text.left(lf);
}
