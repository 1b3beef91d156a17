#pragma once
// The analysis panes the frame docks: one place that says which widget serves which pane.
// Each pane is a widget that also follows the frame's target document (IViewPane).
#include "panes/PaneIds.h"

class QWidget;

namespace orbvane {

class CMainFrame;
class IViewPane;

struct AnalysisPane {
    QWidget* window = nullptr;
    IViewPane* follower = nullptr;
};

// Creates the window of pane `id` (never the output pane) inside `parent`.
AnalysisPane CreateAnalysisPane(PaneId id, CMainFrame& frame, QWidget* parent);

}  // namespace orbvane
