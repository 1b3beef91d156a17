/*
 * Forwards the frame's requests to CZqView: its selection, whether a command is enabled, and
 * running a command only when that same test passes; also checks the document's path.
 */
#include "app/ViewCommands.h"

#include "hexview/CZqView.h"

#include <QFileInfo>

namespace orbvane {

std::pair<int64_t, int64_t> ViewSelection(const CZqView& view)
{
    return view.GetSelectionRange();
}

bool ViewCommandEnabled(const CZqView& view, CommandId command)
{
    return view.IsCommandEnabled(command);
}

void RunViewCommand(CZqView& view, CommandId command)
{
    if (view.IsCommandEnabled(command))
        view.ExecuteCommand(command);
}

bool ViewPathIsExistingFile(const CZqView& view)
{
    const QString& path = view.Document()->GetPathName();
    // An empty path is rejected before touching the file system.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

}  // namespace orbvane
