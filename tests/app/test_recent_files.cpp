// Recent-file lists, the web boxes' stored state and the command strings.
#include "app/CZqMruFileManager.h"
#include "app/StartupGuard.h"
#include "app/StatusTexts.h"
#include "app/WebSettings.h"
#include "commands/CommandId.h"
#include "commands/CommandTable.h"
#include "document/PathBytes.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orbvane;

namespace {

// Each test gets its own temporary folder with an INI settings file inside it. The folder is
// declared first, so it exists before the settings object opens its file there and is removed only
// after that object is gone.
struct StoreFixture : ::testing::Test {
    QTemporaryDir dir;
    QSettings store{dir.filePath("s.ini"), QSettings::IniFormat};
};

}  // namespace

TEST_F(StoreFixture, RecentFilesKeepTenNewestFirstNumberedFromOne)
{
    CZqMruFileManager mru;
    for (int i = 0; i < 12; ++i)
        mru.AddToRecentFileList(QString("/f/%1.bin").arg(i));
    // After twelve adds the list holds 11 down to 2. Adding 5 again moves it to the front instead
    // of keeping a second copy, so the ten entries are 5, 11, 10, 9, 8, 7, 6, 4, 3, 2, and the
    // oldest, 2, is still at the back.
    mru.AddToRecentFileList("/f/5.bin");
    // A .dproj path goes to the separate project list and pushes nothing out of the ten files.
    mru.AddToRecentFileList("/p/app.dproj");
    const QStringList& files = mru.RecentFiles().Paths();
    ASSERT_EQ(files.size(), 10);
    EXPECT_EQ(files.front(), "/f/5.bin");
    EXPECT_EQ(files.back(), "/f/2.bin");
    EXPECT_EQ(mru.RecentProjects().Paths(), QStringList({"/p/app.dproj"}));

    mru.Write(store);
    EXPECT_EQ(store.value("Recent File List/File1").toString(), "/f/5.bin");
    EXPECT_EQ(store.value("Recent File List/File10").toString(), "/f/2.bin");
    EXPECT_EQ(store.value("Recent Projects/Project1").toString(), "/p/app.dproj");
    CZqMruFileManager again;
    again.Read(store);
    EXPECT_EQ(again.RecentFiles().Paths(), files);
    // Index 10 is one past the tenth entry, and an index out of range gives an empty name.
    EXPECT_EQ(again.RecentFiles().DisplayName(10), QString());
}

// Through the settings file and back, in a new process's reading: a name that is not UTF-8
// stays itself (not its lookalike spelled with U+FFFD), plain names stay plain text in the file.
TEST_F(StoreFixture, RecentAndOpenFilesKeepNamesThatAreNotUtf8)
{
    const QString odd = PathFromBytes("/s/we\nird\xff\xfe.exe");
    const QString lookalike = QString::fromUtf8("/s/we\nird\xef\xbf\xbd\xef\xbf\xbd.exe");
    CZqMruFileManager mru;
    // Entries come out newest first: odd, lookalike, plain. The index checks below rely on that
    // order.
    for (const QString& path : {QStringLiteral("/s/plain.bin"), lookalike, odd})
        mru.AddToRecentFileList(path);
    mru.Write(store);
    WriteOpenFileList(store, {odd, QStringLiteral("/s/plain.bin")});
    // Flushing to disk lets the second QSettings, built fresh on the same file, see only what was
    // written there.
    store.sync();

    QSettings reread(dir.filePath("s.ini"), QSettings::IniFormat);
    CZqMruFileManager again;
    again.Read(reread);
    ASSERT_EQ(again.RecentFiles().Paths().size(), 3);
    EXPECT_EQ(PathToBytes(again.RecentFiles().Paths()[0]), QByteArray("/s/we\nird\xff\xfe.exe"));
    EXPECT_EQ(again.RecentFiles().Paths()[1], lookalike);
    EXPECT_EQ(again.RecentFiles().DisplayName(0), QStringLiteral("/s/we\\nird\\xff\\xfe.exe"));
    const QStringList open = ReadOpenFileList(reread);
    ASSERT_EQ(open.size(), 2);
    EXPECT_EQ(PathToBytes(open[0]), QByteArray("/s/we\nird\xff\xfe.exe"));

    QFile file(dir.filePath("s.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Recent-file keys count from 1, so plain, the third entry, is File3. Open-file keys count
    // from 0, so plain, the second open file, is File1. Both are written as readable text.
    EXPECT_TRUE(text.contains("File3=/s/plain.bin")) << text.constData();
    EXPECT_TRUE(text.contains("File1=/s/plain.bin")) << text.constData();
}

TEST(RecentFiles, DisplayNamesAreShortenedToNinetyCharacters)
{
    const QString longPath = "/root/" + QString(100, 'd') + "/name.txt";
    // The 115-character path is over the limit, so the middle folder gives way to "...". The root
    // and the file name stay, leaving 18 characters. A lone 121-character name has no folder to
    // drop and is cut to exactly 90.
    const QString shown = AbbreviatePath(longPath, 90);
    EXPECT_LE(shown.size(), 90);
    EXPECT_EQ(shown, "/root/.../name.txt");
    EXPECT_EQ(AbbreviatePath("/a/b.txt", 90), "/a/b.txt");
    EXPECT_EQ(AbbreviatePath("/" + QString(120, 'n'), 90).size(), 90);
}

TEST_F(StoreFixture, WebBoxesRoundTripAndBadSelectionsAreDropped)
{
    WebSettings web;
    web.urls = {"http://a.example/", "http://b.example/x"};
    web.url = 1;
    web.accessMode = 2;
    web.proxies = {"proxy:8080", "other:3128"};
    web.proxy = 0;
    WriteWebSettings(store, web);
    EXPECT_EQ(store.value("Settings/ProxyList").toString(), "proxy:8080,other:3128");
    const QByteArray urlList = store.value("Settings/UrlList").toByteArray();
    // The URLs are 17 and 18 characters long. Each is followed by one more character, and every
    // character takes two bytes, so (17+1+18+1)*2 = 74 bytes.
    EXPECT_EQ(urlList.size(), (17 + 1 + 18 + 1) * 2);
    const WebSettings back = ReadWebSettings(store);
    EXPECT_EQ(back.urls, web.urls);
    EXPECT_EQ(back.url, 1);
    EXPECT_EQ(back.accessMode, 2);
    EXPECT_EQ(back.proxies, web.proxies);
    EXPECT_EQ(back.proxy, 0);

    // Proxy index 5 is beyond the two stored proxies, and the URL index is negative. One byte
    // cannot hold a whole two-byte character. Reading turns both indexes into -1 and drops the URL
    // list.
    store.setValue("Settings/WebProxy", 5);
    store.setValue("Settings/WebUrl", -7);
    store.setValue("Settings/UrlList", QByteArray("\x41", 1));  // half a character
    const WebSettings odd = ReadWebSettings(store);
    EXPECT_EQ(odd.proxy, -1);
    EXPECT_EQ(odd.url, -1);
    EXPECT_TRUE(odd.urls.isEmpty());
}

TEST(CommandTable, CaptionIsThePartAfterTheLineFeed)
{
    EXPECT_EQ(CommandCaption(CommandId::ViewAsHex), "View as Hex");
    EXPECT_EQ(CommandDescription(CommandId::ViewAsHex), "Change view to hex");
    EXPECT_EQ(CommandCaption(CommandId::FindInFolders), "Find in Folders");
    EXPECT_EQ(CommandCaption(CommandId::SwitchByteOrder), "Switch Byte Order");
    // An id with no entry in the table gives an empty caption.
    EXPECT_EQ(CommandCaption(static_cast<CommandId>(99999)), QString());
    // Each value is shown in hex with an h suffix and then in decimal: 0xABC is 2748, and a zero
    // length prints as 0h (0).
    EXPECT_EQ(HexSelectionStatus(0x10, 0x20), "Offset 10h (16)    Length 20h (32)");
    EXPECT_EQ(HexSelectionStatus(0xABC, 0), "Offset ABCh (2748)    Length 0h (0)");
}
