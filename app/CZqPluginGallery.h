#pragma once
// The plugin gallery of the ribbon: one button-like item per plugin (icon and name), laid
// out in rows as wide as the gallery, two rows visible, the rest reached by the scroll bar
// or the mouse wheel one item height at a time.
#include "app/PluginGallerySizing.h"

#include <QIcon>
#include <QStringList>
#include <QWidget>

class QScrollBar;

namespace orbvane {

class CZqPluginGallery : public QWidget {
    Q_OBJECT
public:
    explicit CZqPluginGallery(QWidget* parent = nullptr);

    void SetItems(const QStringList& names);
    const QStringList& Items() const { return items_; }
    // Fits the gallery to a frame of that client width (nothing changes below 257 pixels).
    void FitToFrame(int frameWidth);
    bool ScrollShown() const { return scroll_; }
    int ScrollPosition() const;
    int Columns() const;
    // Where item index is drawn now (empty when it is scrolled out of sight).
    QRect ItemRect(int index) const;
    int ItemAt(const QPoint& pos) const;

signals:
    void ItemTriggered(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateScrollRange();

    QStringList items_;
    QIcon icon_;
    QScrollBar* scrollBar_ = nullptr;
    bool scroll_ = false;
    int hovered_ = -1;
    int pressed_ = -1;
};

}  // namespace orbvane
