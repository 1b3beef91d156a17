#pragma once
// The modal "Go to" dialog: an offset (hex view) or a line (text view), absolute or
// relative to the beginning, the caret or the end. Its choices are remembered per view
// kind in "GoToDialog"/"Format" and "GoToDialog"/"Offset".
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace orbvane {

class CZqView;

class CZqGotoDialog : public QDialog {
    Q_OBJECT
public:
    CZqGotoDialog(CZqView& view, QWidget* parent);

    QLineEdit* NumberEdit() const { return number_; }
    QComboBox* TypeBox() const { return type_; }
    QComboBox* OriginBox() const { return origin_; }
    QPushButton* GoButton() const { return go_; }

    // The "Go" button: moves the view's caret, stores the choices and closes.
    void Go();

private:
    int Kind() const;

    CZqView& view_;
    QLineEdit* number_ = nullptr;
    QComboBox* type_ = nullptr;
    QComboBox* origin_ = nullptr;
    QPushButton* go_ = nullptr;
};

// Runs the dialog for the view; nothing happens when it is cancelled.
void RunGotoDialog(CZqView& view, QWidget* parent);

}  // namespace orbvane
