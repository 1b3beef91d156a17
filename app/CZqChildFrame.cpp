#include "CZqChildFrame.h"

#include "CZqPathToolbar.h"
#include "CZqView.h"

#include <QVBoxLayout>

CZqChildFrame::CZqChildFrame(CZqView* view, bool showPathBar, QWidget* parent) : QWidget(parent), view_(view)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pathBar_ = new CZqPathToolbar(this);
    pathBar_->SetDocument(view->Document());
    pathBar_->setVisible(showPathBar);
    layout->addWidget(pathBar_);
    view->setParent(this);
    layout->addWidget(view, 1);
    setFocusProxy(view);
}
