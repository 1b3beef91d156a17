#pragma once
// The commands of a document's tab, asked from its context menu, its path bar or Ctrl+W for
// a view that need not be the active one: closing it or the others, and for a document whose
// path names an existing file, its properties, full path and folder.
#include "commands/CommandId.h"

#include <QUrl>

#include <functional>

class QMenu;
class QWidget;

namespace orbvane {

class CZqView;
class IViewHost;

void FillTabContextMenu(QMenu& menu, int tabCount, bool pathIsExistingFile);

bool IsTabCommand(CommandId id);
bool IsTabCommandEnabled(CommandId id, const CZqView& view, const IViewHost& host);
// openUrl shows a folder in the system's file manager; dialogParent owns the properties box.
void RunTabCommand(CommandId id, CZqView& view, IViewHost& host, QWidget* dialogParent,
                   const std::function<bool(const QUrl&)>& openUrl);

}  // namespace orbvane
