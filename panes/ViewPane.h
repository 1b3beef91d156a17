#pragma once
// A pane that follows the active document. The frame hands it the target (document and
// view, or none) whenever the active view changes; the pane connects to the document's
// signals itself. RefreshFor serves the frame's explicit refresh requests (caret moves,
// byte-order switches) that the document does not signal.

namespace orbvane {

class CZqDocument;
class CZqView;

class IViewPane {
public:
    virtual ~IViewPane() = default;
    virtual void SetTarget(CZqDocument* document, CZqView* view) = 0;
    virtual void RefreshFor(CZqView* view) = 0;
};

}  // namespace orbvane
