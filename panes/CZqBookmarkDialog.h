#pragma once
// "Edit Bookmark": the bookmark's name (at most 32 units) and its background colour.
#include <QColor>
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace orbvane {

struct CZqBookmark;

class CZqBookmarkDialog : public QDialog {
    Q_OBJECT
public:
    explicit CZqBookmarkDialog(const CZqBookmark& bookmark, QWidget* parent = nullptr);

    QLineEdit* NameEdit() const { return name_; }
    QColor BackColor() const { return back_; }
    void SetBackColor(const QColor& color);
    // Stores what "Apply" accepted: the name, the background, and black text.
    void ApplyTo(CZqBookmark& bookmark) const;

private:
    QLineEdit* name_ = nullptr;
    QPushButton* backButton_ = nullptr;
    QColor back_;
};

}  // namespace orbvane
