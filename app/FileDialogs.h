#pragma once
// The program's "Open" and "Save as" dialogs (several files at once, remembered folders,
// the plugins and scripts folders as places).
#include <QString>
#include <QStringList>

class QWidget;

namespace orbvane {

namespace FileDialogs {

// The file a name returned by the dialog stands for: the dialog decodes names as text, so one
// entry may stand for several files whose names differ in bytes that are not UTF-8; then the
// user is asked which. Empty when the user declines.
QString ChooseAmongNamesShownAs(QWidget* parent, const QString& shown);
// The chosen paths in the dialog's order (empty when cancelled); remembers the folder of
// the first one as "OpenFilePath".
QStringList PromptOpenFiles(QWidget* parent);
// The chosen path, or empty; remembers its folder as "SaveFilePath".
QString PromptSaveAs(QWidget* parent, const QString& proposedName);

}  // namespace FileDialogs

}  // namespace orbvane
