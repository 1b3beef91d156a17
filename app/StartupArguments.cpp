#include "app/StartupArguments.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace orbvane {

namespace {

bool IsSwitch(const QString& argument)
{
    // Only "-" marks a switch here: "/" begins every absolute path on this platform.
    return argument.startsWith('-');
}

void AddFolder(const QString& folder, QStringList& paths, QSet<QString>& visited)
{
    // A folder reached twice through links is listed once, so link cycles end.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || visited.contains(canonical))
        return;
    visited.insert(canonical);
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                   QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName().startsWith('.'))
            continue;
        const QString path = folder + '/' + entry.fileName();
        if (entry.isDir())
            AddFolder(path, paths, visited);
        else
            paths.append(path);
    }
}

}  // namespace

StartupArguments ParseStartupArguments(const QStringList& arguments)
{
    StartupArguments result;
    bool anyFile = false;
    for (int i = 1; i < arguments.size(); ++i)
        anyFile = anyFile || !IsSwitch(arguments[i]);
    if (!anyFile)
        return result;

    if (arguments.value(1) == QLatin1String("-open-project")) {
        result.projectPath = arguments.value(2);
        return result;
    }
    if (arguments.value(1) == QLatin1String("-run-script")) {
        result.scriptPath = arguments.value(2);
        return result;
    }

    QSet<QString> visited;
    for (int i = 1; i < arguments.size(); ++i) {
        QString name = arguments[i];
        if (!QFileInfo::exists(name) && i + 1 < arguments.size()) {
            name += ' ' + arguments[i + 1];
            ++i;
        }
        const QFileInfo info(name);
        if (info.isDir())
            AddFolder(name, result.paths, visited);
        else if (info.exists())
            result.paths.append(name);
    }
    return result;
}

}  // namespace orbvane
