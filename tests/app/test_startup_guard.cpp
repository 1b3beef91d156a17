/*
 * Checks the crash guard around startup together with the stored list of open files. A
 * BeginStartup that follows a start never closed by EndStartup returns false, so only that one
 * start skips reopening files. The saved list itself stays intact and is read back only up to the
 * first gap in its numbering.
 */
#include "app/StartupGuard.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace orbvane;

TEST(StartupGuard, ACrashedStartSkipsTheReopenOnce)
{
    TempDir d;
    QSettings store(d.file("Orbvane.ini"), QSettings::IniFormat);
    WriteOpenFileList(store, {"/a", "/b"});

    EXPECT_TRUE(BeginStartup(store)) << "first start ever";
    // ... dies before EndStartup
    EXPECT_FALSE(BeginStartup(store)) << "the start after a crash skips the reopen";
    EndStartup(store);
    EXPECT_TRUE(BeginStartup(store)) << "and the one after that reopens again";
    EXPECT_EQ(ReadOpenFileList(store), QStringList({"/a", "/b"}));
}

TEST(StartupGuard, OpenFileListStopsAtTheFirstEmptyEntry)
{
    TempDir d;
    QSettings store(d.file("Orbvane.ini"), QSettings::IniFormat);
    store.setValue("Open File List/File0", "/x");
    store.setValue("Open File List/File2", "/z");
    EXPECT_EQ(ReadOpenFileList(store), QStringList({"/x"}));
    WriteOpenFileList(store, {"/only"});
    EXPECT_EQ(ReadOpenFileList(store), QStringList({"/only"}));
    EXPECT_FALSE(store.contains("Open File List/File2"));
}
