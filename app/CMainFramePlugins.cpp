// The frame's plugins: the catalogue's list shown in the gallery on the "&Plugins" tab and
// in the "Plugins" submenus; a chosen plugin runs as a Python file job.
#include "app/CMainFrame.h"

#include "app/CZqPluginGallery.h"
#include "app/CZqRibbonBar.h"
#include "app/CZqScriptRunner.h"
#include "app/PluginCatalogue.h"
#include "panes/CZqScriptingPane.h"
#include "settings/Settings.h"

#include <QMenu>

namespace orbvane {

// Python availability comes from scripts_; without scripts_, plugins count as unavailable. The
// signals are connected before the folders are set, so the listings those settings cause reach
// ShowPlugins and the scripting pane.
void CMainFrame::StartFolderWatch()
{
    plugins_ = new PluginCatalogue(this);
    plugins_->SetAvailable(scripts_ && scripts_->PythonAvailable());
    connect(plugins_, &PluginCatalogue::PluginsListed, this, &CMainFrame::ShowPlugins);
    connect(plugins_, &PluginCatalogue::ScriptsFolderChanged, this, [this] {
        if (auto* pane = findChild<CZqScriptingPane*>())
            pane->RefreshMyScripts();
    });
    plugins_->SetScriptsFolder(GetSettings().ScriptsFolder);
    plugins_->SetPluginsFolder(GetSettings().PluginsFolder);
}

const QStringList& CMainFrame::Plugins() const
{
    return plugins_->Plugins();
}

void CMainFrame::SetScriptsFolder(const QString& folder)
{
    plugins_->SetScriptsFolder(folder);
}

void CMainFrame::SetPluginsFolder(const QString& folder)
{
    plugins_->SetPluginsFolder(folder);
}

void CMainFrame::RefreshPluginGallery()
{
    plugins_->Refresh();
}

// The gallery is filled even without Python; in that case the missing-Python notice is shown and
// the gallery is not sized.
void CMainFrame::ShowPlugins()
{
    if (!ribbon_ || !ribbon_->PluginGallery())
        return;
    ribbon_->PluginGallery()->SetItems(plugins_->Plugins());
    if (!plugins_->Available()) {
        ribbon_->ShowPythonMissingNotice();
        return;
    }
    SizePluginGallery();
}

void CMainFrame::SizePluginGallery()
{
    if (ribbon_ && ribbon_->PluginGallery())
        ribbon_->PluginGallery()->FitToFrame(width());
}

// A name the catalogue does not know gives an empty script, and nothing runs.
void CMainFrame::RunPlugin(const QString& name)
{
    const QString script = plugins_->ScriptOf(name);
    if (!scripts_ || script.isEmpty())
        return;
    // The job runs with the plugin's folder as its current directory.
    scripts_->RunPythonFile(script);
}

// Each action captures its plugin's name. The menu is disabled when the list is empty.
void CMainFrame::FillPluginMenu(QMenu& popup)
{
    for (const QString& plugin : plugins_->Plugins()) {
        QAction* action = popup.addAction(plugin);
        connect(action, &QAction::triggered, this, [this, plugin] { RunPlugin(plugin); });
    }
    popup.setEnabled(!plugins_->Plugins().isEmpty());
}

}  // namespace orbvane
