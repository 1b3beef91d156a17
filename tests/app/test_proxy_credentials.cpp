// Proxy addresses with a password: split off for the secret store, put back for the transfer,
// masked for the box, and never written to the settings file (older files are cleaned).
#include "app/ProxyCredentials.h"
#include "app/WebSettings.h"
#include "tests/support/TempDir.h"

#include <QSettings>
#include <gtest/gtest.h>

using namespace orbvane;

TEST(ProxyCredentials, SplitJoinAndMask)
{
    const struct {
        const char* text;
        const char* address;
        const char* password;
        const char* masked;
    } cases[] = {
        {"host:8080", "host:8080", "", "host:8080"},
        {"user@host:8080", "user@host:8080", "", "user:\u2022\u2022\u2022\u2022\u2022\u2022@host:8080"},
        {"user:pw@host:8080", "user@host:8080", "pw", "user:\u2022\u2022\u2022\u2022\u2022\u2022@host:8080"},
        {"http://user:p@ss:w@host:3128", "http://user@host:3128", "p@ss:w",
         "http://user:\u2022\u2022\u2022\u2022\u2022\u2022@host:3128"},
        {"socks5://host:1080/x@y", "socks5://host:1080/x@y", "", "socks5://host:1080/x@y"},
    };
    for (const auto& c : cases) {
        const ProxyParts parts = SplitProxyPassword(QString::fromUtf8(c.text));
        EXPECT_EQ(parts.address, QString::fromUtf8(c.address)) << c.text;
        EXPECT_EQ(parts.password, QString::fromUtf8(c.password)) << c.text;
        EXPECT_EQ(MaskedProxy(parts.address), QString::fromUtf8(c.masked)) << c.text;
        EXPECT_EQ(JoinProxyPassword(parts.address, parts.password), QString::fromUtf8(c.text)) << c.text;
    }
}

TEST(ProxyCredentials, TheSettingsFileNeverHoldsAPassword)
{
    TempDir dir;
    QSettings store(dir.file("s.ini"), QSettings::IniFormat);
    // An older file with a password in its list: read without it, the password handed over.
    store.setValue("Settings/ProxyList", "a:1,bob:hunter2@b:2");
    store.setValue("Settings/WebProxy", 1);
    const WebSettings read = ReadWebSettings(store);
    EXPECT_EQ(read.proxies, QStringList({"a:1", "bob@b:2"}));
    EXPECT_EQ(read.proxyPasswords.value("bob@b:2"), "hunter2");
    EXPECT_EQ(read.proxy, 1);

    WebSettings written = read;
    written.proxies.append("eve:secret@c:3");  // whatever a caller passes
    WriteWebSettings(store, written);
    EXPECT_EQ(store.value("Settings/ProxyList").toString(), "a:1,bob@b:2,eve@c:3");
}

// What the box shows while typing: the password as bullets, one for each character.
TEST(ProxyCredentials, TypingMask)
{
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"host", "host"},
        {"host:8080", "host:8080"},                  // a port stays readable
        {"bob:", "bob:"},
        {"bob:h", "bob:\u2022"},                      // letters after the colon: a password
        {"bob:hunter2", "bob:\u2022\u2022\u2022\u2022\u2022\u2022\u2022"},
        {"bob:hunter2@", "bob:\u2022\u2022\u2022\u2022\u2022\u2022\u2022@"},
        {"bob:12@h:80", "bob:\u2022\u2022@h:80"},         // digits too, once the @ says what they are
        {"http://bob:pw@h:3128", "http://bob:\u2022\u2022@h:3128"},
        {"http://h:3128", "http://h:3128"},
        {"[::1]:3128", "[::1]:3128"},
        {"bob@h:3128", "bob@h:3128"},
    };
    for (const auto& c : cases) {
        const QString shown = ProxyTypingMask(QString::fromUtf8(c.typed));
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(shown.size(), QString::fromUtf8(c.typed).size()) << c.typed;
    }
}

// Edits of the shown text land on the typed text at the same place, bullets or not.
TEST(ProxyCredentials, EditsOfTheMaskedTextApplyToTheTypedText)
{
    const QString typed = QStringLiteral("u:abcd@h");
    const QString shown = ProxyTypingMask(typed);  // u:****@h
    const QString b(QChar(0x2022));
    const struct {
        const char* what;
        QString after;
        int caret;
        const char* expected;
    } cases[] = {
        {"type at the end", shown + QStringLiteral("x"), 9, "u:abcd@hx"},
        {"type inside the password", QStringLiteral("u:") + b + b + QStringLiteral("x") + b + b + QStringLiteral("@h"), 5,
         "u:abxcd@h"},
        {"backspace the second password character", QStringLiteral("u:") + b + b + b + QStringLiteral("@h"), 3,
         "u:acd@h"},
        {"delete the last password character", QStringLiteral("u:") + b + b + b + QStringLiteral("@h"), 5, "u:abc@h"},
        {"replace a selection", QStringLiteral("u:z") + b + b + QStringLiteral("@h"), 3, "u:zcd@h"},
        {"clear", QString(), 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApplyMaskedEdit(typed, shown, c.after, c.caret), QString::fromUtf8(c.expected)) << c.what;
    EXPECT_TRUE(IsMaskBullets(b + b));
    EXPECT_FALSE(IsMaskBullets(QString()));
    EXPECT_FALSE(IsMaskBullets(b + QStringLiteral("x")));
}
