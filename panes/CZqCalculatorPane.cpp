#include "panes/CZqCalculatorPane.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace orbvane {

namespace {
constexpr int kGap = 5;
constexpr int kKeyWidth = 30;
constexpr int kKeyHeight = 23;
constexpr int kStep = kKeyWidth + kGap;
constexpr int kRowStep = kKeyHeight + kGap;
}  // namespace

CZqCalculatorPane::CZqCalculatorPane(QWidget* parent) : CZqPaneWithBorder(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    toolbar_ = new QToolBar(this);
    toolbar_->setIconSize(QSize(16, 16));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    hexMode_ = toolbar_->addAction(tr("Hex"));
    hexMode_->setCheckable(true);
    hexMode_->setToolTip(tr("Switch between decimal and hexadecimal"));
    connect(hexMode_, &QAction::triggered, this, [this] { ToggleHexMode(); });

    keypad_ = new QWidget(this);
    keypad_->setAutoFillBackground(true);
    QPalette white = keypad_->palette();
    white.setColor(QPalette::Window, Qt::white);
    keypad_->setPalette(white);

    QFont keyFont = QApplication::font();
    keyFont.setPointSize(9);
    keyFont.setWeight(QFont::Bold);

    display_ = new QLabel(QStringLiteral("0"), keypad_);
    display_->setObjectName(QStringLiteral("CalculatorDisplay"));
    display_->setGeometry(kGap, kGap, 205, 35);
    display_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    display_->setFrameShape(QFrame::Box);
    display_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont displayFont = keyFont;
    displayFont.setPointSize(11);
    display_->setFont(displayFont);

    const int top = kGap + 35 + kGap;
    auto row = [top](int n) { return top + n * kRowStep; };
    auto col = [](int n) { return kGap + n * kStep; };
    AddKey(CalcKey::Backspace, QStringLiteral("BS"), col(0), row(0), 2 * kKeyWidth + kGap);
    AddKey(CalcKey::ClearAll, QStringLiteral("CE"), col(2), row(0));
    AddKey(CalcKey::ClearEntry, QStringLiteral("C"), col(3), row(0));
    AddKey(CalcKey::Sign, QStringLiteral("\u00B1"), col(4), row(0));
    AddKey(CalcKey::Sqrt, QStringLiteral("\u221A"), col(5), row(0));
    const int digitRows[3][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            AddKey(CalcKey::Digit0 + digitRows[r][c], QString::number(digitRows[r][c]), col(c), row(r + 1));
    AddKey(CalcKey::Divide, QStringLiteral("/"), col(3), row(1));
    AddKey(CalcKey::Percent, QStringLiteral("%"), col(4), row(1));
    AddKey(CalcKey::ShiftLeft, QStringLiteral("Lsh"), col(5), row(1));
    AddKey(CalcKey::Multiply, QStringLiteral("*"), col(3), row(2));
    AddKey(CalcKey::Reciprocal, QStringLiteral("1/x"), col(4), row(2));
    AddKey(CalcKey::ShiftRight, QStringLiteral("Rsh"), col(5), row(2));
    AddKey(CalcKey::Minus, QStringLiteral("-"), col(3), row(3));
    AddKey(CalcKey::Copy, QStringLiteral("Cpy"), col(4), row(3));
    AddKey(CalcKey::Equals, QStringLiteral("="), col(5), row(3), kKeyWidth, 2 * kKeyHeight + kGap);
    AddKey(CalcKey::Digit0, QStringLiteral("0"), col(0), row(4), 2 * kKeyWidth + kGap);
    AddKey(CalcKey::Point, QStringLiteral("."), col(2), row(4));
    AddKey(CalcKey::Plus, QStringLiteral("+"), col(3), row(4));
    AddKey(CalcKey::Paste, QStringLiteral("Pst"), col(4), row(4));
    for (int i = 0; i < 6; ++i)
        AddKey(CalcKey::HexA + i, QString(QChar('A' + i)), col(i), row(5));
    for (QPushButton* key : keys_)
        key->setFont(keyFont);
    keypad_->setMinimumSize(col(6), row(6));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(toolbar_);
    layout->addWidget(keypad_, 1);

    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &CZqCalculatorPane::UpdatePaste);
    UpdateKeys();
}

void CZqCalculatorPane::AddKey(int id, const QString& caption, int x, int y, int width, int height)
{
    auto* key = new QPushButton(caption, keypad_);
    key->setGeometry(x, y, width, height);
    key->setFocusPolicy(Qt::NoFocus);  // the pane keeps the focus for typing
    key->setObjectName(QStringLiteral("CalcKey%1").arg(id));
    connect(key, &QPushButton::clicked, this, [this, id] { CalculatorKey(id); });
    keys_.insert(id, key);
}

QString CZqCalculatorPane::DisplayText() const
{
    return display_->text();
}

void CZqCalculatorPane::CalculatorKey(int key)
{
    if (key == CalcKey::ToggleHex) {
        ToggleHexMode();
        return;
    }
    if (key == CalcKey::Copy) {
        QClipboard* clipboard = QApplication::clipboard();
        clipboard->clear();
        if (!engine_.Display().isEmpty())
            clipboard->setText(engine_.CopyText());
    } else if (key == CalcKey::Paste) {
        const QString text = QApplication::clipboard()->text();
        if (!CalculatorEngine::CanPaste(text, engine_.HexMode()))
            return;
        engine_.PasteText(text);
    } else {
        engine_.Press(key);
    }
    display_->setText(engine_.Display());
}

void CZqCalculatorPane::ToggleHexMode()
{
    engine_.ToggleHexMode();
    display_->setText(engine_.Display());
    UpdateKeys();
}

void CZqCalculatorPane::UpdateKeys()
{
    for (auto it = keys_.begin(); it != keys_.end(); ++it)
        if (it.key() != CalcKey::Copy && it.key() != CalcKey::Paste)
            it.value()->setEnabled(engine_.IsKeyEnabled(it.key()));
    const QSignalBlocker quiet(hexMode_);
    hexMode_->setChecked(engine_.HexMode());
    hexMode_->setIcon(style()->standardIcon(engine_.HexMode() ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown));
    UpdatePaste();
}

void CZqCalculatorPane::UpdatePaste()
{
    keys_.value(CalcKey::Paste)->setEnabled(CalculatorEngine::CanPaste(QApplication::clipboard()->text(), engine_.HexMode()));
}

void CZqCalculatorPane::keyPressEvent(QKeyEvent* event)
{
    const int k = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    int key = -1;
    if (event->matches(QKeySequence::Copy))
        key = CalcKey::Copy;
    else if (event->matches(QKeySequence::Paste))
        key = CalcKey::Paste;
    else if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        key = -1;
    else if (k >= Qt::Key_0 && k <= Qt::Key_9)
        key = CalcKey::Digit0 + (k - Qt::Key_0);
    else if (k >= Qt::Key_A && k <= Qt::Key_F)
        key = CalcKey::HexA + (k - Qt::Key_A);
    else {
        switch (k) {
        case Qt::Key_Plus: key = CalcKey::Plus; break;
        case Qt::Key_Minus: key = CalcKey::Minus; break;
        case Qt::Key_Asterisk: key = CalcKey::Multiply; break;
        case Qt::Key_Slash: key = CalcKey::Divide; break;
        case Qt::Key_Percent: key = CalcKey::Percent; break;
        case Qt::Key_Period: case Qt::Key_Comma: key = CalcKey::Point; break;
        case Qt::Key_Equal: case Qt::Key_Return: case Qt::Key_Enter: key = CalcKey::Equals; break;
        case Qt::Key_Backspace: key = CalcKey::Backspace; break;
        case Qt::Key_Escape: key = CalcKey::ClearAll; break;
        case Qt::Key_Delete: key = CalcKey::ClearEntry; break;
        case Qt::Key_Less: key = CalcKey::ShiftLeft; break;
        case Qt::Key_Greater: key = CalcKey::ShiftRight; break;
        default: break;
        }
    }
    if (key < 0) {
        CZqPaneWithBorder::keyPressEvent(event);
        return;
    }
    // Keys disabled in this mode are ignored from the keyboard as from the mouse.
    if (QPushButton* button = keys_.value(key); button && !button->isEnabled())
        return;
    CalculatorKey(key);
    event->accept();
}

}  // namespace orbvane
