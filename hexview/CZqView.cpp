#include "CZqView.h"

#include "CZqTextControl.h"

#include <QStackedLayout>

CZqView::CZqView(QWidget* parent) : QWidget(parent)
{
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    text_ = new CZqTextControl(this);
    stack_->addWidget(text_);
}

CZqView::~CZqView()
{
    // The document listens to the text control's store: it goes first.
    document_.reset();
}

CZqDocument* CZqView::CreateDocument(IDocumentPrompts& prompts)
{
    document_ = std::make_unique<CZqDocument>(*text_, *this, prompts);
    return document_.get();
}

void CZqView::SetViewMode(ViewMode mode)
{
    if (mode == mode_)
        return;
    mode_ = mode;
    // Until the hex control exists, the text control serves both modes.
    stack_->setCurrentWidget(text_);
    emit ViewModeChanged(mode);
}

void CZqView::ResetAfterLoad()
{
    text_->SetCurrentPosition(0);
}

void CZqView::SetTypingModes(bool hexOverwrite, bool textOvertype)
{
    Q_UNUSED(hexOverwrite);
    text_->SetOvertype(textOvertype);
}
