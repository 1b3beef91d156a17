#pragma once
// The view of one document: it owns the text control (the byte store) and the hex
// control stacked in one place, exactly one of them visible.
#include "CZqDocument.h"
#include "DocumentHost.h"

#include <QWidget>
#include <memory>

class CZqTextControl;
class QStackedLayout;

class CZqView : public QWidget, public IDocumentHost {
    Q_OBJECT
public:
    explicit CZqView(QWidget* parent = nullptr);
    ~CZqView() override;

    CZqTextControl* TextControl() const { return text_; }
    // The view owns its document; it is made with the view's store.
    CZqDocument* Document() const { return document_.get(); }
    CZqDocument* CreateDocument(IDocumentPrompts& prompts);

    ViewMode GetViewMode() const override { return mode_; }
    void SetViewMode(ViewMode mode) override;
    void ResetAfterLoad() override;

    // The application's typing modes, applied to the controls.
    void SetTypingModes(bool hexOverwrite, bool textOvertype);

signals:
    void ViewModeChanged(ViewMode mode);

private:
    QStackedLayout* stack_ = nullptr;
    CZqTextControl* text_ = nullptr;
    std::unique_ptr<CZqDocument> document_;
    ViewMode mode_ = ViewMode::None;
};
