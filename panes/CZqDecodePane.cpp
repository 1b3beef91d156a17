/*
 * Builds the decode pane's form and keeps its button in step with the chosen operation, the key
 * text and the target view's selection. The combo box's model holds each choice's value under
 * Qt::UserRole, negative for group headings, and both the delegate and the index handler branch on
 * that sign. A change of operation, key text, view or selection ends in Refresh, which sets the
 * key row and the button from CanDecode. Decode checks the same state again before handing the
 * parsed key bytes to the view's ApplyDecode. lastOperation_ remembers the last real operation so
 * that landing on a heading can go back to it.
 */
#include "panes/CZqDecodePane.h"

#include "decode/DecodeKey.h"
#include "decode/DecodeOperation.h"
#include "docview/CZqView.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace orbvane {

namespace {

// The drop-down list: headings in bold across a shaded band with a line under it, operations
// indented beneath them.
class DecodeChoiceDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Operations carry a value of zero or more and are drawn as usual, only shifted right by
        // kIndent so they sit under their heading; negative values mark headings.
        if (index.data(Qt::UserRole).toInt() >= 0) {
            QStyleOptionViewItem indented = option;
            indented.rect.adjust(kIndent, 0, 0, 0);
            QStyledItemDelegate::paint(p, indented, index);
            return;
        }
        const QRect r = option.rect;
        // save and restore keep this heading's pen and font from carrying over to the next item
        // drawn with the same painter.
        p->save();
        p->fillRect(r, QColor(230, 233, 238));
        p->setPen(QColor(160, 166, 175));
        p->drawLine(r.bottomLeft(), r.bottomRight());
        QFont bold = option.font;
        bold.setBold(true);
        p->setFont(bold);
        p->setPen(option.palette.color(QPalette::Active, QPalette::Text));
        // The text rect loses one pixel at the bottom so the label is centred above the line, not
        // drawn over it.
        p->drawText(r.adjusted(kHeadingInset, 0, 0, -1), Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
        p->restore();
    }

private:
    static constexpr int kHeadingInset = 10;
    static constexpr int kIndent = 14;
};

}  // namespace

CZqDecodePane::CZqDecodePane(QWidget* parent) : CZqPaneWithBorder(parent)
{
    auto* grid = new QWidget(this);
    grid->setAutoFillBackground(true);
    QPalette white = grid->palette();
    white.setColor(QPalette::Window, Qt::white);
    grid->setPalette(white);

    method_ = new QComboBox(grid);
    method_->setObjectName(QStringLiteral("DecodeMethod"));
    auto* model = new QStandardItemModel(method_);
    // Rows follow DecodePaneChoices order; the value goes under Qt::UserRole, which findData,
    // currentData and the delegate all read.
    for (const DecodeChoice& choice : DecodePaneChoices()) {
        auto* item = new QStandardItem(QString::fromLatin1(choice.text));
        item->setData(choice.value, Qt::UserRole);
        // A heading is neither selectable nor enabled, so neither the mouse nor the keys can
        // make it the value.
        if (choice.value < 0)
            item->setFlags(Qt::NoItemFlags);
        model->appendRow(item);
    }
    method_->setModel(model);
    method_->setItemDelegate(new DecodeChoiceDelegate(method_));
    // Chosen before the index signal is connected, so no handler runs while key_ and button_ do
    // not exist yet.
    SetOperation(DecodeXor);

    key_ = new QLineEdit(grid);
    key_->setObjectName(QStringLiteral("DecodeKey"));
    key_->setPlaceholderText(tr("Enter key here, for example 0xA8."));

    // The key rules hold surprises (text is reversed, 0x0102 is applied as 02 01): the bytes
    // are shown before they are used.
    keyBytes_ = new QLabel(grid);
    keyBytes_->setObjectName(QStringLiteral("DecodeKeyBytes"));
    keyBytes_->setWordWrap(true);
    keyBytes_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    key_->setToolTip(QString::fromLatin1(kDecodeKeyRules));

    button_ = new QPushButton(tr("Select area to decode"), grid);
    button_->setObjectName(QStringLiteral("DecodeButton"));
    // Starts disabled; the Refresh at the end of the constructor sets the real state.
    button_->setEnabled(false);

    auto* form = new QFormLayout(grid);
    auto* main = new QLabel(tr("Main"), grid);
    QFont bold = main->font();
    bold.setBold(true);
    main->setFont(bold);
    form->addRow(main);
    form->addRow(tr("Method"), method_);
    form->addRow(tr("Key"), key_);
    form->addRow(QString(), keyBytes_);
    form->addRow(button_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(grid, 1);

    connect(method_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int row) {
        // Belt and braces: whatever path lands on a heading goes back to the last operation.
        if (method_->itemData(row, Qt::UserRole).toInt() < 0) {
            // Setting the index from inside this handler emits the signal again for an operation
            // row, and that nested call records the operation and refreshes; this outer call then
            // just returns.
            SetOperation(lastOperation_);
            return;
        }
        lastOperation_ = Operation();
        Refresh();
    });
    connect(key_, &QLineEdit::textChanged, this, [this] { Refresh(); });
    connect(button_, &QPushButton::clicked, this, &CZqDecodePane::Decode);
    Refresh();
}

int CZqDecodePane::Operation() const
{
    return method_->currentData(Qt::UserRole).toInt();
}

bool CZqDecodePane::SetOperation(int operation)
{
    if (operation < 0)
        return false;
    // findData gives -1 for a value that no row carries, and that is refused.
    const int row = method_->findData(operation, Qt::UserRole);
    if (row < 0)
        return false;
    method_->setCurrentIndex(row);
    // Recorded here as well as in the handler, because setCurrentIndex emits nothing when the row
    // is already current.
    lastOperation_ = operation;
    return true;
}

bool CZqDecodePane::CanDecode(int operation, const QString& keyText, bool hasView, bool hasSelection)
{
    // Example: a key-needing operation with a view and a selection but empty key text fails only
    // the last test and yields false; a key-less one with the same inputs yields true.
    if (!hasView || !hasSelection || operation < 0 || operation >= kDecodeOperationCount)
        return false;
    return !DecodeOperationNeedsKey(operation) || !keyText.isEmpty();
}

void CZqDecodePane::SetTarget(CZqDocument*, CZqView* view)
{
    // For the same view the connection is kept, so repeated calls do not stack SelectionChanged
    // handlers; the pane still refreshes below.
    if (view != view_) {
        disconnect(selection_);
        view_ = view;
        if (view)
            selection_ = connect(view, &CZqView::SelectionChanged, this, [this] { Refresh(); });
    }
    Refresh();
}

void CZqDecodePane::RefreshFor(CZqView* view)
{
    // The document is not used by this pane; going through SetTarget keeps the view switch and its
    // connection in one place.
    SetTarget(nullptr, view);
}

void CZqDecodePane::Refresh()
{
    const int operation = Operation();
    const bool needsKey = DecodeOperationNeedsKey(operation);
    // A key-less operation leaves the text in place but read-only, and the label says that no key
    // is taken.
    key_->setReadOnly(!needsKey);
    // The text goes through the same local 8-bit conversion that Decode uses before
    // ParseDecodeKey, so the label describes the bytes that would be applied.
    keyBytes_->setText(needsKey ? QString::fromStdString(DescribeDecodeKey(key_->text().toLocal8Bit().toStdString()))
                                : tr("This method takes no key."));
    // view_ is tested before HasSelection so a cleared or destroyed view is never called; the
    // button caption doubles as the hint for what is missing.
    const bool enabled = CanDecode(operation, key_->text(), view_ != nullptr, view_ && view_->HasSelection());
    button_->setText(enabled ? tr("Decode") : tr("Select area to decode"));
    button_->setEnabled(enabled);
}

void CZqDecodePane::Decode()
{
    // The state is worked out afresh first, because a call from code may come after the view, the
    // selection or the key has changed.
    Refresh();
    if (!view_ || !button_->isEnabled())
        return;
    const int operation = Operation();
    const std::vector<uint8_t> key = ParseDecodeKey(key_->text().toLocal8Bit().toStdString());
    view_->ApplyDecode(operation, key);
    // The decode may change the view's bytes and selection, so the button and label are worked out
    // again.
    Refresh();
}

}  // namespace orbvane
