/*
 * Builds a one-line search bar from child widgets at fixed positions and turns its clicks into
 * signals for the owning view. The request kept in request_ holds the "Match case" choice between
 * searches. Each Down or Up click adds the direction and the current text and emits
 * SearchRequested. The close button emits FindToggleRequested, which the view handles by hiding
 * the bar.
 */
#include "textview/CZqBuiltInSearchWindow.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace orbvane {

CZqBuiltInSearchWindow::CZqBuiltInSearchWindow(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(10);
    setFont(font);

    edit_ = new QLineEdit(this);
    edit_->setPlaceholderText(QStringLiteral("Enter your search here"));
    edit_->setMaxLength(kMaxTextSearchLength);
    edit_->setGeometry(2, 4, 200, 18);
    // Focus given to the bar goes straight to the edit, so showing the bar and focusing it lets
    // the user type at once.
    setFocusProxy(edit_);

    down_ = new QPushButton(style()->standardIcon(QStyle::SP_ArrowDown), QStringLiteral("Down"), this);
    down_->setGeometry(210, 3, 60, 20);
    down_->setEnabled(false);
    up_ = new QPushButton(style()->standardIcon(QStyle::SP_ArrowUp), QStringLiteral("Up"), this);
    up_->setGeometry(275, 3, 50, 20);
    up_->setEnabled(false);
    matchCase_ = new QCheckBox(QStringLiteral("Match case"), this);
    matchCase_->setGeometry(330, 3, 80, 20);
    close_ = new QToolButton(this);
    close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close_->setAutoRaise(true);
    close_->setGeometry(415, 3, 22, 20);

    // Down and Up stay disabled while the edit is empty, so a click never sends an empty text.
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        down_->setEnabled(!text.isEmpty());
        up_->setEnabled(!text.isEmpty());
    });
    connect(down_, &QPushButton::clicked, this, [this] { Search(true); });
    connect(up_, &QPushButton::clicked, this, [this] { Search(false); });
    // Only the flag is stored here; it is read again on each later Down or Up click.
    connect(matchCase_, &QCheckBox::toggled, this, [this](bool on) { request_.MatchCase = on; });
    connect(close_, &QToolButton::clicked, this, &CZqBuiltInSearchWindow::FindToggleRequested);
}

void CZqBuiltInSearchWindow::Search(bool forward)
{
    request_.Forward = forward;
    // The text is cut to the same limit as the edit and converted to the local 8-bit encoding,
    // because the text control searches its bytes.
    request_.Text = edit_->text().left(kMaxTextSearchLength).toLocal8Bit();
    emit SearchRequested(request_);
}

void CZqBuiltInSearchWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Fills the bar with the button colour, then draws a grey line along the top edge to set it
    // apart from the text above it.
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setPen(QColor(160, 160, 160));
    painter.drawLine(0, 0, width() - 1, 0);
}

void CZqBuiltInSearchWindow::focusInEvent(QFocusEvent*)
{
    edit_->setFocus();
}

}  // namespace orbvane
