#include "app/StartupGuard.h"

#include "document/PathBytes.h"

namespace orbvane {

bool BeginStartup(QSettings& store)
{
    const bool lastStartSucceeded = store.value(QStringLiteral("StartUp/Succeeded"), 1).toInt() != 0;
    store.setValue(QStringLiteral("StartUp/Succeeded"), 0);
    store.sync();
    return lastStartSucceeded;
}

void EndStartup(QSettings& store)
{
    store.setValue(QStringLiteral("StartUp/Succeeded"), 1);
    store.sync();
}

QStringList ReadOpenFileList(QSettings& store)
{
    QStringList paths;
    for (int i = 0; i < 100; ++i) {
        const QString path = PathFromSetting(store.value(QStringLiteral("Open File List/File%1").arg(i)));
        if (path.isEmpty())
            break;
        paths.append(path);
    }
    return paths;
}

void WriteOpenFileList(QSettings& store, const QStringList& paths)
{
    store.remove(QStringLiteral("Open File List"));
    for (int i = 0; i < paths.size() && i < 100; ++i)
        store.setValue(QStringLiteral("Open File List/File%1").arg(i), PathToSetting(paths[i]));
    store.sync();
}

}  // namespace orbvane
