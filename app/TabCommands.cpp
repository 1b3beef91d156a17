/*
 * Serves a document tab's commands for a given view, which need not be the active one.
 * FillTabContextMenu builds the menu, whose actions carry their CommandId as data, and
 * IsTabCommand tells a router which ids belong here. IsTabCommandEnabled decides availability from
 * the host's open-view count and from whether the document's path names an existing file.
 * RunTabCommand repeats that test before acting, closes views through IViewHost and applies the
 * file commands to the document's path name.
 */
#include "app/TabCommands.h"

#include "dialogs/FilePropertiesDialog.h"
#include "docview/CZqView.h"
#include "docview/ViewHost.h"
#include "document/PathBytes.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>

namespace orbvane {

namespace {

// Gates the three file commands: properties, copy path and containing folder.
bool PathIsExistingFile(const CZqView& view)
{
    return PathIsFile(view.Document()->GetPathName());
}

// The other views first, in reverse tab order; this one last, as it goes with its tab.
void CloseOthers(CZqView& view, IViewHost& host, bool includingThis)
{
    // The list is copied into a local before anything closes, so closing views cannot disturb the
    // loop over it.
    const QList<CZqView*> views = host.OpenViews();
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if (*it != &view)
            host.CloseView(*it);
    // With includingThis false the view survives, which is Close All But This.
    if (includingThis)
        host.CloseView(&view);
}

}  // namespace

// The bulk close items are only disabled with a single tab, but the file items are left out of the
// menu entirely when the path is no existing file.
void FillTabContextMenu(QMenu& menu, int tabCount, bool pathIsExistingFile)
{
    auto add = [&menu](const char* text, CommandId id, bool enabled) {
        QAction* action = menu.addAction(QString::fromLatin1(text));
        // The command id rides in the action's data, so whoever handles the triggered action can
        // map it back to a CommandId.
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

bool IsTabCommand(CommandId id)
{
    switch (id) {
    case CommandId::CloseTab: case CommandId::CloseAllButThis: case CommandId::CloseAll:
    case CommandId::FileProperties: case CommandId::OpenContainingFolder: case CommandId::CopyFullPath:
        return true;
    default:
        return false;
    }
}

bool IsTabCommandEnabled(CommandId id, const CZqView& view, const IViewHost& host)
{
    switch (id) {
    case CommandId::CloseTab: return true;
    // With one view, Close All would equal Close and Close All But This would close nothing, so
    // both need a second view.
    case CommandId::CloseAllButThis: case CommandId::CloseAll: return host.OpenViews().size() > 1;
    case CommandId::FileProperties: case CommandId::OpenContainingFolder: case CommandId::CopyFullPath:
        return PathIsExistingFile(view);
    default: return false;
    }
}

void RunTabCommand(CommandId id, CZqView& view, IViewHost& host, QWidget* dialogParent,
                   const std::function<bool(const QUrl&)>& openUrl)
{
    // The test is repeated because the command can arrive from Ctrl+W or the path bar, not only
    // from a menu that has already disabled it.
    if (!IsTabCommandEnabled(id, view, host))
        return;
    const QString path = view.Document()->GetPathName();
    switch (id) {
    case CommandId::CloseTab: host.CloseView(&view); break;
    case CommandId::CloseAllButThis: CloseOthers(view, host, false); break;
    case CommandId::CloseAll: CloseOthers(view, host, true); break;
    case CommandId::FileProperties: ShowFileProperties(dialogParent, path); break;
    // openUrl gets a URL of the path's folder; its bool result is not used.
    case CommandId::OpenContainingFolder: openUrl(PathUrl(PathFolder(path))); break;
    case CommandId::CopyFullPath: {
        // The text as shown (a byte that is not UTF-8 cannot travel as text); the file's URL,
        // which file managers and terminals take, with its exact bytes.
        auto* data = new QMimeData;
        data->setText(PathForDisplay(path));
        data->setUrls({PathUrl(path)});
        QApplication::clipboard()->setMimeData(data);
        break;
    }
    default: break;
    }
}

}  // namespace orbvane
