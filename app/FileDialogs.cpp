#include "app/FileDialogs.h"

#include "settings/Settings.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

namespace orbvane {

namespace {

void OfferPlaces(QFileDialog& dialog, const Settings& s)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setSidebarUrls({QUrl::fromLocalFile(s.ProgramFolder), QUrl::fromLocalFile(s.PluginsFolder),
                           QUrl::fromLocalFile(s.ScriptsFolder)});
    dialog.setNameFilter(QStringLiteral("All Files (*)"));
}

}  // namespace

namespace FileDialogs {

QStringList PromptOpenFiles(QWidget* parent)
{
    Settings& s = GetSettings();
    QFileDialog dialog(parent, QStringLiteral("Open"));
    OfferPlaces(dialog, s);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setDirectory(s.OpenFilePath.isEmpty() ? s.ProgramFolder : s.OpenFilePath);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList paths = dialog.selectedFiles();
    if (!paths.isEmpty())
        s.OpenFilePath = QFileInfo(paths.first()).absolutePath();
    return paths;
}

QString PromptSaveAs(QWidget* parent, const QString& proposedName)
{
    Settings& s = GetSettings();
    QFileDialog dialog(parent, QStringLiteral("Save as"));
    OfferPlaces(dialog, s);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDirectory(s.SaveFilePath.isEmpty() ? s.ProgramFolder : s.SaveFilePath);
    dialog.selectFile(proposedName.isEmpty() ? QStringLiteral("Untitled") : proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString path = dialog.selectedFiles().first();
    s.SaveFilePath = QFileInfo(path).absolutePath();
    return path;
}

}  // namespace FileDialogs

}  // namespace orbvane
