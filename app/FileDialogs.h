#pragma once
// The program's "Open" and "Save as" dialogs (several files at once, remembered folders,
// the plugins and scripts folders as places).
#include <QStringList>

class QWidget;

namespace orbvane {

namespace FileDialogs {

// The chosen paths in the dialog's order (empty when cancelled); remembers the folder of
// the first one as "OpenFilePath".
QStringList PromptOpenFiles(QWidget* parent);
// The chosen path, or empty; remembers its folder as "SaveFilePath".
QString PromptSaveAs(QWidget* parent, const QString& proposedName);

}  // namespace FileDialogs

}  // namespace orbvane
