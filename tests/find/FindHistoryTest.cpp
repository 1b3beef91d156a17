// The "FindWhat" history: sorted, joined, scrambled, and back through the settings file.
#include "document/find/FindHistory.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace orbvane;

namespace {

TEST(FindHistory, ScramblingChainsEachUnitWithThePreviousPlainUnit)
{
    const QString plain = QStringLiteral("aab");
    const QString stored = ScrambleFindWhat(plain);
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0].unicode(), char16_t('a' ^ FindWhatSeed));
    EXPECT_EQ(stored[1].unicode(), 0);  // 'a' ^ 'a'
    EXPECT_EQ(stored[2].unicode(), char16_t('a' ^ 'b'));
    EXPECT_EQ(UnscrambleFindWhat(stored), plain);
}

TEST(FindHistory, SurvivesARestartSortedWithCommaTextsSplit)
{
    TempDir dir;
    const QString file = dir.file("Orbvane.conf");
    const FindHistory history = {QStringLiteral("MZ"), QStringLiteral("4D 5A 90"), QStringLiteral("caf\u00e9 \u4e2d"),
                                 QStringLiteral("a,b"), QStringLiteral("zz,"), QStringLiteral("aa")};
    EXPECT_EQ(JoinFindHistory(history), QStringLiteral("4D 5A 90,MZ,a,b,aa,caf\u00e9 \u4e2d,zz"));
    {
        QSettings settings(file, QSettings::IniFormat);
        SaveFindHistory(settings, history);
    }
    QSettings settings(file, QSettings::IniFormat);
    const FindHistory loaded = LoadFindHistory(settings);
    const FindHistory expected = {QStringLiteral("4D 5A 90"), QStringLiteral("MZ"), QStringLiteral("a"),
                                  QStringLiteral("b"), QStringLiteral("aa"), QStringLiteral("caf\u00e9 \u4e2d"),
                                  QStringLiteral("zz")};
    EXPECT_EQ(loaded, expected);
    EXPECT_NE(settings.value("FindDialog/FindWhat").toString(), JoinFindHistory(history));  // not stored plain
}

TEST(FindHistory, NothingStoredGivesAnEmptyHistory)
{
    TempDir dir;
    QSettings settings(dir.file("empty.conf"), QSettings::IniFormat);
    EXPECT_TRUE(LoadFindHistory(settings).empty());
}

}  // namespace
