/*
 * Checks how a Settings record is loaded from and saved to an INI store, how colour tables come
 * from two presets plus stored overrides, and how folders and shipped plugins are prepared. Most
 * tests run LoadSettings and SaveSettings against a private INI file in a temporary folder. The
 * UserSettings tests instead build a ScratchHome first, which points HOME and the user-scope INI
 * path at a temporary folder. That way the record, user file and profile reached through
 * GetSettings, OpenUserSettingsFile, ProfileFilePath and GetColor lie in files the test owns.
 */
#include "document/PathBytes.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

using namespace orbvane;

namespace {

// The TempDir is declared first, so its folder exists before the QSettings member takes a file
// name in it; members are built in declaration order.
struct SettingsFile {
    TempDir dir;
    QSettings store{dir.file("Orbvane.ini"), QSettings::IniFormat};
};

// Points the user's settings file and documents folder into a scratch home for one test, so
// the record and colour table of the process are loaded from files the test controls.
class ScratchHome {
public:
    // The old values are saved before the change so the destructor can put HOME back;
    // XDG_CONFIG_HOME is removed, and the user-scope INI path is set to a .config folder in the
    // scratch home.
    ScratchHome() : oldHome_(qgetenv("HOME")), oldConfig_(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", dir_.path().toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.file(".config"));
    }
    ~ScratchHome()
    {
        qputenv("HOME", oldHome_);
        if (!oldConfig_.isEmpty())
            qputenv("XDG_CONFIG_HOME", oldConfig_);
    }
    QString path() const { return dir_.path(); }

private:
    TempDir dir_;
    QByteArray oldHome_, oldConfig_;
};

}  // namespace

// A store with no keys gives the built-in defaults. ViewDivider is a 40-byte block whose double at
// offset 0 and 32-bit integer at offset 32 are read with memcpy in host byte order.
TEST(Settings, DefaultsWithNothingStored)
{
    SettingsFile f;
    Settings s;
    LoadSettings(s, f.store);
    EXPECT_EQ(s.DefaultFontFace, "Courier New");
    EXPECT_EQ(s.DefaultFontSize, 12);
    EXPECT_EQ(s.ByteOrder, 0);
    EXPECT_EQ(s.SaveSessionBeforeClose, 1);
    EXPECT_EQ(s.InterlaceColor, Rgb(245, 245, 245));
    EXPECT_EQ(s.GoToFormat[0], 1);
    EXPECT_EQ(s.GoToFormat[1], 0);
    EXPECT_EQ(s.GoToOffset[0], 1);
    EXPECT_EQ(s.OpenFilePath, QDir::currentPath());
    EXPECT_EQ(s.PluginPassPhrase, QString(kDefaultPluginPassPhrase));
    ASSERT_EQ(s.ViewDivider.size(), 40);
    double first = 0;
    int32_t width = 0;
    memcpy(&first, s.ViewDivider.constData(), 8);
    memcpy(&width, s.ViewDivider.constData() + 32, 4);
    EXPECT_EQ(first, 0.75);
    EXPECT_EQ(width, 58);

    const ColorTable colors = LoadColorTable(0, f.store);
    EXPECT_EQ(colors[ColorRole::Background], Rgb(255, 255, 255));
    EXPECT_EQ(colors[ColorRole::PlainText], Rgb(0, 0, 0));
    EXPECT_EQ(colors[ColorRole::LineNumbers], Rgb(192, 192, 192));
}

// Loading bounds stored numbers. The font size is clamped into 8 to 40, so 100 gives 40 and 3
// gives 8, while an indentation guide style outside its range, such as -1 or 7, falls back to 0
// instead of the nearest bound.
TEST(Settings, StoredValuesAreLimited)
{
    struct Case {
        const char* key;
        int stored;
        int Settings::*field;
        int expected;
    } cases[] = {
        {"Settings/DefaultFontSize", 100, &Settings::DefaultFontSize, 40},
        {"Settings/DefaultFontSize", 3, &Settings::DefaultFontSize, 8},
        {"Settings/DefaultFontSize", 20, &Settings::DefaultFontSize, 20},
        {"View/IndentationGuidesStyle", 7, &Settings::IndentationGuidesStyle, 0},
        {"View/IndentationGuidesStyle", -1, &Settings::IndentationGuidesStyle, 0},
        {"View/IndentationGuidesStyle", 3, &Settings::IndentationGuidesStyle, 3},
    };
    for (const Case& c : cases) {
        // Each case uses a new file, so a value stored by an earlier case cannot be read by a
        // later one.
        SettingsFile f;
        f.store.setValue(c.key, c.stored);
        Settings s;
        LoadSettings(s, f.store);
        EXPECT_EQ(s.*c.field, c.expected) << c.key << "=" << c.stored;
    }
}

// Kept fields come back after a save and a fresh load; ShowLineNumbers is not written at all, so
// it reloads as its default 0.
TEST(Settings, SavedFieldsRoundTripAndOthersAreNotWritten)
{
    SettingsFile f;
    Settings s;
    LoadSettings(s, f.store);
    s.ByteOrder = 1;
    s.GoToFormat[1] = 1;
    s.MatchWord = 1;
    s.DefaultFontFace = "DejaVu Sans Mono";
    s.ShowLineNumbers = 1;  // not kept across runs
    s.PluginPassPhrase = QStringLiteral("lab pass phrase");
    SaveSettings(s, f.store);

    Settings again;
    LoadSettings(again, f.store);
    EXPECT_EQ(again.ByteOrder, 1);
    EXPECT_EQ(again.GoToFormat[1], 1);
    EXPECT_EQ(again.MatchWord, 1);
    EXPECT_EQ(again.DefaultFontFace, "DejaVu Sans Mono");
    EXPECT_EQ(again.PluginPassPhrase, "lab pass phrase");
    EXPECT_EQ(again.ShowLineNumbers, 0);
    EXPECT_FALSE(f.store.contains("View/ShowLineNumbers"));
}

// Remembered folders and files come back as the same bytes after the settings file is read
// again by a new process, lists of one entry included; plain names stay plain text in the file.
TEST(Settings, RememberedNamesKeepBytesThatAreNotUtf8)
{
    SettingsFile f;
    // PathFromBytes turns raw bytes that are not UTF-8 into a QString that PathToBytes maps back;
    // the checks below compare those bytes.
    const QString odd = PathFromBytes("/cases/d\xff");
    const QString rules = PathFromBytes("/rules/r\xfe.yar");
    Settings s;
    LoadSettings(s, f.store);
    s.OpenFilePath = odd;
    s.FindFolderPath = QStringLiteral("/cases/plain");
    s.LoadedHeaders = PathFromBytes("/h/w\x80.h");
    s.FolderYaraRules = {rules};
    s.HeaderIncludeFolders = {odd, QStringLiteral("/usr/include")};
    SaveSettings(s, f.store);
    // sync flushes to disk, so a second QSettings on the same file, standing for the next process,
    // reads what was saved.
    f.store.sync();

    QSettings reread(f.dir.file("Orbvane.ini"), QSettings::IniFormat);
    Settings again;
    LoadSettings(again, reread);
    EXPECT_EQ(PathToBytes(again.OpenFilePath), QByteArray("/cases/d\xff"));
    EXPECT_EQ(again.FindFolderPath, QStringLiteral("/cases/plain"));
    EXPECT_EQ(PathToBytes(again.LoadedHeaders), QByteArray("/h/w\x80.h"));
    ASSERT_EQ(again.FolderYaraRules.size(), 1);
    EXPECT_EQ(PathToBytes(again.FolderYaraRules[0]), QByteArray("/rules/r\xfe.yar"));
    ASSERT_EQ(again.HeaderIncludeFolders.size(), 2);
    EXPECT_EQ(PathToBytes(again.HeaderIncludeFolders[0]), QByteArray("/cases/d\xff"));
    EXPECT_EQ(again.HeaderIncludeFolders[1], QStringLiteral("/usr/include"));

    QFile file(f.dir.file("Orbvane.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A plain path is stored as readable text in the file, so only names with odd bytes take
    // another form.
    EXPECT_TRUE(file.readAll().contains("FindFolderPath=/cases/plain"));
}

// An unknown preset such as 7 acts as preset 0. The stored integer 255 reads back as Rgb(255, 0,
// 0), and one written as int(Rgb(1, 2, 3)) reads back as Rgb(1, 2, 3); roles not overridden, like
// Identifier, keep preset 1's colour.
TEST(Settings, ColorPresetsAndOverrides)
{
    SettingsFile f;
    EXPECT_EQ(LoadColorTable(1, f.store)[ColorRole::Background], Rgb(214, 232, 255));
    EXPECT_EQ(LoadColorTable(7, f.store)[ColorRole::Background], Rgb(255, 255, 255)) << "unknown presets fall back to 0";
    f.store.setValue("Colors/PlainText", 255);
    f.store.setValue("Colors/Background", int(Rgb(1, 2, 3)));
    const ColorTable colors = LoadColorTable(1, f.store);
    EXPECT_EQ(colors[ColorRole::PlainText], Rgb(255, 0, 0));
    EXPECT_EQ(colors[ColorRole::Background], Rgb(1, 2, 3));
    EXPECT_EQ(colors[ColorRole::Identifier], Rgb(51, 51, 51));
}

TEST(Settings, EachRoleHasItsListedPresetColours)
{
    struct Case {
        ColorRole role;
        ColorRef preset0;
        ColorRef preset1;
    } cases[] = {
        {ColorRole::Background, Rgb(255, 255, 255), Rgb(214, 232, 255)},
        {ColorRole::Pane1, Rgb(70, 70, 70), Rgb(99, 142, 201)},
        {ColorRole::Line, Rgb(76, 83, 92), Rgb(99, 142, 201)},
        {ColorRole::Pane18, Rgb(54, 54, 54), Rgb(21, 66, 139)},
        {ColorRole::Pane19, Rgb(240, 240, 240), Rgb(244, 249, 255)},
        {ColorRole::Comment, Rgb(131, 123, 111), Rgb(131, 123, 111)},
        {ColorRole::LineNumbers, Rgb(192, 192, 192), Rgb(192, 192, 192)},
        {ColorRole::PlainText, Rgb(0, 0, 0), Rgb(51, 51, 51)},
        {ColorRole::Functions, Rgb(136, 0, 36), Rgb(136, 0, 36)},
        {ColorRole::SelectedTextFore, Rgb(64, 64, 64), Rgb(64, 64, 64)},
        {ColorRole::SelectedTextBack, Rgb(236, 236, 236), Rgb(236, 236, 236)},
    };
    SettingsFile f;
    const ColorTable preset0 = LoadColorTable(0, f.store);
    const ColorTable preset1 = LoadColorTable(1, f.store);
    for (const Case& c : cases) {
        EXPECT_EQ(preset0[c.role], c.preset0) << "entry " << int(c.role);
        EXPECT_EQ(preset1[c.role], c.preset1) << "entry " << int(c.role);
    }
}

TEST(UserSettings, TheRecordReachesTheUserFileWhenSaved)
{
    ScratchHome home;
    // GetSettings gives the process-wide record, whose UserFolder must lie in the scratch home;
    // changes to it reach the user file only through SaveSettings.
    Settings& s = GetSettings();
    EXPECT_TRUE(s.UserFolder.startsWith(home.path())) << s.UserFolder.toStdString();
    s.ByteOrder = 1;
    s.FindFolderPath = QStringLiteral("/cases/2024");
    s.ShowLineNumbers = 1;  // not kept across runs
    EXPECT_FALSE(OpenUserSettingsFile()->contains("Settings/ByteOrder")) << "nothing is written before the save";

    SaveSettings();

    const std::unique_ptr<QSettings> store = OpenUserSettingsFile();
    EXPECT_TRUE(store->fileName().startsWith(home.path())) << store->fileName().toStdString();
    Settings next;
    LoadSettings(next, *store);
    EXPECT_EQ(next.ByteOrder, 1);
    EXPECT_EQ(next.FindFolderPath.toStdString(), "/cases/2024");
    EXPECT_EQ(next.ShowLineNumbers, 0);
}

TEST(UserSettings, TheFileIsTheOwnersAloneEvenWhenItWasNot)
{
    ScratchHome home;
    // With umask 022 a file made with default permissions would be 0644, so finding 0600 shows
    // that the code sets the mode itself; the old mask is put back before the last check.
    const mode_t mask = ::umask(022);  // a usual mask: new files readable by all
    const QString path = OpenUserSettingsFile()->fileName();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << "made before the first write";
    EXPECT_EQ(info.st_mode & 0777, mode_t(0600));
    // The QSettings is a temporary, so the write happens at the end of this statement, before the
    // next stat.
    OpenUserSettingsFile()->setValue("Test/Written", 1);  // written back as the object goes
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, mode_t(0600)) << "each write replaces the file and must keep that";

    // A file left readable by an earlier version is closed to others on the next start.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    // Merely opening the file again must tighten 0644 back to 0600.
    OpenUserSettingsFile();
    ::umask(mask);
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, mode_t(0600));
}

// SaveSettingsIfChanged writes and answers true only when a kept field differs from what was last
// written. ShowLineNumbers alone never counts, and MatchCase = 1 counts once. After a full
// SaveSettings, even the reverted MatchCase = 0 counts as written.
TEST(UserSettings, OnlyAChangedRecordIsWrittenAgain)
{
    ScratchHome home;
    Settings& s = GetSettings();
    EXPECT_FALSE(SaveSettingsIfChanged()) << "just loaded: nothing to write";
    EXPECT_FALSE(OpenUserSettingsFile()->contains("Settings/ByteOrder"));
    s.ShowLineNumbers = 1;
    EXPECT_FALSE(SaveSettingsIfChanged()) << "a field that is not kept across runs";
    s.MatchCase = 1;
    EXPECT_TRUE(SaveSettingsIfChanged());
    EXPECT_EQ(OpenUserSettingsFile()->value("FindDialog/MatchCase").toByteArray(), QByteArray(1, '\1'));
    EXPECT_FALSE(SaveSettingsIfChanged()) << "written once";
    s.MatchCase = 0;
    SaveSettings();
    EXPECT_FALSE(SaveSettingsIfChanged()) << "a full save counts as written";
}

TEST(UserSettings, ColoursComeFromTheProfilePresetAndTheUserFile)
{
    ScratchHome home;
    {
        // Both QSettings live in this block, so they are destroyed and their values written before
        // GetColor reads the files.
        const std::unique_ptr<QSettings> store = OpenUserSettingsFile();
        store->setValue("Colors/PlainText", 255);
        QSettings profile(ProfileFilePath(), QSettings::IniFormat);
        profile.setValue("Settings/Style", 1);
    }
    EXPECT_TRUE(ProfileFilePath().startsWith(home.path()));
    EXPECT_EQ(GetColor(ColorRole::PlainText), Rgb(255, 0, 0));
    // Style 1 in the profile picks preset 1, so Background gets preset 1's colour, while PlainText
    // takes the user file's override.
    EXPECT_EQ(GetColor(ColorRole::Background), Rgb(214, 232, 255)) << "preset 1 from the profile";
    EXPECT_EQ(GetColor(ColorRole(-1)), 0u);
    EXPECT_EQ(GetColor(ColorRole(ColorTableSize)), 0u);
}

TEST(Settings, FoldersAreResolvedAndCreated)
{
    // ResolveFolders places the user folder under the documents path, creates the scripts and
    // bookmarks folders, copies the program's plugins on first run, and puts the header folder
    // under the program folder.
    TempDir program, documents;
    QDir().mkpath(program.file("plugins/Strings"));
    QFile::copy(QString(ORBVANE_SOURCE_DIR "/CMakeLists.txt"), program.file("plugins/Strings/main.py"));
    Settings s;
    ResolveFolders(s, program.path(), documents.path());
    EXPECT_EQ(s.UserFolder, documents.path() + "/Veltrane Orbvane");
    EXPECT_TRUE(QFileInfo(s.ScriptsFolder).isDir());
    EXPECT_TRUE(QFileInfo(s.BookmarksFolder).isDir());
    EXPECT_TRUE(QFileInfo(s.PluginsFolder + "/Strings/main.py").isFile()) << "first run copies the plugins";
    EXPECT_EQ(s.HeaderFolder(), program.path() + "/structs");
}

TEST(Settings, PythonDllPathIsTheUsersWhenNamedAndNeverWritten)
{
    TempDir program, documents;
    QSettings store(program.file("settings.ini"), QSettings::IniFormat);
    Settings s;
    LoadSettings(s, store);
    ResolveFolders(s, program.path(), documents.path());
    const QString built = s.PythonDllPath;  // nothing named: the runtime found at build time
    EXPECT_FALSE(built.isEmpty());

    store.setValue("Settings/PythonDllPath", "/opt/python/lib/libpython3.11.so.1.0");
    Settings named;
    LoadSettings(named, store);
    ResolveFolders(named, program.path(), documents.path());
    EXPECT_EQ(named.PythonDllPath, QStringLiteral("/opt/python/lib/libpython3.11.so.1.0"));
    EXPECT_NE(named.PythonDllPath, built);
    // A stored path is used as given, and SettingsValues(named) still leaves the key out, so the
    // record never writes it back.
    EXPECT_FALSE(SettingsValues(named).contains("Settings/PythonDllPath"));
}

TEST(Settings, ShippedPluginsAreRefreshedOnlyWhenOlder)
{
    TempDir program, user;
    // Writes a file and sets its modification time ageSeconds into the past, so shipped files are
    // 10 s old and user files are either 1000 s old or brand new.
    auto write = [](const QString& path, const QByteArray& text, int ageSeconds) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        f.flush();
        f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
    };
    write(program.file("plugins/Strings/main.py"), "new", 10);
    write(program.file("plugins/Strings/words.txt"), "new", 10);
    write(program.file("plugins/Hashes/main.py"), "new", 10);
    write(program.file("plugins/Entropy/main.py"), "new", 10);
    write(program.file("plugins/Sealed/main.pcr"), "new", 10);
    write(program.file("plugins/Carver/main.py"), "new", 10);
    write(user.file("plugins/Strings/main.py"), "old", 1000);     // older: refreshed, folder and all
    write(user.file("plugins/Sealed/main.pcr"), "old", 1000);     // any name, any "main.*"
    write(user.file("plugins/Hashes/main.py"), "mine", 0);        // newer: kept
    write(user.file("plugins/Carver/notes.txt"), "mine", 1000);   // no main file to compare: kept
    write(user.file("plugins/Mine/main.py"), "mine", 1000);       // the user's own: untouched
    // "Entropy" deleted by the user: not restored
    PreparePluginsFolder(program.file("plugins"), user.file("plugins"));
    auto read = [](const QString& p) { QFile f(p); f.open(QIODevice::ReadOnly); return f.readAll(); };
    EXPECT_EQ(read(user.file("plugins/Strings/main.py")), "new");
    EXPECT_EQ(read(user.file("plugins/Strings/words.txt")), "new");
    EXPECT_EQ(read(user.file("plugins/Sealed/main.pcr")), "new");
    EXPECT_EQ(read(user.file("plugins/Hashes/main.py")), "mine");
    EXPECT_FALSE(QFileInfo::exists(user.file("plugins/Carver/main.py")));
    EXPECT_EQ(read(user.file("plugins/Mine/main.py")), "mine");
    EXPECT_FALSE(QFileInfo::exists(user.file("plugins/Entropy")));
}

// ProgramFolderFor returns the share subfolder under the given folder's parent when that subfolder
// exists, and otherwise the given folder itself. So root/bin becomes the share folder once it is
// made, while root itself stays root.
TEST(Settings, ProgramFolderOfAnInstalledExecutable)
{
    TempDir root;
    QDir().mkpath(root.file("bin"));
    EXPECT_EQ(ProgramFolderFor(root.file("bin")), root.file("bin")) << "no share folder: stays";
    QDir().mkpath(root.file("share/orbvane"));
    EXPECT_EQ(ProgramFolderFor(root.file("bin")), root.file("share/orbvane"));
    EXPECT_EQ(ProgramFolderFor(root.path()), root.path());
}
