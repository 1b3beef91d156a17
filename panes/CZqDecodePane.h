#pragma once
// Applies a decode operation, with a key where it needs one, to the active view's selection.
// Three rows: "Method" (the operations under their group headings), "Key", and the button.
#include "panes/CZqPaneWithBorder.h"
#include "panes/ViewPane.h"

#include <QMetaObject>
#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orbvane {

class CZqView;

class CZqDecodePane : public CZqPaneWithBorder, public IViewPane {
    Q_OBJECT
public:
    explicit CZqDecodePane(QWidget* parent = nullptr);

    void SetTarget(CZqDocument* document, CZqView* view) override;
    // The frame's idle refresh: the key row and the button follow the view and the choice.
    void RefreshFor(CZqView* view) override;

    // The button's rule: key-less operations need a selection, the others also a key.
    static bool CanDecode(int operation, const QString& keyText, bool hasView, bool hasSelection);

    int Operation() const;
    // Chooses an operation; headings and unknown values are refused (false).
    bool SetOperation(int operation);
    QComboBox* MethodBox() const { return method_; }
    QLineEdit* KeyEdit() const { return key_; }
    // The bytes the key text stands for, as the user types it.
    QLabel* KeyBytesLabel() const { return keyBytes_; }
    QPushButton* DecodeButton() const { return button_; }
    void Decode();

private:
    void Refresh();

    QComboBox* method_ = nullptr;
    QLineEdit* key_ = nullptr;
    QLabel* keyBytes_ = nullptr;
    QPushButton* button_ = nullptr;
    QPointer<CZqView> view_;
    QMetaObject::Connection selection_;
    int lastOperation_ = 4;
};

}  // namespace orbvane
