#pragma once
// Loading and saving the settings record against a settings file, and resolving the
// program's folders. GetSettings() uses these with the user's own file; tests use them
// with files and folders of their own.
#include "settings/Settings.h"

#include <QSettings>
#include <QVariantMap>
#include <array>
#include <cstddef>
#include <memory>

namespace orbvane {

// One colour per role of the colour table.
class ColorTable {
public:
    ColorRef operator[](ColorRole role) const { return entries_[size_t(role)]; }
    ColorRef& operator[](ColorRole role) { return entries_[size_t(role)]; }

private:
    std::array<ColorRef, ColorTableSize> entries_{};
};

// The user's settings file: INI, organisation "Veltrane", application "Orbvane". The only
// place that names it; everything that reads or writes the user's settings opens it here.
std::unique_ptr<QSettings> OpenUserSettingsFile();
// The settings file at path readable and writable by its owner only, made empty if missing
// (its folder too, owner-only); done by OpenUserSettingsFile.
void MakeOwnerOnly(const QString& path);
// "Profile.ini" beside the settings file, holding "Settings"/"Style".
QString ProfileFilePath();
// The colour preset named by "Settings"/"Style" of the profile file at that path; 0 when absent.
int ReadStylePreset(const QString& profileFile);

void LoadSettings(Settings& s, QSettings& store);
void SaveSettings(const Settings& s, QSettings& store);
// The stored keys of the record and their values, as SaveSettings writes them.
QVariantMap SettingsValues(const Settings& s);

// The folder the shipped sub-folders (structs, plugins, docs, ...) are found in: the
// executable's folder, or ../share/orbvane when the executable sits in a bin/ folder.
QString ProgramFolderFor(const QString& executableFolder);
// Fills the computed folders from the program and documents folders and creates the
// user folders (preparing the plugins folder on the way).
void ResolveFolders(Settings& s, const QString& programFolder, const QString& documentsFolder);
// Copies the shipped plugins when the user has none; refreshes the default plugins that
// are older than the shipped ones.
void PreparePluginsFolder(const QString& shippedPlugins, const QString& userPlugins);

// The colour table of a style preset (1 = preset 1, anything else = preset 0), with the
// "Colors" overrides of the store applied.
ColorTable LoadColorTable(int style, QSettings& store);

}  // namespace orbvane
