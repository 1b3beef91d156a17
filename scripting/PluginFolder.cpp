#include "scripting/PluginFolder.h"

#include <QDir>
#include <QFileInfo>

namespace orbvane {

bool IsPluginFolderName(const QString& name)
{
    if (name.isEmpty() || name[0] == QLatin1Char('.'))
        return false;
    return name.size() < 2 || name[1] != QLatin1Char('.');
}

QStringList ListPlugins(const QString& folder)
{
    // Sorted by name: the gallery shows them in an order the user can predict (directory
    // order on Linux file systems is arbitrary).
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    QStringList plugins;
    for (const QFileInfo& entry : entries) {
        if (plugins.size() >= kMaxPlugins)
            break;
        if (IsPluginFolderName(entry.fileName()))
            plugins << entry.fileName();
    }
    return plugins;
}

QString PluginScriptPath(const QString& folder, const QString& plugin)
{
    const QString base = folder + QLatin1Char('/') + plugin + QLatin1Char('/');
    const QString plain = base + QStringLiteral("main.py");
    return QFileInfo::exists(plain) ? plain : base + QStringLiteral("main.pcr");
}

}  // namespace orbvane
