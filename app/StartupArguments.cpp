#include "app/StartupArguments.h"

#include "document/PathBytes.h"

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
    const QString canonical = CanonicalPath(folder);
    if (canonical.isEmpty() || visited.contains(canonical))
        return;
    visited.insert(canonical);
    // Listed by the names' bytes: QDir decodes them and a name that is not UTF-8 comes back as
    // another file's (or none).
    for (const QString& name : FolderEntryNames(folder)) {
        if (name.startsWith('.'))
            continue;
        const QString path = folder + '/' + name;
        if (PathIsFolder(path))
            AddFolder(path, paths, visited);
        else
            paths.append(path);
    }
}

}  // namespace

StartupArguments ParseStartupArguments(const QStringList& arguments)
{
    StartupArguments result;
    int first = 1;
    const QString option = arguments.value(1);
    if (option == QLatin1String("--")) {
        first = 2;
    } else if (option == QLatin1String("-open-project") || option == QLatin1String("-run-script")) {
        if (PathExists(option)) {
            result.notes << QStringLiteral("'%1' names a file in the current folder, so it was opened as a file, not "
                                           "taken as an option. Put \"--\" first to open files only; give a "
                                           "file that spells an option as ./%1.")
                                .arg(option);
        } else {
            // Nothing without an argument that is not a switch (the script or project path).
            const QString path = arguments.value(2);
            if (arguments.size() > 2 && (!IsSwitch(path) || PathExists(path))) {
                if (option == QLatin1String("-open-project"))
                    result.projectPath = path;
                else
                    result.scriptPath = path;
            }
            return result;
        }
    }

    // Every word from here on is a file name, whatever it looks like.
    QSet<QString> visited;
    for (int i = first; i < arguments.size(); ++i) {
        QString name = arguments[i];
        if (!PathExists(name) && i + 1 < arguments.size()) {
            name += ' ' + arguments[i + 1];
            ++i;
        }
        // Through the name's bytes: one that is not UTF-8 is still the file it names.
        if (PathIsFolder(name))
            AddFolder(name, result.paths, visited);
        else if (PathExists(name))
            result.paths.append(name);
    }
    return result;
}

}  // namespace orbvane
