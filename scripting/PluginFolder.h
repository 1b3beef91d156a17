#pragma once
// The plugin folder: one sub-folder per plugin, named after it, holding "main.py" or, when
// there is none, the encrypted "main.pcr".
#include <QString>
#include <QStringList>

namespace orbvane {

// Plugin ids run from 20000 up and stay below 21000.
constexpr int kMaxPlugins = 1000;

// A folder entry names a plugin unless its first or second character is a dot (".", "..",
// hidden folders, and one-letter names followed by an extension).
bool IsPluginFolderName(const QString& name);

// The plugins in folder, by name (case-insensitive), at most kMaxPlugins; empty when the
// folder cannot be read.
QStringList ListPlugins(const QString& folder);

// The script a plugin runs: its "main.py", else its "main.pcr" (whether that exists or not).
QString PluginScriptPath(const QString& folder, const QString& plugin);

}  // namespace orbvane
