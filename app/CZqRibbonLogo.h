#pragma once
// The logo at the right of each ribbon tab: the program's picture, the hand cursor over it,
// the tooltip "Visit the Veltrane Homepage", and a click runs the logo command (1000).
#include <QWidget>

class QAction;

namespace orbvane {

class CZqRibbonLogo : public QWidget {
    Q_OBJECT
public:
    CZqRibbonLogo(QAction* logoCommand, QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // The 228 x 64 picture, made once for the process.
    static const QPixmap& Picture();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRect PictureRect() const;

    QAction* logoCommand_;
};

}  // namespace orbvane
