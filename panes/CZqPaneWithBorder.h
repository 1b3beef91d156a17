#pragma once
// The window every pane is built on: a plain child that paints its whole area in the colour
// table's line colour, so the controls placed inside it appear framed.
#include <QWidget>

namespace orbvane {

class CZqPaneWithBorder : public QWidget {
    Q_OBJECT
public:
    explicit CZqPaneWithBorder(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace orbvane
