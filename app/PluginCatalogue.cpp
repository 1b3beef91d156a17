#include "app/PluginCatalogue.h"

#include "scripting/PluginFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

namespace orbvane {

PluginCatalogue::PluginCatalogue(QObject* parent) : QObject(parent)
{
    watch_ = new QFileSystemWatcher(this);
    // A burst of changes (a folder copied in) lists once.
    refresh_ = new QTimer(this);
    refresh_->setSingleShot(true);
    refresh_->setInterval(150);
    connect(refresh_, &QTimer::timeout, this, &PluginCatalogue::Refresh);
    connect(watch_, &QFileSystemWatcher::directoryChanged, this, [this](const QString& path) {
        if (path == scriptsFolder_)
            emit ScriptsFolderChanged();
        else
            refresh_->start();
    });
}

void PluginCatalogue::SetAvailable(bool available)
{
    available_ = available;
}

void PluginCatalogue::SetScriptsFolder(const QString& folder)
{
    if (!scriptsFolder_.isEmpty())
        watch_->removePath(scriptsFolder_);
    scriptsFolder_ = folder;
    if (QFileInfo(folder).isDir())
        watch_->addPath(folder);
}

void PluginCatalogue::SetPluginsFolder(const QString& folder)
{
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    pluginsFolder_ = folder;
    Refresh();
}

void PluginCatalogue::Refresh()
{
    if (!available_) {
        plugins_.clear();
        emit PluginsListed();
        return;
    }
    plugins_ = ListPlugins(pluginsFolder_);
    // The folder itself for plugins coming and going, each plugin's folder for its script.
    QStringList watched = watch_->directories();
    watched.removeAll(scriptsFolder_);
    if (!watched.isEmpty())
        watch_->removePaths(watched);
    if (QFileInfo(pluginsFolder_).isDir()) {
        QStringList wanted{pluginsFolder_};
        for (const QString& plugin : plugins_)
            wanted << pluginsFolder_ + QLatin1Char('/') + plugin;
        watch_->addPaths(wanted);
    }
    emit PluginsListed();
}

QString PluginCatalogue::ScriptOf(const QString& plugin) const
{
    return plugins_.contains(plugin) ? PluginScriptPath(pluginsFolder_, plugin) : QString();
}

}  // namespace orbvane
