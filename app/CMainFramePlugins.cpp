// The frame's plugins: the gallery on the "&Plugins" tab and the "Plugins" submenus list the
// plugin folder's sub-folders, a watch on the folders keeps them (and "My Scripts") current,
// and a chosen plugin runs as a Python file job.
#include "app/CMainFrame.h"

#include "app/CZqPluginGallery.h"
#include "app/CZqRibbonBar.h"
#include "app/CZqScriptRunner.h"
#include "panes/CZqScriptingPane.h"
#include "scripting/PluginFolder.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMenu>
#include <QTimer>

namespace orbvane {

void CMainFrame::StartFolderWatch()
{
    folderWatch_ = new QFileSystemWatcher(this);
    // A burst of changes (a folder copied in) refreshes once.
    pluginRefresh_ = new QTimer(this);
    pluginRefresh_->setSingleShot(true);
    pluginRefresh_->setInterval(150);
    connect(pluginRefresh_, &QTimer::timeout, this, &CMainFrame::RefreshPluginGallery);
    connect(folderWatch_, &QFileSystemWatcher::directoryChanged, this, [this](const QString& path) {
        if (path == scriptsFolder_) {
            if (auto* pane = findChild<CZqScriptingPane*>())
                pane->RefreshMyScripts();
        } else {
            pluginRefresh_->start();
        }
    });
    SetScriptsFolder(GetSettings().ScriptsFolder);
    SetPluginsFolder(GetSettings().PluginsFolder);
}

void CMainFrame::SetScriptsFolder(const QString& folder)
{
    if (!scriptsFolder_.isEmpty())
        folderWatch_->removePath(scriptsFolder_);
    scriptsFolder_ = folder;
    if (QFileInfo(folder).isDir())
        folderWatch_->addPath(folder);
}

void CMainFrame::SetPluginsFolder(const QString& folder)
{
    // Made when missing, so that a plugin put there later is seen.
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    pluginsFolder_ = folder;
    RefreshPluginGallery();
}

void CMainFrame::RefreshPluginGallery()
{
    if (!ribbon_ || !ribbon_->PluginGallery())
        return;
    if (!scripts_ || !scripts_->PythonAvailable()) {
        plugins_.clear();
        ribbon_->PluginGallery()->SetItems({});
        ribbon_->ShowPythonMissingNotice();
        return;
    }
    plugins_ = ListPlugins(pluginsFolder_);
    ribbon_->PluginGallery()->SetItems(plugins_);
    SizePluginGallery();

    // The folder itself for plugins coming and going, each plugin's folder for its script.
    QStringList watched = folderWatch_->directories();
    watched.removeAll(scriptsFolder_);
    if (!watched.isEmpty())
        folderWatch_->removePaths(watched);
    if (QFileInfo(pluginsFolder_).isDir()) {
        QStringList wanted{pluginsFolder_};
        for (const QString& plugin : plugins_)
            wanted << pluginsFolder_ + QLatin1Char('/') + plugin;
        folderWatch_->addPaths(wanted);
    }
}

void CMainFrame::SizePluginGallery()
{
    if (ribbon_ && ribbon_->PluginGallery())
        ribbon_->PluginGallery()->FitToFrame(width());
}

void CMainFrame::RunPlugin(const QString& name)
{
    if (!scripts_ || !plugins_.contains(name))
        return;
    // The job runs with the plugin's folder as its current directory.
    scripts_->RunPythonFile(PluginScriptPath(pluginsFolder_, name));
}

void CMainFrame::FillPluginMenu(QMenu& popup)
{
    for (const QString& plugin : plugins_) {
        QAction* action = popup.addAction(plugin);
        connect(action, &QAction::triggered, this, [this, plugin] { RunPlugin(plugin); });
    }
    popup.setEnabled(!plugins_.isEmpty());
}

}  // namespace orbvane
