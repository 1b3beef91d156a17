#pragma once
// A pane that follows the active hex view: the frame hands it the view (or none) whenever
// the active view changes or its data does.
class CZqView;

class IViewPane {
public:
    virtual ~IViewPane() = default;
    virtual void RefreshFor(CZqView* view) = 0;
};
