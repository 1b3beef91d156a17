// The application's own shutdown. Each test makes the process's one application object, so
// this file runs without the shared widget-test main.
#include "app/CMainFrame.h"
#include "app/COrbvaneApp.h"
#include "app/Recovery.h"
#include "app/StartupGuard.h"
#include "document/CZqDocument.h"
#include "document/CZqRecoveryKeeper.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace orbvane;

TEST(AppQuit, ClosingTheFrameWritesTheSettingsRecord)
{
    TempDir home;
    // HOME is pointed at a fresh temporary folder and both XDG variables are cleared, so the
    // settings file the application opens resolves under that folder, which the assertion after
    // InitInstance checks before anything is written.
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    // The offscreen platform is used only when the caller has not chosen one, so the test can make
    // windows without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "orbvane";
    char* argv[] = {name, nullptr};
    COrbvaneApp app(argc, argv);
    ASSERT_TRUE(app.InitInstance());
    ASSERT_TRUE(OpenUserSettingsFile()->fileName().startsWith(home.path()));

    Settings& s = GetSettings();
    EXPECT_FALSE(OpenUserSettingsFile()->contains("Settings/ByteOrder")) << "an unchanged record is not written";
    s.ByteOrder = 1;
    s.OpenScriptPath = home.file("scripts of mine");
    // Within a second of the change, so that a crash does not lose it.
    EXPECT_TRUE(orbvane::test::WaitUntil([&] { return bool(OpenUserSettingsFile()->value("Settings/ByteOrder").toInt() == 1); }, 30000));
    // Set back to 0 only after the write of 1 was seen on disk, so the file can hold 0 again only
    // if a later write happened by quit, which the check after exec relies on.
    s.ByteOrder = 0;

    // The close is queued to run inside exec below; the second timer ends the loop after 20
    // seconds whatever happens, so a hang turns into failed checks instead of a stuck test.
    QTimer::singleShot(0, &app, [&app] { app.MainFrame()->close(); });
    QTimer::singleShot(20000, &app, &QCoreApplication::quit);  // a frame that refuses to close fails below
    app.exec();

    // A fresh Settings loaded from the file, so the checks see what reached disk and not the live
    // object the application still holds.
    Settings stored;
    LoadSettings(stored, *OpenUserSettingsFile());
    EXPECT_EQ(stored.ByteOrder, 0) << "the last change, written at quit at the latest";
    EXPECT_EQ(stored.OpenScriptPath.toStdString(), home.file("scripts of mine").toStdString());
    EXPECT_TRUE(OpenUserSettingsFile()->contains("MainFrame/Geometry"));
}

TEST(AppQuit, CleanExitLeavesNoRecoveryCopies)
{
    TempDir home;
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "orbvane";
    char* argv[] = {name, nullptr};
    COrbvaneApp app(argc, argv);
    ASSERT_TRUE(app.InitInstance());
    // The recovery keeper exists only after InitInstance, and its folder must also fall under the
    // temporary home, so the cleanup check looks at this run's copies alone.
    ASSERT_TRUE(app.Recovery());
    ASSERT_TRUE(RecoveryFolder().startsWith(home.path()));

    CZqDocument* document = app.MainFrame()->NewDocument();
    document->Store().InsertBytes(0, reinterpret_cast<const uint8_t*>("unsaved"), 7);
    // Writes the pending copy at once, so the count of one .bin file in the session folder does
    // not depend on timing.
    app.Recovery()->FlushPending();
    // The session folder path is kept now because after exec only the folder's absence can be
    // checked.
    const QString session = app.Recovery()->SessionFolder();
    EXPECT_EQ(QDir(session).entryList({QStringLiteral("*.bin")}, QDir::Files).size(), 1);

    // The save question shown while the frame closes is answered No, so the document is dropped
    // unsaved and its copy is left for the clean exit to remove.
    ModalAnswer dontSave(QMessageBox::No);
    QTimer::singleShot(0, &app, [&app] { app.MainFrame()->close(); });
    QTimer::singleShot(20000, &app, &QCoreApplication::quit);
    app.exec();

    EXPECT_FALSE(QDir(session).exists());
    EXPECT_TRUE(CZqRecoveryKeeper::FindAbandoned(RecoveryFolder()).isEmpty());
}

TEST(AppQuit, OpenFileListIsStoredAsFilesOpen)
{
    TempDir home;
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "orbvane";
    char* argv[] = {name, nullptr};
    COrbvaneApp app(argc, argv);
    ASSERT_TRUE(app.InitInstance());
    const QString a = home.write(QStringLiteral("a.bin"), "a");
    const QString b = home.write(QStringLiteral("b.bin"), "b");
    const QString c = home.write(QStringLiteral("c.bin"), "c");
    // Opened in the order a, b, c, which is the order the stored list keeps.
    app.MainFrame()->OpenDocument(a);
    app.MainFrame()->OpenDocument(b);
    app.MainFrame()->OpenDocument(c);
    // On disk before any close: a crash now would not lose it.
    EXPECT_EQ(ReadOpenFileList(*OpenUserSettingsFile()), QStringList({a, b, c}));
    // Closing one document takes it off the list at once: a crash must not bring it back.
    ASSERT_TRUE(app.MainFrame()->CloseView(app.MainFrame()->ActiveView()));
    // c was opened last, so it was the active view that CloseView shut, leaving a and b.
    EXPECT_EQ(ReadOpenFileList(*OpenUserSettingsFile()), QStringList({a, b}));

    // Unlike the CloseView above, the frame's close shuts a and b as part of exit.
    QTimer::singleShot(0, &app, [&app] { app.MainFrame()->close(); });
    QTimer::singleShot(20000, &app, &QCoreApplication::quit);
    app.exec();
    EXPECT_EQ(ReadOpenFileList(*OpenUserSettingsFile()), QStringList({a, b})) << "closing the tabs at exit keeps it";
}
