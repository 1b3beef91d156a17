/*
 * Builds the disassembly pane and, on each refresh, decides what the list shows: the architecture
 * to decode for, the byte range and the start offset. Document edits and selection changes only
 * schedule a refresh, so a burst of them ends in one Refresh on a later event-loop pass. The
 * header data in addresses_ is read once per document and dropped on every edit. Refresh checks
 * the disassembler library, then the document and view mode, then the architecture, then an open
 * Disassembler for it; at the first that fails it puts the reason in the status label and clears
 * the model. Otherwise the model gets the store, addresses_, the disassembler and the range.
 */
#include "panes/CZqDisassemblyPane.h"

#include "document/CZqDocument.h"
#include "docview/CZqView.h"
#include "panes/DisassemblyModel.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <mutex>

namespace orbvane {

CZqDisassemblyPane::CZqDisassemblyPane(QWidget* parent) : CZqPaneWithBorder(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    auto* bar = new QWidget(this);
    bar->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    architecture_ = new QComboBox(bar);
    architecture_->setObjectName(QStringLiteral("disassemblyArchitecture"));
    // Refresh takes index 0 as Auto; the other captions go to ParseArchitecture and to
    // ChooseArchitecture's lookup as they stand, so a change to one of them affects both.
    architecture_->addItems({tr("Auto"), QStringLiteral("x86"), QStringLiteral("x64"), QStringLiteral("arm64")});
    architecture_->setToolTip(tr("Auto: the machine of a PE image"));
    status_ = new QLabel(bar);
    status_->setObjectName(QStringLiteral("disassemblyStatus"));
    row->addWidget(architecture_);
    row->addWidget(status_, 1);
    layout->addWidget(bar);

    model_ = new DisassemblyModel(this);
    list_ = new QTableView(this);
    list_->setObjectName(QStringLiteral("disassemblyList"));
    list_->setModel(model_);
    list_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    list_->setShowGrid(false);
    list_->setWordWrap(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row has one fixed height, the font's line height plus two pixels.
    list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 2);
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Column widths are counted in digit widths: 20 for the address, 28 for the bytes and 44 for
    // the instruction, with the last column stretching.
    const int digit = list_->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    list_->setColumnWidth(DisassemblyModel::ColumnAddress, digit * 20);
    list_->setColumnWidth(DisassemblyModel::ColumnBytes, digit * 28);
    list_->setColumnWidth(DisassemblyModel::ColumnInstruction, digit * 44);
    layout->addWidget(list_, 1);

    // A single click follows a branch only on the target column, so a click elsewhere just selects
    // the row; activation follows it from any column.
    connect(list_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == DisassemblyModel::ColumnTarget)
            FollowBranch(index.row());
    });
    connect(list_, &QTableView::activated, this, [this](const QModelIndex& index) { FollowBranch(index.row()); });
    connect(architecture_, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    // With no target yet this shows either the missing-library reason or "No document".
    Refresh();
}

CZqDisassemblyPane::~CZqDisassemblyPane() = default;

void CZqDisassemblyPane::ChooseArchitecture(const QString& name)
{
    // findText matches the whole caption; an unknown name changes nothing, and choosing the
    // current one emits no change and so no refresh.
    const int index = architecture_->findText(name);
    if (index >= 0)
        architecture_->setCurrentIndex(index);
}

QString CZqDisassemblyPane::StatusText() const { return status_->text(); }

void CZqDisassemblyPane::SetTarget(CZqDocument* document, CZqView* view)
{
    if (document != document_) {
        disconnect(bytes_);
        document_ = document;
        if (document) {
            // An edit may change the headers as well as the code: both are read again.
            bytes_ = connect(document, &CZqDocument::BytesChanged, this, [this] {
                addresses_.reset();
                ScheduleRefresh();
            });
        }
        // A new document, or none, drops the cached headers so that ReadHeaders reads them from
        // the new store.
        addresses_.reset();
    }
    if (view != view_) {
        disconnect(selection_);
        view_ = view;
        if (view)
            selection_ = connect(view, &CZqView::SelectionChanged, this, [this] { ScheduleRefresh(); });
    }
    Refresh();
}

void CZqDisassemblyPane::RefreshFor(CZqView* view)
{
    // Requests for any other view are ignored.
    if (view == view_)
        Refresh();
}

void CZqDisassemblyPane::ScheduleRefresh()
{
    // A burst of caret moves or edits refreshes once.
    if (refreshPending_)
        return;
    refreshPending_ = true;
    // The pane is the call's context, so the call is dropped if the pane goes first; the flag is
    // cleared before Refresh so that a change made during Refresh can schedule another.
    QTimer::singleShot(0, this, [this] {
        refreshPending_ = false;
        Refresh();
    });
}

void CZqDisassemblyPane::ReadHeaders()
{
    // The cache stays until an edit or a document switch resets it.
    if (addresses_ || !document_)
        return;
    IByteStore& store = document_->Store();
    std::vector<uint8_t> head;
    Offset length = 0;
    {
        // The lock is held only while the length and the head bytes are copied; CodeAddresses is
        // built after it is released.
        std::lock_guard<DocumentLock> guard(store.Lock());
        length = store.GetLength();
        head = store.GetBytes(0, std::min<Offset>(length, Offset(kCodeHeadBytes)));
    }
    addresses_ = std::make_shared<const CodeAddresses>(head.data(), head.size(), uint64_t(length));
}

bool CZqDisassemblyPane::FollowBranch(int row)
{
    const std::optional<Offset> offset = model_->TargetOffset(row);
    if (!offset || !view_)
        return false;
    // An empty range at the target puts the caret there; the view's SelectionChanged then
    // schedules a refresh that starts the list at the target.
    view_->SelectRange(*offset, *offset);
    return true;
}

void CZqDisassemblyPane::Refresh()
{
    // Without the library no other state matters, so this is checked first.
    if (!DisassemblerAvailable()) {
        status_->setText(QString::fromStdString(DisassemblerMissingReason()));
        model_->Clear();
        return;
    }
    // Only the Hex and Text view modes are disassembled; any other mode shows as "No document".
    if (!document_ || !view_ || (view_->GetViewMode() != ViewMode::Hex && view_->GetViewMode() != ViewMode::Text)) {
        status_->setText(tr("No document"));
        model_->Clear();
        return;
    }
    // document_ is set at this point, so ReadHeaders leaves addresses_ non-null for the uses
    // below.
    ReadHeaders();
    CodeArchitecture arch = CodeArchitecture::X86;
    QString where;
    if (architecture_->currentIndex() == 0) {
        // Auto needs the PE header's machine; a PE whose machine PeArchitecture does not map names
        // it in the status, and any other document is reported as not PE.
        if (!addresses_->PeArchitecture(arch)) {
            status_->setText(addresses_->IsPe()
                                 ? tr("The image is for a %1: choose an architecture")
                                       .arg(QString::fromStdString(addresses_->MachineText()))
                                 : tr("Not a PE image: choose an architecture"));
            model_->Clear();
            return;
        }
    } else {
        ParseArchitecture(architecture_->currentText().toStdString(), arch);
    }
    // The disassembler is reopened only when the architecture changes; after a failed Open it
    // stays null, so the next Refresh tries again.
    if (!disassembler_ || disassembler_->Architecture() != arch) {
        std::string error;
        disassembler_ = Disassembler::Open(arch, error);
        if (!disassembler_) {
            status_->setText(QString::fromStdString(error));
            model_->Clear();
            return;
        }
    }
    auto [start, end] = view_->GetSelectionRange();
    // One selected byte marks a place (Navigation's Entry Point selects one): the code from
    // there on, as from the caret.
    const bool selection = end > start + 1;
    if (!selection) {
        // The length is read under the document lock, as in ReadHeaders.
        std::lock_guard<DocumentLock> guard(document_->Store().Lock());
        end = document_->Store().GetLength();
    }
    model_->Show(&document_->Store(), addresses_, disassembler_.get(), start, end);
    // Example: a non-PE document with the caret at 512 gives the architecture's name followed by
    // ", from the caret at offset 512"; a PE adds " (PE), virtual addresses" right after the name.
    status_->setText(QStringLiteral("%1%2, %3 %4")
                         .arg(QString::fromLatin1(ArchitectureName(arch)))
                         .arg(addresses_->IsPe() ? tr(" (PE), virtual addresses") : QString())
                         .arg(selection ? tr("the selection at offset") : tr("from the caret at offset"))
                         .arg(start));
}

}  // namespace orbvane
