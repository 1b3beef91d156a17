#pragma once
// The modeless "Find" dialog shared by all views: a search text (text, or bytes written in
// hexadecimal), an optional replacement, and the history of search texts, kept across runs
// in the setting "FindDialog"/"FindWhat".
#include "document/find/FindHistory.h"
#include "document/find/FindParameters.h"
#include "docview/CZqView.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace orbvane {

class CZqFindDialog : public QDialog {
    Q_OBJECT
public:
    // Reads the history from the user's settings file.
    explicit CZqFindDialog(QWidget* owner);
    // Writes the history back (the dialog goes with the main window).
    ~CZqFindDialog() override;

    static inline const QString NotFoundText = QStringLiteral("The specified string was not found.");
    static inline const QString NoMoreText = QStringLiteral("No more occurrences of the string.");

    // The view searched; the frame sets it as views become active.
    void SetTargetView(CZqView* view);
    CZqView* TargetView() const { return target_; }
    // Takes the view's selection (up to its first zero byte) as the search text, then shows.
    void ShowFor(CZqView* view);

    // The "Find" button: reads the search text, searches the target view, shows the outcome.
    void FindNext();
    void Replace();
    void ReplaceAll();

    const FindHistory& History() const { return history_; }
    const FindParameters& Parameters() const { return params_; }
    bool FoundOnce() const { return foundOnce_; }

    QComboBox* SearchBox() const { return search_; }
    QComboBox* ReplacementBox() const { return replacement_; }
    QCheckBox* MatchCaseBox() const { return matchCase_; }
    QCheckBox* MatchWordBox() const { return matchWord_; }
    QPushButton* FindButton() const { return find_; }
    QPushButton* ReplaceButton() const { return replace_; }
    QPushButton* ReplaceAllButton() const { return replaceAll_; }
    QLabel* MessageLabel() const { return message_; }

signals:
    // The target view's selection or bytes changed through the dialog.
    void ViewChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Steps shared by Find and Replace all: the check boxes and text into the parameters.
    // False when there is nothing to search for.
    bool ReadSearchText();
    void ShowMessage(const QString& text);
    void UpdateButtons();
    void AddToHistory(const QString& text);
    // Moves the window off the match it just selected.
    void KeepClearOfMatch(const CZqView& view);

    QComboBox* search_ = nullptr;
    QComboBox* replacement_ = nullptr;
    QCheckBox* matchCase_ = nullptr;
    QCheckBox* matchWord_ = nullptr;
    QPushButton* find_ = nullptr;
    QPushButton* replace_ = nullptr;
    QPushButton* replaceAll_ = nullptr;
    QLabel* message_ = nullptr;

    QPointer<CZqView> target_;
    FindHistory history_;
    FindParameters params_;
    bool foundOnce_ = false;
};

}  // namespace orbvane
