#include "AnalysisPanes.h"

#include "CMainFrame.h"
#include "CZqDocument.h"
#include "CZqEmptyPane.h"

AnalysisPane CreateAnalysisPane(PaneId id, CMainFrame& frame, QWidget* parent)
{
    Q_UNUSED(frame);
    switch (id) {
    // Panes whose contents are not there yet keep their place in the layout.
    default: {
        auto* pane = new CZqEmptyPane(parent);
        return {pane, pane};
    }
    }
}
