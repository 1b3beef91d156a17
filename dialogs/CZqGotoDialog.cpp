#include "dialogs/CZqGotoDialog.h"

#include "document/find/GoToReading.h"
#include "docview/CZqView.h"
#include "settings/Settings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orbvane {

CZqGotoDialog::CZqGotoDialog(CZqView& view, QWidget* parent) : QDialog(parent), view_(view)
{
    setWindowTitle(QStringLiteral("Go to"));
    setObjectName(QStringLiteral("GotoDialog"));
    number_ = new QLineEdit(this);
    number_->setPlaceholderText(QStringLiteral("Enter offset here, for example 0x0A for hex"));
    number_->setMinimumWidth(260);
    type_ = new QComboBox(this);
    type_->addItem(Kind() == 0 ? QStringLiteral("Absolute") : QStringLiteral("Line"));
    type_->addItem(QStringLiteral("Relative"));
    origin_ = new QComboBox(this);
    origin_->addItems({QStringLiteral("Begin"), QStringLiteral("Current"), QStringLiteral("End")});
    go_ = new QPushButton(QStringLiteral("Go"), this);
    go_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(number_, 0, 0, 1, 2);
    grid->addWidget(go_, 0, 2);
    grid->addWidget(type_, 1, 0);
    grid->addWidget(origin_, 1, 1);
    grid->addWidget(cancel, 1, 2);

    // A stored index from an older or damaged settings file falls back to the first choice.
    const Settings& s = GetSettings();
    const int kind = Kind();
    type_->setCurrentIndex(s.GoToFormat[kind] < type_->count() ? s.GoToFormat[kind] : 0);
    origin_->setCurrentIndex(s.GoToOffset[kind] < origin_->count() ? s.GoToOffset[kind] : 0);
    origin_->setEnabled(type_->currentIndex() == 1);
    go_->setEnabled(false);

    connect(type_, &QComboBox::currentIndexChanged, this, [this](int index) { origin_->setEnabled(index == 1); });
    connect(number_, &QLineEdit::textChanged, this, [this](const QString& text) { go_->setEnabled(!text.isEmpty()); });
    connect(go_, &QPushButton::clicked, this, &CZqGotoDialog::Go);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int CZqGotoDialog::Kind() const
{
    return view_.GetViewMode() == ViewMode::Text ? 1 : 0;
}

void CZqGotoDialog::Go()
{
    const QByteArray text = number_->text().toLocal8Bit();
    if (text.isEmpty())
        return;
    view_.GoTo(GoToFormatOf(text), static_cast<GoToType>(type_->currentIndex()),
               static_cast<GoToOrigin>(origin_->currentIndex()), text);
    Settings& s = GetSettings();
    s.GoToFormat[Kind()] = uint8_t(type_->currentIndex());
    s.GoToOffset[Kind()] = uint8_t(origin_->currentIndex());
    accept();
}

void RunGotoDialog(CZqView& view, QWidget* parent)
{
    CZqGotoDialog dialog(view, parent);
    dialog.exec();
    // The keys go back to the document, whether a window manager hands the focus back or not.
    view.window()->activateWindow();
    view.VisibleControl()->setFocus();
}

}  // namespace orbvane
