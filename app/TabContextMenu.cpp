/*
 * Fills a document tab's context menu: three close items, the bulk ones enabled only with more
 * than one tab, then the properties, copy-path and folder items, only when the path names an
 * existing file.
 */
#include "app/TabContextMenu.h"

#include "commands/CommandId.h"

#include <QAction>
#include <QMenu>

namespace orbvane {

void FillTabContextMenu(QMenu& menu, int tabCount, bool pathIsExistingFile)
{
    auto add = [&menu](const char* text, CommandId id, bool enabled) {
        QAction* action = menu.addAction(QString::fromLatin1(text));
        // The CommandId rides in the action's data for the handler of the triggered action.
        action->setData(Id(id));
        action->setEnabled(enabled);
    };
    add("Close\tCtrl + W", CommandId::CloseTab, true);
    add("Close All But This", CommandId::CloseAllButThis, tabCount > 1);
    add("Close All", CommandId::CloseAll, tabCount > 1);
    if (!pathIsExistingFile)
        return;
    menu.addSeparator();
    add("File Properties", CommandId::FileProperties, true);
    menu.addSeparator();
    add("Copy Full Path", CommandId::CopyFullPath, true);
    add("Open Containing Folder", CommandId::OpenContainingFolder, true);
}

}  // namespace orbvane
