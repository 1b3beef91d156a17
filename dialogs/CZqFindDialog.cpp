/*
 * Builds the modeless find-and-replace window and runs searches against whichever view is the
 * current target, held in a QPointer so a closed view reads as null. FindNext reads the box and
 * check boxes into FindParameters through ReadSearchText, asks the view to find and select the
 * next match, then sets or clears foundOnce_, which gates Replace all and switches the button
 * between "Find" and "Find Next". The match-case and match-word choices go to the shared settings,
 * and the search history is loaded from the user's settings file in the constructor and saved in
 * the destructor. Each change the dialog makes to a view is announced with ViewChanged.
 */
#include "dialogs/CZqFindDialog.h"

#include "dialogs/DialogPlacement.h"
#include "document/find/FindTextPattern.h"
#include "docview/CZqView.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QScreen>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QHideEvent>
#include <QShowEvent>

#include <memory>

namespace orbvane {

namespace {

// Longer selections are not put in the search box: nobody searches for them by hand.
constexpr int64_t kMaxSelectionToFind = 4096;

// The replacement is used literally and never read as hexadecimal.
constexpr int kMaxReplacementLength = 259;

}  // namespace

CZqFindDialog::CZqFindDialog(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Find"));
    setObjectName(QStringLiteral("FindDialog"));
    setModal(false);

    search_ = new QComboBox(this);
    search_->setEditable(true);
    // NoInsert keeps Enter from adding the typed text to the list; only AddToHistory puts texts
    // there, and only for texts actually searched.
    search_->setInsertPolicy(QComboBox::NoInsert);
    search_->lineEdit()->setPlaceholderText(QStringLiteral("Enter text or hex number here"));
    search_->setMinimumContentsLength(28);
    replacement_ = new QComboBox(this);
    replacement_->setEditable(true);
    replacement_->setInsertPolicy(QComboBox::NoInsert);
    // Caps the replacement at kMaxReplacementLength (259) characters as typed.
    replacement_->lineEdit()->setMaxLength(kMaxReplacementLength);
    matchCase_ = new QCheckBox(QStringLiteral("Match &case"), this);
    matchWord_ = new QCheckBox(QStringLiteral("Match &word"), this);
    find_ = new QPushButton(QStringLiteral("Find"), this);
    find_->setDefault(true);
    replace_ = new QPushButton(QStringLiteral("&Replace"), this);
    replaceAll_ = new QPushButton(QStringLiteral("Replace &all"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    message_ = new QLabel(QStringLiteral("The specified text couldn't be found."), this);
    message_->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    // Stays hidden until ShowMessage sets a text; a successful find hides it again.
    message_->hide();

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Find what:"), this), 0, 0);
    grid->addWidget(search_, 0, 1);
    grid->addWidget(find_, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Replace with:"), this), 1, 0);
    grid->addWidget(replacement_, 1, 1);
    grid->addWidget(replace_, 1, 2);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(matchCase_);
    boxes->addWidget(matchWord_);
    boxes->addStretch();
    grid->addLayout(boxes, 2, 1);
    grid->addWidget(replaceAll_, 2, 2);
    grid->addWidget(message_, 3, 0, 1, 2);
    grid->addWidget(cancel, 3, 2);

    const Settings& s = GetSettings();
    matchCase_->setChecked(s.MatchCase != 0);
    matchWord_->setChecked(s.MatchWord != 0);
    // The boxes write the shared settings as they toggle; FindNext writes them again before each
    // search.
    connect(matchCase_, &QCheckBox::toggled, this, [](bool on) { GetSettings().MatchCase = on ? 1 : 0; });
    connect(matchWord_, &QCheckBox::toggled, this, [](bool on) { GetSettings().MatchWord = on ? 1 : 0; });

    {
        // The store is open only for the load and closes at the end of this block.
        std::unique_ptr<QSettings> store(OpenUserSettingsFile());
        history_ = LoadFindHistory(*store);
    }
    for (const QString& text : history_)
        search_->addItem(text);
    // No history item is selected and the box shows no text until the user types or ShowFor fills
    // it.
    search_->setCurrentIndex(-1);
    search_->setEditText(QString());

    connect(search_, &QComboBox::editTextChanged, this, [this] { UpdateButtons(); });
    connect(replacement_, &QComboBox::editTextChanged, this, [this] { UpdateButtons(); });
    connect(find_, &QPushButton::clicked, this, &CZqFindDialog::FindNext);
    connect(replace_, &QPushButton::clicked, this, &CZqFindDialog::Replace);
    connect(replaceAll_, &QPushButton::clicked, this, &CZqFindDialog::ReplaceAll);
    connect(cancel, &QPushButton::clicked, this, &QDialog::hide);
    // Both replace buttons start off; UpdateButtons turns them on only after a hit (foundOnce_)
    // and with a replacement typed.
    replace_->setEnabled(false);
    replaceAll_->setEnabled(false);
    UpdateButtons();
}

CZqFindDialog::~CZqFindDialog()
{
    // The history reaches the file only here, so texts searched during the run are written when
    // the dialog is destroyed.
    std::unique_ptr<QSettings> store(OpenUserSettingsFile());
    SaveFindHistory(*store, history_);
}

void CZqFindDialog::SetTargetView(CZqView* view)
{
    target_ = view;
}

void CZqFindDialog::ShowFor(CZqView* view)
{
    SetTargetView(view);
    if (view && view->HasSelection()) {
        const auto [start, end] = view->GetSelectionRange();
        // The selected bytes exactly, as text when they are text, else as their hexadecimal
        // pattern; a selection too long to type stays out of the box.
        if (end - start <= kMaxSelectionToFind) {
            // Only selections of at most kMaxSelectionToFind bytes get here: a 5000-byte selection
            // leaves the previous text in the box.
            const std::vector<uint8_t> bytes = view->Document()->Store().GetBytes(start, end);
            const QByteArray selected(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
            // Decoded as local 8-bit, the same encoding ReadSearchText uses to turn the text back
            // into bytes.
            search_->setEditText(QString::fromLocal8Bit(FindTextForBytes(selected)));
        }
    }
    show();
    raise();
    activateWindow();
    // Focus is set after activateWindow so typing goes straight into the search box.
    search_->setFocus();
    UpdateButtons();
}

void CZqFindDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Covers shows that do not come through ShowFor.
    search_->setFocus();
}

void CZqFindDialog::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Without this the keys would go nowhere until the user clicks the document.
    if (target_ && !event->spontaneous()) {
        target_->window()->activateWindow();
        target_->VisibleControl()->setFocus();
    }
}

bool CZqFindDialog::ReadSearchText()
{
    const QByteArray text = search_->currentText().toLocal8Bit();
    // An empty text resets the find state, so the next hit counts as a first find again.
    if (text.isEmpty()) {
        foundOnce_ = false;
        find_->setText(QStringLiteral("Find"));
        ShowMessage(NotFoundText);
        return false;
    }
    AddToHistory(search_->currentText());
    params_ = MakeFindParameters(text, matchCase_->isChecked(), matchWord_->isChecked());
    // A non-empty text can still give an empty pattern; that counts as nothing to search for and
    // shows no message.
    return !params_.Pattern.isEmpty();
}

void CZqFindDialog::FindNext()
{
    GetSettings().MatchCase = matchCase_->isChecked() ? 1 : 0;
    GetSettings().MatchWord = matchWord_->isChecked() ? 1 : 0;
    if (!ReadSearchText())
        return;
    CZqView* view = target_;
    // With no target view the search counts as not found; a negative result means no match.
    const int64_t found = view ? view->Find(params_) : -1;
    if (found < 0) {
        // The next search starts at the top again.
        if (view) {
            view->SelectRange(0, 0);
            view->VisibleControl()->update();
        }
        // After at least one hit the message is "No more occurrences"; a text never found gets
        // "not found".
        ShowMessage(foundOnce_ ? NoMoreText : NotFoundText);
        // FindNext can run while the dialog is hidden; showing it makes the message visible.
        if (!isVisible())
            show();
        foundOnce_ = false;
        // Replace all is left as it is; it returns early while foundOnce_ is false.
        replace_->setEnabled(false);
    } else {
        foundOnce_ = true;
        // As in UpdateButtons, the replace buttons need a replacement text.
        if (!replacement_->currentText().isEmpty()) {
            replace_->setEnabled(true);
            replaceAll_->setEnabled(true);
        }
        message_->hide();
        view->VisibleControl()->setFocus();
        // Runs after the view has selected the match, so the rectangle it avoids is the new one.
        KeepClearOfMatch(*view);
    }
    find_->setText(foundOnce_ ? QStringLiteral("Find Next") : QStringLiteral("Find"));
    if (view)
        emit ViewChanged();
}

void CZqFindDialog::KeepClearOfMatch(const CZqView& view)
{
    // Nothing to move when the dialog is hidden or has no screen.
    if (!isVisible() || !screen())
        return;
    // Moves the window only when PlaceClearOf gives a position other than the current one.
    const QPoint to = PlaceClearOf(frameGeometry(), view.SelectionRectOnScreen(), screen()->availableGeometry());
    if (to != frameGeometry().topLeft())
        move(to);
}

void CZqFindDialog::Replace()
{
    CZqView* view = target_;
    // Replaces whatever the view has selected; the selection is not checked against the pattern.
    if (!view || !view->HasSelection())
        return;
    view->ReplaceSelection(replacement_->currentText().toLocal8Bit());
    emit ViewChanged();
}

void CZqFindDialog::ReplaceAll()
{
    CZqView* view = target_;
    // Needs a prior hit and a fresh read, so the current box text and check boxes are used even if
    // they changed since the last Find.
    if (!view || !foundOnce_ || !ReadSearchText())
        return;
    // One undo step for the whole run; each match of the text as it stood is replaced once.
    view->ReplaceAll(params_, replacement_->currentText().toLocal8Bit());
    view->VisibleControl()->update();
    // After the run the dialog is back in its state before a first find.
    foundOnce_ = false;
    find_->setText(QStringLiteral("Find"));
    replace_->setEnabled(false);
    ShowMessage(NoMoreText);
    emit ViewChanged();
}

void CZqFindDialog::ShowMessage(const QString& text)
{
    message_->setText(text);
    message_->show();
}

void CZqFindDialog::UpdateButtons()
{
    find_->setEnabled(!search_->currentText().isEmpty());
    // An empty replacement always turns both off; a non-empty one turns them on only after a hit
    // and otherwise leaves them unchanged.
    if (replacement_->currentText().isEmpty()) {
        replace_->setEnabled(false);
        replaceAll_->setEnabled(false);
    } else if (foundOnce_) {
        replace_->setEnabled(true);
        replaceAll_->setEnabled(true);
    }
}

void CZqFindDialog::AddToHistory(const QString& text)
{
    // A text already in the history is neither added again nor moved to the top.
    if (!history_.insert(text).second)
        return;
    // New texts go to the top of the list; the stored history comes back sorted.
    const QString current = search_->currentText();
    search_->insertItem(0, text);
    // The typed text is put back after the insert, so the box keeps showing what was searched.
    search_->setEditText(current);
}

}  // namespace orbvane
