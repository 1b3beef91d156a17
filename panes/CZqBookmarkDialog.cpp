#include "panes/CZqBookmarkDialog.h"

#include "document/BookmarkList.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace orbvane {

namespace {
constexpr int kMaxNameUnits = 32;

QColor FromBookmarkColor(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
uint32_t ToBookmarkColor(const QColor& c) { return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16; }
}  // namespace

CZqBookmarkDialog::CZqBookmarkDialog(const CZqBookmark& bookmark, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Edit Bookmark"));
    name_ = new QLineEdit(bookmark.Name.left(kMaxNameUnits), this);
    name_->setMaxLength(kMaxNameUnits);
    name_->setPlaceholderText(tr("Enter title here"));
    backButton_ = new QPushButton(tr("Back"), this);
    connect(backButton_, &QPushButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(back_, this, tr("Back"));
        if (chosen.isValid())
            SetBackColor(chosen);
    });
    SetBackColor(FromBookmarkColor(bookmark.BackColor));

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(tr("Apply"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout(this);
    form->addRow(tr("Name"), name_);
    form->addRow(tr("Colour"), backButton_);
    form->addRow(buttons);
}

void CZqBookmarkDialog::SetBackColor(const QColor& color)
{
    back_ = color;
    // The swatch shows the colour; the caption stays readable on light and dark colours.
    const QColor text = color.lightness() < 128 ? Qt::white : Qt::black;
    backButton_->setStyleSheet(QStringLiteral("background-color: %1; color: %2").arg(color.name(), text.name()));
}

void CZqBookmarkDialog::ApplyTo(CZqBookmark& bookmark) const
{
    bookmark.Name = name_->text().left(kMaxNameUnits);
    bookmark.BackColor = ToBookmarkColor(back_);
    bookmark.TextColor = 0;
}

}  // namespace orbvane
