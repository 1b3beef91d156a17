#include "AnalysisPanes.h"

#include "CMainFrame.h"
#include "CZqDocument.h"
#include "CZqBookmarkPane.h"
#include "CZqCalculatorPane.h"
#include "CZqDecodePane.h"
#include "CZqEmptyPane.h"

AnalysisPane CreateAnalysisPane(PaneId id, CMainFrame& frame, QWidget* parent)
{
    Q_UNUSED(frame);
    switch (id) {
    case PaneBookmarks: {
        auto* pane = new CZqBookmarkPane(parent);
        return {pane, pane};
    }
    case PaneDecode: {
        auto* pane = new CZqDecodePane(parent);
        return {pane, pane};
    }
    case PaneCalculator: {
        auto* pane = new CZqCalculatorPane(parent);
        return {pane, pane};
    }
    // Panes whose contents are not there yet keep their place in the layout.
    default: {
        auto* pane = new CZqEmptyPane(parent);
        return {pane, pane};
    }
    }
}
