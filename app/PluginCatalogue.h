#pragma once
// The plugins on offer: the sub-folders of the plugin folder, each a Python script, listed
// again when the folder or a plugin's folder changes; and a watch on the "My Scripts" folder
// for the scripting pane. Plugins are Python scripts: without the runtime none is offered.
#include <QObject>
#include <QString>
#include <QStringList>

class QFileSystemWatcher;
class QTimer;

namespace orbvane {

class PluginCatalogue : public QObject {
    Q_OBJECT
public:
    explicit PluginCatalogue(QObject* parent = nullptr);

    // Whether plugins can run at all (the Python runtime is there).
    void SetAvailable(bool available);
    bool Available() const { return available_; }
    // Made when missing, so that a plugin put there later is seen; listed at once.
    void SetPluginsFolder(const QString& folder);
    void SetScriptsFolder(const QString& folder);
    // Lists the plugin folder again and watches what it lists.
    void Refresh();

    const QStringList& Plugins() const { return plugins_; }
    // The script a plugin runs, or empty for a name that is not listed.
    QString ScriptOf(const QString& plugin) const;

signals:
    // After Refresh, whether or not the list changed.
    void PluginsListed();
    void ScriptsFolderChanged();

private:
    QFileSystemWatcher* watch_ = nullptr;
    QTimer* refresh_ = nullptr;
    QString pluginsFolder_;
    QString scriptsFolder_;
    QStringList plugins_;
    bool available_ = true;
};

}  // namespace orbvane
