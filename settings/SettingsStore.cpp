#include "settings/SettingsStore.h"

#include "document/PathBytes.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <algorithm>
#include <cstring>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbvane {

namespace {

int32_t ReadInt(QSettings& store, const char* key, int32_t fallback)
{
    bool ok = false;
    const int32_t v = store.value(QLatin1String(key)).toInt(&ok);
    return ok ? v : fallback;
}

QString ReadText(QSettings& store, const char* key, const QString& fallback)
{
    const QVariant v = store.value(QLatin1String(key));
    return v.isValid() ? v.toString() : fallback;
}

// Folders and files the user chose: by their bytes when they are not UTF-8 (PathToSetting).
QString ReadPath(QSettings& store, const char* key, const QString& fallback)
{
    const QVariant v = store.value(QLatin1String(key));
    return v.isValid() ? PathFromSetting(v) : fallback;
}

QStringList ReadPaths(QSettings& store, const char* key)
{
    // A list of one entry is read back as that entry alone.
    const QVariant value = store.value(QLatin1String(key));
    const QVariantList values = value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList
                                    ? value.toList()
                                    : QVariantList{value};
    QStringList paths;
    for (const QVariant& v : values)
        if (QString path = PathFromSetting(v); !path.isEmpty())
            paths << path;
    return paths;
}

QVariant PathsValue(const QStringList& paths)
{
    QVariantList values;
    for (const QString& path : paths)
        values << PathToSetting(path);
    return values;
}

uint8_t ReadFlag(QSettings& store, const char* key)
{
    const QVariant v = store.value(QLatin1String(key));
    if (!v.isValid())
        return 0;
    const QByteArray raw = v.toByteArray();
    // Stored as a byte array of one byte; accept a plain number too.
    if (v.typeId() == QMetaType::QByteArray)
        return std::any_of(raw.begin(), raw.end(), [](char c) { return c != 0; }) ? 1 : 0;
    return v.toInt() != 0 ? 1 : 0;
}

void ReadTwoBytes(QSettings& store, const char* key, uint8_t (&out)[2])
{
    const QVariant v = store.value(QLatin1String(key));
    if (!v.isValid())
        return;
    const QByteArray raw = v.toByteArray();
    if (raw.size() >= 2) {
        out[0] = uint8_t(raw[0]);
        out[1] = uint8_t(raw[1]);
    }
}

QByteArray DefaultViewDivider()
{
    QByteArray bytes(40, '\0');
    const double ratios[3] = {0.75, 0.5, 0.25};
    const int32_t widths[3] = {58, 58, 58};
    memcpy(bytes.data(), ratios, sizeof ratios);
    memcpy(bytes.data() + 24, widths, sizeof widths);
    return bytes;
}

// Copies a folder tree, overwriting files; folders are made as needed.
void CopyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + '/' + QDir(from).relativeFilePath(source);
        if (it.fileInfo().isDir()) {
            QDir().mkpath(target);
        } else {
            QFile::remove(target);
            QFile::copy(source, target);
        }
    }
}

// The last-written time of the first "main.*" file of a plugin folder, invalid when none.
QDateTime MainFileTime(const QString& pluginFolder)
{
    const QFileInfoList mains = QDir(pluginFolder).entryInfoList({QStringLiteral("main.*")}, QDir::Files);
    return mains.isEmpty() ? QDateTime() : mains.first().lastModified();
}

struct ColorEntry {
    ColorRole role;
    ColorRef preset0;
    ColorRef preset1;
    const char* name;  // the "Colors" value that overrides it, or nullptr
};

using R = ColorRole;
constexpr ColorEntry kColorEntries[] = {
    {R::Background, Rgb(255, 255, 255), Rgb(214, 232, 255), "Background"},
    {R::Pane1, Rgb(70, 70, 70), Rgb(99, 142, 201), nullptr},
    {R::Pane2, Rgb(153, 153, 153), Rgb(195, 201, 145), nullptr},
    {R::Pane3, Rgb(236, 236, 236), Rgb(240, 255, 240), nullptr},
    {R::Pane4, Rgb(250, 250, 250), Rgb(250, 250, 250), nullptr},
    {R::Pane5, Rgb(83, 83, 83), Rgb(191, 219, 255), nullptr},
    {R::Line, Rgb(76, 83, 92), Rgb(99, 142, 201), nullptr},
    {R::Pane7, Rgb(255, 255, 255), Rgb(255, 255, 255), nullptr},
    {R::Pane8, Rgb(145, 153, 164), Rgb(195, 201, 145), nullptr},
    {R::Pane9, Rgb(255, 255, 255), Rgb(244, 249, 255), nullptr},
    {R::Pane10, Rgb(180, 187, 197), Rgb(214, 232, 255), nullptr},
    {R::Pane11, Rgb(179, 200, 232), Rgb(179, 200, 232), nullptr},
    {R::Pane12, Rgb(240, 240, 240), Rgb(214, 232, 255), nullptr},
    {R::Pane13, Rgb(193, 197, 203), Rgb(214, 232, 255), nullptr},
    {R::Pane14, Rgb(83, 83, 83), Rgb(173, 209, 255), nullptr},
    {R::Pane15, Rgb(31, 46, 63), Rgb(101, 147, 207), nullptr},
    {R::Pane16, Rgb(83, 83, 83), Rgb(255, 255, 255), nullptr},
    {R::Pane17, Rgb(255, 255, 255), Rgb(21, 66, 139), nullptr},
    {R::Pane18, Rgb(54, 54, 54), Rgb(21, 66, 139), nullptr},
    {R::Pane19, Rgb(240, 240, 240), Rgb(244, 249, 255), nullptr},
    {R::Comment, Rgb(131, 123, 111), Rgb(131, 123, 111), "Comment"},
    {R::Keyword, Rgb(0, 0, 128), Rgb(0, 0, 128), "Keyword"},
    {R::Identifier, Rgb(0, 0, 0), Rgb(51, 51, 51), "Identifier"},
    {R::LineNumbers, Rgb(192, 192, 192), Rgb(192, 192, 192), "LineNumbers"},
    {R::Number, Rgb(0, 0, 128), Rgb(0, 0, 128), "Number"},
    {R::Operator, Rgb(0, 0, 0), Rgb(51, 51, 51), "Operator"},
    {R::PlainText, Rgb(0, 0, 0), Rgb(51, 51, 51), "PlainText"},
    {R::Preprocessor, Rgb(0, 0, 128), Rgb(0, 0, 128), "Preprocessor"},
    {R::String, Rgb(0, 0, 128), Rgb(0, 0, 128), "String"},
    {R::Functions, Rgb(136, 0, 36), Rgb(136, 0, 36), "Functions"},
    {R::Tags, Rgb(0, 0, 0), Rgb(51, 51, 51), "Tags"},
    {R::Attributes, Rgb(0, 0, 0), Rgb(51, 51, 51), "Attributes"},
    {R::SelectedTextFore, Rgb(64, 64, 64), Rgb(64, 64, 64), "SelectedTextFore"},
    {R::SelectedTextBack, Rgb(236, 236, 236), Rgb(236, 236, 236), "SelectedTextBack"},
};

// Every role listed once and in order, so no entry of the table is left without its presets.
constexpr bool ListedInRoleOrder()
{
    for (int i = 0; i < ColorTableSize; ++i)
        if (int(kColorEntries[i].role) != i)
            return false;
    return true;
}
static_assert(std::size(kColorEntries) == ColorTableSize && ListedInRoleOrder(),
              "the colour list must have one entry per role, in role order");

}  // namespace

void MakeOwnerOnly(const QString& path)
{
    // The settings name the files and addresses the user works with: only the user reads them.
    // The file is made (empty) with no access for others before the first write; each write
    // replaces it by a new file that takes the old one's permissions, so they stay.
    const QByteArray name = QFile::encodeName(path);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(folder);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    struct stat info {};
    if (::lstat(name.constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        (info.st_mode & 077) != 0)
        ::chmod(name.constData(), info.st_mode & 0700);
}

std::unique_ptr<QSettings> OpenUserSettingsFile()
{
    auto store = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Veltrane"),
                                             QStringLiteral("Orbvane"));
    MakeOwnerOnly(store->fileName());
    return store;
}

QString ProfileFilePath()
{
    return QFileInfo(OpenUserSettingsFile()->fileName()).absolutePath() + QStringLiteral("/Profile.ini");
}

int ReadStylePreset(const QString& profileFile)
{
    QSettings profile(profileFile, QSettings::IniFormat);
    return ReadInt(profile, "Settings/Style", 0);
}

void LoadSettings(Settings& s, QSettings& store)
{
    s = Settings();
    s.ViewDivider = DefaultViewDivider();
    const QString cwd = QDir::currentPath();

    s.DefaultFontFace = ReadText(store, "Settings/DefaultFontFace", s.DefaultFontFace);
    s.SaveSessionBeforeClose = ReadInt(store, "Settings/SaveSessionBeforeClose", s.SaveSessionBeforeClose);
    s.Interlaced = ReadInt(store, "View/Interlaced", s.Interlaced);
    s.InterlaceColor = uint32_t(ReadInt(store, "View/InterlaceColor", int32_t(s.InterlaceColor)));
    s.IndentationGuidesStyle = ReadInt(store, "View/IndentationGuidesStyle", 0);
    if (s.IndentationGuidesStyle < 0 || s.IndentationGuidesStyle > 3)
        s.IndentationGuidesStyle = 0;
    s.PathToolbarEnabled = ReadInt(store, "View/PathToolbarEnabled", s.PathToolbarEnabled);
    s.EntropyStrip = ReadInt(store, "View/EntropyStrip", s.EntropyStrip);
    s.HiddenValueRows = store.value(QStringLiteral("Values/HiddenRows")).toStringList();
    s.HiddenValueRows.removeAll(QString());
    s.DefaultFontSize = std::clamp(ReadInt(store, "Settings/DefaultFontSize", 12), 8, 40);
    s.ByteOrder = ReadInt(store, "Settings/ByteOrder", 0);
    s.ValueFormat = ReadInt(store, "Settings/ValueFormat", 0);
    s.StructureTarget = ReadInt(store, "Structures/Target", 0);
    if (s.StructureTarget < 0 || s.StructureTarget > 2)
        s.StructureTarget = 0;
    s.LoadedHeaders = ReadPath(store, "Structures/LoadedHeaders", QString());
    s.HeaderFrontEnd = ReadInt(store, "Structures/FrontEnd", 0) == 1 ? 1 : 0;
    s.HeaderIncludeFolders = ReadPaths(store, "Structures/IncludeFolders");

    s.OpenFilePath = ReadPath(store, "OpenSaveDialogs/OpenFilePath", cwd);
    s.SaveFilePath = ReadPath(store, "OpenSaveDialogs/SaveFilePath", cwd);
    s.OpenStructurePath = ReadPath(store, "OpenSaveDialogs/OpenStructurePath", cwd);
    s.OpenProfilingPath = ReadPath(store, "OpenSaveDialogs/OpenProfilingPath", cwd);
    s.OpenScriptPath = ReadPath(store, "OpenSaveDialogs/OpenScriptPath", cwd);
    s.SaveScriptPath = ReadPath(store, "OpenSaveDialogs/SaveScriptPath", cwd);
    s.SaveScriptResultPath = ReadPath(store, "OpenSaveDialogs/SaveScriptResultPath", cwd);
    s.FindFolderPath = ReadPath(store, "OpenSaveDialogs/FindFolderPath", cwd);
    s.YaraRulesPath = ReadPath(store, "OpenSaveDialogs/YaraRulesPath", cwd);

    ReadTwoBytes(store, "GoToDialog/Format", s.GoToFormat);
    ReadTwoBytes(store, "GoToDialog/Offset", s.GoToOffset);

    s.MatchCase = ReadFlag(store, "FindDialog/MatchCase");
    s.MatchWord = ReadFlag(store, "FindDialog/MatchWord");
    s.FolderCase = ReadFlag(store, "FindDialog/FolderCase");
    s.FolderWord = ReadFlag(store, "FindDialog/FolderWord");
    s.FolderYara = ReadFlag(store, "FindDialog/FolderYara");
    s.FolderYaraRules = ReadPaths(store, "FindDialog/FolderYaraRules");

    const QVariant divider = store.value(QStringLiteral("ZqPropertyGrid/ViewDivider"));
    if (divider.isValid())
        s.ViewDivider = divider.toByteArray();

    const QStringList version = QSysInfo::kernelVersion().split('.');
    s.OsMajor = version.value(0).toInt();
    s.OsMinor = version.value(1).toInt();

    s.RibbonBarMinimized = ReadInt(store, "Settings/RibbonBarMinimized", 0);
    s.ShowLineNumbers = ReadInt(store, "View/ShowLineNumbers", 0);
    s.DiagnosticOutput = ReadInt(store, "Settings/DiagnosticOutput", 0);
    s.WebIgnoreCertificateErrors = ReadInt(store, "Settings/WebIgnoreCertificateErrors", 0);
    s.JavaScriptHeapLimit = ReadInt(store, "Settings/JavaScriptHeapLimit", 1048576);
    s.PluginPassPhrase = ReadText(store, "Settings/PluginPassPhrase", s.PluginPassPhrase);
    // The Python runtime to load, when the user names one; otherwise the one found at build
    // time (ResolveFolders). Never written back: the program does not change it.
    s.PythonDllPath = ReadText(store, "Settings/PythonDllPath", QString());
}

QVariantMap SettingsValues(const Settings& s)
{
    QVariantMap values;
    values.insert(QStringLiteral("Settings/ByteOrder"), s.ByteOrder);
    values.insert(QStringLiteral("Settings/ValueFormat"), s.ValueFormat);
    values.insert(QStringLiteral("Structures/Target"), s.StructureTarget);
    values.insert(QStringLiteral("Structures/LoadedHeaders"), PathToSetting(s.LoadedHeaders));
    values.insert(QStringLiteral("Structures/FrontEnd"), s.HeaderFrontEnd);
    values.insert(QStringLiteral("Structures/IncludeFolders"), PathsValue(s.HeaderIncludeFolders));
    values.insert(QStringLiteral("OpenSaveDialogs/OpenFilePath"), PathToSetting(s.OpenFilePath));
    values.insert(QStringLiteral("OpenSaveDialogs/SaveFilePath"), PathToSetting(s.SaveFilePath));
    values.insert(QStringLiteral("OpenSaveDialogs/OpenStructurePath"), PathToSetting(s.OpenStructurePath));
    values.insert(QStringLiteral("OpenSaveDialogs/OpenProfilingPath"), PathToSetting(s.OpenProfilingPath));
    values.insert(QStringLiteral("OpenSaveDialogs/OpenScriptPath"), PathToSetting(s.OpenScriptPath));
    values.insert(QStringLiteral("OpenSaveDialogs/SaveScriptPath"), PathToSetting(s.SaveScriptPath));
    values.insert(QStringLiteral("OpenSaveDialogs/SaveScriptResultPath"), PathToSetting(s.SaveScriptResultPath));
    values.insert(QStringLiteral("OpenSaveDialogs/FindFolderPath"), PathToSetting(s.FindFolderPath));
    values.insert(QStringLiteral("OpenSaveDialogs/YaraRulesPath"), PathToSetting(s.YaraRulesPath));
    values.insert(QStringLiteral("Settings/DefaultFontFace"), s.DefaultFontFace);
    values.insert(QStringLiteral("GoToDialog/Format"), QByteArray(reinterpret_cast<const char*>(s.GoToFormat), 2));
    values.insert(QStringLiteral("GoToDialog/Offset"), QByteArray(reinterpret_cast<const char*>(s.GoToOffset), 2));
    values.insert(QStringLiteral("FindDialog/MatchCase"), QByteArray(1, char(s.MatchCase)));
    values.insert(QStringLiteral("FindDialog/MatchWord"), QByteArray(1, char(s.MatchWord)));
    values.insert(QStringLiteral("FindDialog/FolderCase"), QByteArray(1, char(s.FolderCase)));
    values.insert(QStringLiteral("FindDialog/FolderWord"), QByteArray(1, char(s.FolderWord)));
    values.insert(QStringLiteral("FindDialog/FolderYara"), QByteArray(1, char(s.FolderYara)));
    values.insert(QStringLiteral("FindDialog/FolderYaraRules"), PathsValue(s.FolderYaraRules));
    values.insert(QStringLiteral("ZqPropertyGrid/ViewDivider"), s.ViewDivider);
    values.insert(QStringLiteral("Settings/DefaultFontSize"), s.DefaultFontSize);
    values.insert(QStringLiteral("View/Interlaced"), s.Interlaced);
    values.insert(QStringLiteral("View/EntropyStrip"), s.EntropyStrip);
    values.insert(QStringLiteral("Values/HiddenRows"), s.HiddenValueRows);
    values.insert(QStringLiteral("Settings/RibbonBarMinimized"), s.RibbonBarMinimized);
    values.insert(QStringLiteral("View/InterlaceColor"), int32_t(s.InterlaceColor));
    values.insert(QStringLiteral("Settings/DiagnosticOutput"), s.DiagnosticOutput);
    values.insert(QStringLiteral("Settings/WebIgnoreCertificateErrors"), s.WebIgnoreCertificateErrors);
    values.insert(QStringLiteral("Settings/JavaScriptHeapLimit"), s.JavaScriptHeapLimit);
    values.insert(QStringLiteral("Settings/PluginPassPhrase"), s.PluginPassPhrase);
    return values;
}

void SaveSettings(const Settings& s, QSettings& store)
{
    const QVariantMap values = SettingsValues(s);
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        store.setValue(it.key(), it.value());
    store.sync();
}

QString ProgramFolderFor(const QString& executableFolder)
{
    QDir dir(executableFolder);
    if (dir.dirName() == QLatin1String("bin")) {
        const QString shared = QDir::cleanPath(executableFolder + QStringLiteral("/../share/orbvane"));
        if (QFileInfo(shared).isDir())
            return shared;
    }
    return QDir::cleanPath(executableFolder);
}

void ResolveFolders(Settings& s, const QString& programFolder, const QString& documentsFolder)
{
    s.ProgramFolder = programFolder;
    s.TempFolder = QDir::cleanPath(QDir::tempPath());
    s.UserFolder = documentsFolder + QStringLiteral("/Veltrane Orbvane");
    s.ScriptsFolder = s.UserFolder + QStringLiteral("/scripts");
    s.PluginsFolder = s.UserFolder + QStringLiteral("/plugins");
    s.BookmarksFolder = s.UserFolder + QStringLiteral("/bookmarks");

    QDir().mkpath(s.UserFolder);
    PreparePluginsFolder(programFolder + QStringLiteral("/plugins"), s.PluginsFolder);
    QDir().mkpath(s.ScriptsFolder);
    QDir().mkpath(s.BookmarksFolder);

    if (s.PythonDllPath.isEmpty())
        s.PythonDllPath = QStringLiteral(ORBVANE_DEFAULT_PYTHON_LIBRARY);
}

void PreparePluginsFolder(const QString& shippedPlugins, const QString& userPlugins)
{
    if (!QFileInfo(userPlugins).isDir()) {
        if (QFileInfo(shippedPlugins).isDir())
            CopyTree(shippedPlugins, userPlugins);
        return;
    }
    // Every plugin the program ships is kept current, whatever its name; one the user deleted
    // stays deleted.
    const QStringList names = QDir(shippedPlugins).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& name : names) {
        const QString shipped = shippedPlugins + '/' + name;
        const QString mine = userPlugins + '/' + name;
        const QDateTime shippedTime = MainFileTime(shipped);
        const QDateTime myTime = MainFileTime(mine);
        if (shippedTime.isValid() && myTime.isValid() && myTime < shippedTime)
            CopyTree(shipped, mine);
    }
}

ColorTable LoadColorTable(int style, QSettings& store)
{
    ColorTable table;
    for (const ColorEntry& e : kColorEntries) {
        ColorRef& c = table[e.role];
        c = style == 1 ? e.preset1 : e.preset0;
        if (e.name)
            c = uint32_t(ReadInt(store, (QByteArray("Colors/") + e.name).constData(), int32_t(c)));
    }
    return table;
}

}  // namespace orbvane
