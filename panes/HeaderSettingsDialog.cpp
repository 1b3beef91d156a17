/*
 * Lets the user choose which front end reads opened headers and edit the ordered list of compiler
 * include folders, both taken from the shared settings. The dialog only edits its own widgets; the
 * caller reads FrontEnd and IncludeFolders, or calls Apply to write them back to the settings. The
 * Add, Remove, Up and Down buttons act on the list's current row, and UpdateButtons runs after
 * each of them, directly or through currentRowChanged, to enable only the actions that row allows.
 */
#include "panes/HeaderSettingsDialog.h"

#include "headers/ClangFrontEnd.h"
#include "settings/Settings.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orbvane {

HeaderSettingsDialog::HeaderSettingsDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Header Settings"));
    setObjectName(QStringLiteral("headerSettingsDialog"));
    const Settings& settings = GetSettings();

    auto* layout = new QVBoxLayout(this);
    auto* frontEnd = new QGroupBox(tr("Headers opened with \"Open a Header-File (.h)\" are read by"), this);
    auto* frontEndLayout = new QVBoxLayout(frontEnd);
    compiler_ = new QRadioButton(tr("The C compiler (libclang): any C header, with the compiler's layouts"), frontEnd);
    pipeline_ = new QRadioButton(tr("The header pipeline: the C subset the shipped headers are written in"), frontEnd);
    frontEndLayout->addWidget(compiler_);
    // When libclang cannot be used, its button is disabled and the reason is shown beneath it.
    if (!CompilerFrontEndAvailable()) {
        compiler_->setEnabled(false);
        auto* why = new QLabel(QString::fromStdString(CompilerFrontEndMissingReason()), frontEnd);
        why->setWordWrap(true);
        frontEndLayout->addWidget(why);
    }
    // The saved setting then picks the checked button: 0 means the compiler and any other value
    // the pipeline, matching the 0 and 1 that FrontEnd returns.
    frontEndLayout->addWidget(pipeline_);
    (settings.HeaderFrontEnd == 0 ? compiler_ : pipeline_)->setChecked(true);
    layout->addWidget(frontEnd);

    auto* include = new QGroupBox(tr("Include folders of the compiler, searched in this order"), this);
    auto* includeLayout = new QVBoxLayout(include);
    auto* hint = new QLabel(tr("The header's own folder comes first and the shipped structs folder last. For "
                               "<windows.h>, add mingw-w64's headers: /usr/share/mingw-w64/include (Debian package "
                               "mingw-w64-common)."),
                            include);
    hint->setWordWrap(true);
    includeLayout->addWidget(hint);
    auto* row = new QHBoxLayout;
    folders_ = new QListWidget(include);
    folders_->setObjectName(QStringLiteral("includeFolders"));
    folders_->addItems(settings.HeaderIncludeFolders);
    row->addWidget(folders_, 1);
    auto* buttons = new QVBoxLayout;
    add_ = new QPushButton(tr("Add..."), include);
    remove_ = new QPushButton(tr("Remove"), include);
    up_ = new QPushButton(tr("Up"), include);
    down_ = new QPushButton(tr("Down"), include);
    for (QPushButton* b : {add_, remove_, up_, down_})
        buttons->addWidget(b);
    buttons->addStretch();
    row->addLayout(buttons);
    includeLayout->addLayout(row);
    layout->addWidget(include, 1);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(add_, &QPushButton::clicked, this, &HeaderSettingsDialog::AddFolder);
    connect(remove_, &QPushButton::clicked, this, [this] {
        // takeItem hands the item to the caller, so it is deleted here; the button is disabled
        // whenever no row is current.
        delete folders_->takeItem(folders_->currentRow());
        UpdateButtons();
    });
    connect(up_, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { Move(1); });
    connect(folders_, &QListWidget::currentRowChanged, this, &HeaderSettingsDialog::UpdateButtons);
    UpdateButtons();
    resize(560, 380);
}

int HeaderSettingsDialog::FrontEnd() const
{
    return compiler_->isChecked() ? 0 : 1;
}

QStringList HeaderSettingsDialog::IncludeFolders() const
{
    QStringList folders;
    for (int i = 0; i < folders_->count(); ++i)
        folders << folders_->item(i)->text();
    return folders;
}

bool HeaderSettingsDialog::Apply() const
{
    Settings& settings = GetSettings();
    // Comparing before writing lets the caller learn whether anything changed; reordering two
    // folders alone counts as a change.
    const bool changed = settings.HeaderFrontEnd != FrontEnd() || settings.HeaderIncludeFolders != IncludeFolders();
    settings.HeaderFrontEnd = FrontEnd();
    settings.HeaderIncludeFolders = IncludeFolders();
    return changed;
}

void HeaderSettingsDialog::AddFolder()
{
    // The picker opens at the selected folder, or at the home folder when none is selected; a
    // picker_ set on the dialog is used instead of the file dialog.
    const QString start = folders_->currentItem() ? folders_->currentItem()->text() : QDir::homePath();
    const QString chosen = picker_ ? picker_(this, start)
                                   : QFileDialog::getExistingDirectory(this, tr("Include folder"), start,
                                                                       QFileDialog::DontUseNativeDialog);
    if (chosen.isEmpty())
        return;
    // cleanPath normalizes the chosen path, so a folder given with and without a trailing slash
    // counts as one folder.
    const QString folder = QDir::cleanPath(chosen);
    // Each folder once: the compiler would only search it again.
    if (!IncludeFolders().contains(folder))
        folders_->addItem(folder);
    // Selects the folder whether it was just added or already listed.
    folders_->setCurrentRow(int(IncludeFolders().indexOf(folder)));
    UpdateButtons();
}

void HeaderSettingsDialog::Move(int step)
{
    const int row = folders_->currentRow();
    const int to = row + step;
    // A move past either end of the list, or with no row selected, does nothing.
    if (row < 0 || to < 0 || to >= folders_->count())
        return;
    QListWidgetItem* item = folders_->takeItem(row);
    folders_->insertItem(to, item);
    folders_->setCurrentRow(to);
}

void HeaderSettingsDialog::UpdateButtons()
{
    const int row = folders_->currentRow();
    // Remove needs a selected row, Up a row below the first and Down a row above the last; with
    // three folders and row 2 selected, Down is disabled.
    remove_->setEnabled(row >= 0);
    up_->setEnabled(row > 0);
    down_->setEnabled(row >= 0 && row + 1 < folders_->count());
}

}  // namespace orbvane
