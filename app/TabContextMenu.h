#pragma once
// The context menu of a document tab: the close commands, and for a document whose path
// names an existing file, its properties, path and folder.

class QMenu;

namespace orbvane {

void FillTabContextMenu(QMenu& menu, int tabCount, bool pathIsExistingFile);

}  // namespace orbvane
