#include "settings/Settings.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <atomic>

namespace orbvane {

namespace {

// Set once the record has been loaded: saving a record nobody asked for would only write
// defaults over the user's values.
std::atomic<bool> recordLoaded{false};

QString ExecutableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2);
}

Settings LoadUserSettings()
{
    Settings record;
    LoadSettings(record, *OpenUserSettingsFile());
    ResolveFolders(record, ProgramFolderFor(ExecutableFolder()),
                   QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    recordLoaded = true;
    return record;
}

}  // namespace

Settings& GetSettings()
{
    static Settings record = LoadUserSettings();
    return record;
}

void SaveSettings()
{
    if (!recordLoaded)
        return;
    SaveSettings(GetSettings(), *OpenUserSettingsFile());
}

ColorRef GetColor(ColorRole role)
{
    static const ColorTable table = LoadColorTable(ReadStylePreset(ProfileFilePath()), *OpenUserSettingsFile());
    if (int(role) < 0 || int(role) >= ColorTableSize)
        return 0;
    return table[role];
}

}  // namespace orbvane
