#include "TabContextMenu.h"

#include "CommandIds.h"

#include <QAction>
#include <QMenu>

void FillTabContextMenu(QMenu& menu, int tabCount, bool pathIsExistingFile)
{
    auto add = [&menu](const char* text, int id, bool enabled) {
        QAction* action = menu.addAction(QString::fromLatin1(text));
        action->setData(id);
        action->setEnabled(enabled);
    };
    add("Close\tCtrl + W", CmdTabClose, true);
    add("Close All But This", CmdTabCloseAllButThis, tabCount > 1);
    add("Close All", CmdTabCloseAll, tabCount > 1);
    if (!pathIsExistingFile)
        return;
    menu.addSeparator();
    add("File Properties", CmdTabFileProperties, true);
    menu.addSeparator();
    add("Copy Full Path", CmdTabCopyFullPath, true);
    add("Open Containing Folder", CmdTabOpenContainingFolder, true);
}
