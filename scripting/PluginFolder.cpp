#include "scripting/PluginFolder.h"

#include "document/PathBytes.h"

#include <algorithm>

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
    // Listed by the names' bytes, so a plugin whose folder name is not UTF-8 runs from its folder.
    QStringList names;
    for (const QString& name : FolderEntryNames(folder))
        if (PathIsFolder(folder + QLatin1Char('/') + name))
            names << name;
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    QStringList plugins;
    for (const QString& name : std::as_const(names)) {
        if (plugins.size() >= kMaxPlugins)
            break;
        if (IsPluginFolderName(name))
            plugins << name;
    }
    return plugins;
}

QString PluginScriptPath(const QString& folder, const QString& plugin)
{
    const QString base = folder + QLatin1Char('/') + plugin + QLatin1Char('/');
    const QString plain = base + QStringLiteral("main.py");
    return PathExists(plain) ? plain : base + QStringLiteral("main.pcr");
}

}  // namespace orbvane
