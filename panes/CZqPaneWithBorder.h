#pragma once
// The window every pane is built on: a plain child that paints its whole area in entry 6
// of the colour table, so the controls placed inside it appear framed.
#include <QWidget>

class CZqPaneWithBorder : public QWidget {
    Q_OBJECT
public:
    explicit CZqPaneWithBorder(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
