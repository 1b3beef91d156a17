#pragma once
// The calculator pane: a display, a keypad and a decimal/hex switch over CalculatorEngine.
// It works without any document; clicks and the keyboard both end in CalculatorKey.
#include "panes/CalculatorEngine.h"
#include "panes/CZqPaneWithBorder.h"
#include "panes/ViewPane.h"

#include <QHash>

class QAction;
class QLabel;
class QPushButton;
class QToolBar;

namespace orbvane {

class CZqCalculatorPane : public CZqPaneWithBorder, public IViewPane {
    Q_OBJECT
public:
    explicit CZqCalculatorPane(QWidget* parent = nullptr);

    // The calculator follows no document.
    void SetTarget(CZqDocument*, CZqView*) override {}
    void RefreshFor(CZqView*) override {}

    // Runs one key as if it had been clicked (62000..62033; 62034 switches the mode).
    void CalculatorKey(int key);
    void ToggleHexMode();
    QString DisplayText() const;
    QPushButton* Key(int id) const { return keys_.value(id); }
    QAction* HexModeAction() const { return hexMode_; }
    const CalculatorEngine& Engine() const { return engine_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AddKey(int id, const QString& caption, int x, int y, int width = 30, int height = 23);
    void UpdateKeys();
    void UpdatePaste();

    CalculatorEngine engine_;
    QToolBar* toolbar_ = nullptr;
    QAction* hexMode_ = nullptr;
    QWidget* keypad_ = nullptr;
    QLabel* display_ = nullptr;
    QHash<int, QPushButton*> keys_;
};

}  // namespace orbvane
