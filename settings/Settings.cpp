#include "Settings.h"
#include "SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <memory>

namespace {

QString ExecutableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2);
}

struct SettingsHolder {
    Settings record;
    SettingsHolder()
    {
        std::unique_ptr<QSettings> store(OpenUserSettingsFile());
        LoadSettings(record, *store);
        ResolveFolders(record, ProgramFolderFor(ExecutableFolder()),
                       QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    }
    ~SettingsHolder()
    {
        // Written back when the process ends.
        std::unique_ptr<QSettings> store(OpenUserSettingsFile());
        ::SaveSettings(record, *store);
    }
};

SettingsHolder& Holder()
{
    static SettingsHolder holder;
    return holder;
}

}  // namespace

Settings& GetSettings()
{
    return Holder().record;
}

void SaveSettings()
{
    std::unique_ptr<QSettings> store(OpenUserSettingsFile());
    SaveSettings(GetSettings(), *store);
}

ColorRef GetColor(ColorRole role)
{
    static const ColorTable table = [] {
        QSettings profile(ProfileFilePath(), QSettings::IniFormat);
        const int style = profile.value(QStringLiteral("Settings/Style"), 0).toInt();
        std::unique_ptr<QSettings> store(OpenUserSettingsFile());
        return LoadColorTable(style, *store);
    }();
    if (int(role) < 0 || int(role) >= ColorTableSize)
        return 0;
    return table[role];
}
