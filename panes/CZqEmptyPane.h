#pragma once
// Stands in the dock of a pane whose contents are not there yet: it keeps the place in
// the layout and remembers which view it was last refreshed for.
#include "CZqPaneWithBorder.h"
#include "ViewPane.h"

class CZqEmptyPane : public CZqPaneWithBorder, public IViewPane {
public:
    using CZqPaneWithBorder::CZqPaneWithBorder;

    void RefreshFor(CZqView* view) override { view_ = view; ++refreshCount_; }
    CZqView* RefreshedView() const { return view_; }
    int RefreshCount() const { return refreshCount_; }

private:
    CZqView* view_ = nullptr;
    int refreshCount_ = 0;
};
