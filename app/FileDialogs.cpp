#include "app/FileDialogs.h"

#include "document/PathBytes.h"
#include "settings/Settings.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QMessageBox>
#include <QStyledItemDelegate>
#include <QUrl>

#include <algorithm>

namespace orbvane {

namespace {

// The dialog's lists show names with line breaks and invisible format characters escaped, so
// "invoice<U+202E>fdp.exe" does not pass for a PDF. (Bytes that are not UTF-8 reach the list
// already decoded as U+FFFD; they are told apart after the choice.)
class EscapedNamesDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        if (value.typeId() == QMetaType::QString)
            return PathForDisplay(value.toString());
        return QStyledItemDelegate::displayText(value, locale);
    }
};

void OfferPlaces(QFileDialog& dialog, const Settings& s)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setItemDelegate(new EscapedNamesDelegate(&dialog));
    if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); edit && edit->completer())
        edit->completer()->popup()->setItemDelegate(new EscapedNamesDelegate(edit->completer()->popup()));
    dialog.setSidebarUrls({QUrl::fromLocalFile(s.ProgramFolder), QUrl::fromLocalFile(s.PluginsFolder),
                           QUrl::fromLocalFile(s.ScriptsFolder)});
    dialog.setNameFilter(QStringLiteral("All Files (*)"));
}

// The folder to remember: the dialog can only be pointed at a folder whose name is text, so a
// folder whose name is not UTF-8 is remembered by the nearest one above it that is.
QString FolderToRemember(const QString& path)
{
    QString folder = PathFolder(path);
    while (folder.size() > 1 && PathToBytes(folder) != folder.toUtf8())
        folder = PathFolder(folder);
    return folder;
}

// The toolkit's dialog checks a chosen name through a text decoding: a file whose name is not
// UTF-8 is "not found" (or its lookalike spelled with U+FFFD is found instead). Names are
// checked here by their bytes; a folder chosen is entered as before.
class FileDialogByBytes : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        const QStringList shown = selectedFiles();
        if (acceptMode() != AcceptOpen || shown.isEmpty()) {
            QFileDialog::accept();
            return;
        }
        for (const QString& name : shown) {
            const QStringList names = NamesShownAs(name);
            const bool found = std::any_of(names.begin(), names.end(), [](const QString& n) { return PathIsFile(n); });
            if (!found) {
                QFileDialog::accept();  // a folder to enter, or the toolkit's own "not found"
                return;
            }
        }
        QDialog::accept();
    }
};

}  // namespace

namespace FileDialogs {

QString ChooseAmongNamesShownAs(QWidget* parent, const QString& shown)
{
    const QStringList names = NamesShownAs(shown);
    if (names.size() <= 1)
        return names.value(0, shown);
    // The dialog showed one entry for several files (it keys its list by the decoded name):
    // the user says which, each shown with its bytes escaped.
    QStringList items;
    for (const QString& name : names)
        items << PathForDisplay(name);
    bool ok = false;
    const QString item = QInputDialog::getItem(
        parent, QStringLiteral("Which file?"),
        QStringLiteral("Several files in '%1' are shown as '%2'; their names differ in bytes that are not text. "
                       "Which one?")
            .arg(PathForDisplay(PathFolder(names.first())), PathForDisplay(PathFileName(shown))),
        items, 0, false, &ok);
    const qsizetype chosen = items.indexOf(item);
    return ok && chosen >= 0 ? names[chosen] : QString();
}

QStringList PromptOpenFiles(QWidget* parent)
{
    Settings& s = GetSettings();
    FileDialogByBytes dialog(parent, QStringLiteral("Open"));
    OfferPlaces(dialog, s);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setDirectory(s.OpenFilePath.isEmpty() ? s.ProgramFolder : s.OpenFilePath);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    QStringList paths;
    for (const QString& shown : dialog.selectedFiles()) {
        const QString path = ChooseAmongNamesShownAs(parent, shown);
        if (!path.isEmpty())
            paths << path;
    }
    if (!paths.isEmpty())
        s.OpenFilePath = FolderToRemember(paths.first());
    return paths;
}

QString PromptSaveAs(QWidget* parent, const QString& proposedName)
{
    Settings& s = GetSettings();
    QFileDialog dialog(parent, QStringLiteral("Save as"));
    OfferPlaces(dialog, s);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Asked below about the file the name stands for, not the one its decoded text names.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDirectory(s.SaveFilePath.isEmpty() ? s.ProgramFolder : s.SaveFilePath);
    dialog.selectFile(proposedName.isEmpty() ? QStringLiteral("Untitled") : PathForDisplay(proposedName));
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        const QString path = ChooseAmongNamesShownAs(parent, dialog.selectedFiles().first());
        if (path.isEmpty())
            continue;
        if (PathExists(path) &&
            QMessageBox::warning(parent, QStringLiteral("Save as"),
                                 QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(PathForDisplay(PathFileName(path))),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            continue;
        s.SaveFilePath = FolderToRemember(path);
        return path;
    }
}

}  // namespace FileDialogs

}  // namespace orbvane
