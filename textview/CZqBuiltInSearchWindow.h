#pragma once
// The small search bar of a text view: an edit, "Down", "Up", "Match case" and a close
// button. It hands its requests to the view and asks the view to hide it.
#include "textview/TextSearchRequest.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orbvane {

class CZqBuiltInSearchWindow : public QWidget {
    Q_OBJECT
public:
    explicit CZqBuiltInSearchWindow(QWidget* parent = nullptr);

    QLineEdit* Edit() const { return edit_; }
    QPushButton* DownButton() const { return down_; }
    QPushButton* UpButton() const { return up_; }
    QCheckBox* MatchCaseBox() const { return matchCase_; }
    QToolButton* CloseButton() const { return close_; }
    const TextSearchRequest& Request() const { return request_; }

    static constexpr int kHeight = 25;

signals:
    void SearchRequested(const TextSearchRequest& request);
    // The close button: the view treats it as its "Find" command.
    void FindToggleRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void Search(bool forward);

    QLineEdit* edit_ = nullptr;
    QPushButton* down_ = nullptr;
    QPushButton* up_ = nullptr;
    QCheckBox* matchCase_ = nullptr;
    QToolButton* close_ = nullptr;
    TextSearchRequest request_;
};

}  // namespace orbvane
