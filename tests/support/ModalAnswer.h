#pragma once
// Answers the next modal dialog (a message box) from a timer, as a user would, and keeps
// its text for the test to check.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace orbvane {

class ModalAnswer {
public:
    explicit ModalAnswer(QMessageBox::StandardButton button = QMessageBox::Ok) : button_(button)
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            text_ = box->text();
            ++count_;
            if (QAbstractButton* b = box->button(button_))
                b->click();
            else
                box->reject();
        });
        timer_.start();
    }
    const QString& text() const { return text_; }
    int count() const { return count_; }

private:
    QMessageBox::StandardButton button_;
    QTimer timer_;
    QString text_;
    int count_ = 0;
};

}  // namespace orbvane
