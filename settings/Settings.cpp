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

// What the settings file holds of the record: read at load, updated at every write.
QVariantMap& LastWrittenValues()
{
    static QVariantMap values;
    return values;
}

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
    LastWrittenValues() = SettingsValues(record);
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
    LastWrittenValues() = SettingsValues(GetSettings());
}

bool SaveSettingsIfChanged()
{
    if (!recordLoaded)
        return false;
    const QVariantMap now = SettingsValues(GetSettings());
    if (now == LastWrittenValues())
        return false;
    SaveSettings(GetSettings(), *OpenUserSettingsFile());
    LastWrittenValues() = now;
    return true;
}

ColorRef GetColor(ColorRole role)
{
    static const ColorTable table = LoadColorTable(ReadStylePreset(ProfileFilePath()), *OpenUserSettingsFile());
    if (int(role) < 0 || int(role) >= ColorTableSize)
        return 0;
    return table[role];
}

}  // namespace orbvane
