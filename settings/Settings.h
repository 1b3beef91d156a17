#pragma once
// The program's one store of user preferences and resolved folders: created on first use,
// loaded from the settings file, written back when the application quits.
#include "settings/Colors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace orbvane {

// The built-in pass phrase of encrypted plugin scripts (32 bytes). A container made with one
// pass phrase only opens with the same one, so this value must never change.
inline constexpr char kDefaultPluginPassPhrase[] = "Orbvane/plugins:7Kq#v2!Lx9&Pw4$z";
static_assert(sizeof kDefaultPluginPassPhrase == 33, "the pass phrase is 32 bytes");

struct Settings {
    int32_t ByteOrder = 0;    // 0 little-endian, 1 big-endian
    int32_t ValueFormat = 0;  // 0 decimal, 1 hexadecimal
    // Layouts of the structure pane: 0 32-bit Windows, 1 64-bit Windows, 2 this machine (only
    // for headers the compiler front end reads).
    int32_t StructureTarget = 0;
    QString LoadedHeaders;        // headers the user loaded, one path a line: loaded again at start
    // Who reads the headers the user opens: 0 the compiler when this build has it, 1 the pipeline.
    int32_t HeaderFrontEnd = 0;
    // The compiler's include folders, searched in order before the shipped structs folder
    // (e.g. /usr/share/mingw-w64/include for windows.h).
    QStringList HeaderIncludeFolders;
    QString ProgramFolder;
    QString OpenFilePath;
    QString SaveFilePath;
    QString OpenStructurePath;
    QString OpenProfilingPath;
    QString OpenScriptPath;
    QString SaveScriptPath;
    QString SaveScriptResultPath;
    QString PythonDllPath;
    QString TempFolder;
    QString UserFolder;
    QString ScriptsFolder;
    QString PluginsFolder;
    QString FindFolderPath;
    QString YaraRulesPath;        // the folder the YARA rule files were last picked from
    QString DefaultFontFace = QStringLiteral("Courier New");
    QString BookmarksFolder;
    uint8_t GoToFormat[2] = {1, 0};  // index 0 hex view, 1 text view
    uint8_t GoToOffset[2] = {1, 0};
    uint8_t MatchCase = 0;
    uint8_t MatchWord = 0;
    uint8_t FolderCase = 0;
    uint8_t FolderWord = 0;
    uint8_t FolderYara = 0;         // Find in Folders searches with YARA rules, not a byte pattern
    QStringList FolderYaraRules;    // the rule files it searches with
    int32_t OsMajor = 0;
    int32_t OsMinor = 0;
    QByteArray ViewDivider;  // 40 bytes by default; a stored value is kept whatever its size
    int32_t DefaultFontSize = 12;
    int32_t Interlaced = 0;
    int32_t RibbonBarMinimized = 0;
    ColorRef InterlaceColor = Rgb(245, 245, 245);
    int32_t IndentationGuidesStyle = 0;
    int32_t ShowLineNumbers = 0;
    int32_t SaveSessionBeforeClose = 1;
    int32_t DiagnosticOutput = 0;
    int32_t PathToolbarEnabled = 0;
    // The picture of the whole file beside the hex view's scroll bar.
    int32_t EntropyStrip = 1;
    // Value pane rows the user hid, by caption.
    QStringList HiddenValueRows;
    // Downloads accept any certificate: only for a lab behind an intercepting proxy.
    int32_t WebIgnoreCertificateErrors = 0;
    // Bytes a JavaScript run may allocate before it is stopped as out of memory.
    int32_t JavaScriptHeapLimit = 1048576;
    // Encrypted plugin scripts are keyed with the MD5 of this text (its UTF-8 bytes).
    QString PluginPassPhrase = QString::fromLatin1(kDefaultPluginPassPhrase);

    QString HeaderFolder() const { return ProgramFolder + QStringLiteral("/structs"); }
    QString HelpFile() const { return ProgramFolder + QStringLiteral("/docs/index.html"); }
};

// The process-wide record, loaded on the first call.
Settings& GetSettings();
// Writes the fields that are kept across runs to the user's settings file. The application
// calls it once as it quits; nothing writes the record behind its back, so a record that was
// never loaded writes nothing.
void SaveSettings();
// Writes the record only when a stored field differs from what was last read or written, so
// that what a crash would lose is already on disk; cheap enough to call every second.
bool SaveSettingsIfChanged();
// The colour table's entry for a role (preset, then the "Colors" overrides).
ColorRef GetColor(ColorRole role);

}  // namespace orbvane
