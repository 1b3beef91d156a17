#pragma once
// Stands in the dock of a pane whose contents are not there yet: it keeps the place in
// the layout, follows its target document like a real pane and counts its refreshes.
#include "document/CZqDocument.h"
#include "panes/CZqPaneWithBorder.h"
#include "panes/ViewPane.h"

#include <QMetaObject>
#include <QPointer>

namespace orbvane {

class CZqEmptyPane : public CZqPaneWithBorder, public IViewPane {
public:
    using CZqPaneWithBorder::CZqPaneWithBorder;

    void SetTarget(CZqDocument* document, CZqView* view) override;
    void RefreshFor(CZqView* view) override { view_ = view; ++refreshCount_; }
    CZqView* RefreshedView() const { return view_; }
    CZqDocument* TargetDocument() const { return document_; }
    int RefreshCount() const { return refreshCount_; }

private:
    CZqView* view_ = nullptr;
    QPointer<CZqDocument> document_;
    QMetaObject::Connection bytes_, bookmarks_;
    int refreshCount_ = 0;
};

}  // namespace orbvane
