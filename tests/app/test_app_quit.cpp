// The application's own shutdown. Each test makes the process's one application object, so
// this file runs without the shared widget-test main.
#include "app/CMainFrame.h"
#include "app/COrbvaneApp.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "tests/support/TempDir.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace orbvane;

TEST(AppQuit, ClosingTheFrameWritesTheSettingsRecord)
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
    ASSERT_TRUE(OpenUserSettingsFile()->fileName().startsWith(home.path()));

    Settings& s = GetSettings();
    s.ByteOrder = 1;
    s.OpenScriptPath = home.file("scripts of mine");
    EXPECT_FALSE(OpenUserSettingsFile()->contains("Settings/ByteOrder")) << "written at quit, not before";

    QTimer::singleShot(0, &app, [&app] { app.MainFrame()->close(); });
    QTimer::singleShot(20000, &app, &QCoreApplication::quit);  // a frame that refuses to close fails below
    app.exec();

    Settings stored;
    LoadSettings(stored, *OpenUserSettingsFile());
    EXPECT_EQ(stored.ByteOrder, 1);
    EXPECT_EQ(stored.OpenScriptPath.toStdString(), home.file("scripts of mine").toStdString());
    EXPECT_TRUE(OpenUserSettingsFile()->contains("MainFrame/Geometry"));
}
