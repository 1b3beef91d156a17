// The installed tree read through the program's own folder rule: started from <prefix>/bin,
// the program must find its headers and its help in <prefix>/share/orbvane.
#include "settings/Settings.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace orbvane;

TEST(InstalledProgramFolder, BinResolvesToTheShareFolderHoldingHeadersAndHelp)
{
    const QString prefix = QDir::cleanPath(QStringLiteral(ORBVANE_INSTALL_PREFIX));
    ASSERT_TRUE(QFileInfo(prefix + "/bin/orbvane").isExecutable()) << "run the install test first";

    Settings s;
    s.ProgramFolder = ProgramFolderFor(prefix + "/bin");
    EXPECT_EQ(s.ProgramFolder, prefix + "/share/orbvane");
    EXPECT_TRUE(QFileInfo(s.HeaderFolder() + "/Types.h").isFile()) << s.HeaderFolder().toStdString();
    EXPECT_TRUE(QFileInfo(s.HelpFile()).isFile()) << s.HelpFile().toStdString();
}
