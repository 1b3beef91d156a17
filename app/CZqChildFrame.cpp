#include "app/CZqChildFrame.h"

#include "app/CZqPathToolbar.h"
#include "document/CZqDocument.h"
#include "docview/CZqView.h"

#include <QVBoxLayout>

namespace orbvane {

CZqChildFrame::CZqChildFrame(std::unique_ptr<CZqDocument> document, bool showPathBar, QWidget* parent)
    : QWidget(parent), document_(std::move(document))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pathBar_ = new CZqPathToolbar(this);
    pathBar_->SetDocument(document_.get());
    pathBar_->setVisible(showPathBar);
    layout->addWidget(pathBar_);
    view_ = new CZqView(*document_, this);
    layout->addWidget(view_, 1);
    setFocusProxy(view_);
}

CZqChildFrame::~CZqChildFrame()
{
    // The view and the path bar watch the document: they go before it does.
    delete view_;
    view_ = nullptr;
    delete pathBar_;
    pathBar_ = nullptr;
}

}  // namespace orbvane
