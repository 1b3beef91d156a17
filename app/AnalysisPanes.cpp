/*
 * Builds the docked analysis panes for the main frame: one switch maps a pane id to its widget,
 * gives it frame actions for its toolbar, wires its signals back to the frame and loads what it
 * needs from the settings. Each case returns the same object as both window and follower, so every
 * pane class made here is a widget that also serves as an IViewPane. An id without a case,
 * including a pane whose contents do not exist yet, gets an empty placeholder so the dock layout
 * still has a widget for it.
 */
#include "app/AnalysisPanes.h"

#include "app/CMainFrame.h"
#include "app/CZqScriptRunner.h"
#include "document/CZqDocument.h"
#include "panes/CZqBookmarkPane.h"
#include "panes/CZqCalculatorPane.h"
#include "panes/CZqDecodePane.h"
#include "panes/CZqDisassemblyPane.h"
#include "panes/CZqEmptyPane.h"
#include "panes/CZqNavigationPane.h"
#include "panes/CZqOutputPane.h"
#include "panes/CZqScriptingPane.h"
#include "panes/CZqStructurePane.h"
#include "panes/CZqValuePane.h"
#include "settings/Settings.h"

#include <QAction>

namespace orbvane {

// Called by CMainFrame::CreatePanes for each pane but the output pane, while the frame's
// constructor is still running: the frame's actions and the settings exist, but its script runner
// does not yet.
AnalysisPane CreateAnalysisPane(PaneId id, CMainFrame& frame, QWidget* parent)
{
    switch (id) {
    case PaneValues: {
        auto* pane = new CZqValuePane(parent);
        // These are the frame's own actions, each connected to ExecuteCommand, so a toolbar button
        // in the pane runs the same command as the ribbon.
        pane->AddToolbarActions({frame.Action(CommandId::SwitchByteOrder), frame.Action(CommandId::SwitchNumberFormat)});
        return {pane, pane};
    }
    case PaneStructures: {
        auto* pane = new CZqStructurePane(parent);
        pane->AddToolbarActions({frame.Action(CommandId::OpenHeaderFile), frame.Action(CommandId::SwitchByteOrder),
                                 frame.Action(CommandId::SwitchNumberFormat)});
        // The frame's chosen header files go to the pane to parse; the pane's compiler messages
        // come back through the lambda below into the output pane.
        QObject::connect(&frame, &CMainFrame::HeaderFilesChosen, pane, &CZqStructurePane::ParseHeaderFiles);
        QObject::connect(pane, &CZqStructurePane::CompilerDiagnostics, &frame,
                         [&frame](const QString& lines, const QString& linkedPath) {
                             // Without a linked path the diagnostics are plain output, started on
                             // a fresh line and closed with a line break.
                             if (linkedPath.isEmpty()) {
                                 frame.AppendOutput(lines.toUtf8(), CMainFrame::OutputFreshLine | CMainFrame::OutputLineBreak);
                                 return;
                             }
                             // The line opens the header it names, not what its shown name spells.
                             frame.AppendOutput(QByteArray(), CMainFrame::OutputFreshLine);
                             // The empty appends around this call only start a fresh line and end
                             // it, so the linked text stands on lines of its own.
                             frame.OutputPane()->AppendLinkedText(lines, {linkedPath});
                             frame.AppendOutput(QByteArray(), CMainFrame::OutputLineBreak);
                         });
        // The headers of the configured folder are loaded first, then the remembered ones.
        pane->LoadStructHeaders(GetSettings().HeaderFolder());
        pane->LoadRememberedHeaders();
        return {pane, pane};
    }
    case PaneNavigation: {
        auto* pane = new CZqNavigationPane(parent);
        pane->SetOle2RootActions({frame.Action(CommandId::ExtractVbaScript)});
        return {pane, pane};
    }
    case PaneBookmarks: {
        auto* pane = new CZqBookmarkPane(parent);
        return {pane, pane};
    }
    case PaneDecode: {
        auto* pane = new CZqDecodePane(parent);
        return {pane, pane};
    }
    case PaneDisassembly: {
        auto* pane = new CZqDisassemblyPane(parent);
        return {pane, pane};
    }
    case PaneCalculator: {
        auto* pane = new CZqCalculatorPane(parent);
        return {pane, pane};
    }
    case PaneScripting: {
        auto* pane = new CZqScriptingPane(parent);
        // The frame makes its script runner after its panes: looked up when used.
        pane->SetPythonAvailable([&frame] { return frame.Scripts() && frame.Scripts()->PythonAvailable(); });
        pane->SetScriptsFolder(GetSettings().ScriptsFolder);
        // A run request is dropped without a word while the runner does not exist; the language is
        // reduced to a Python-or-not flag for RunText.
        QObject::connect(pane, &CZqScriptingPane::RunRequested, &frame, [&frame](ScriptLanguage language, const QByteArray& text) {
            if (frame.Scripts())
                frame.Scripts()->RunText(language == ScriptLanguage::Python, text);
        });
        return {pane, pane};
    }
    // Panes whose contents are not there yet keep their place in the layout.
    default: {
        auto* pane = new CZqEmptyPane(parent);
        return {pane, pane};
    }
    }
}

}  // namespace orbvane
