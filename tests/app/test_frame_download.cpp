// "Get" through the whole frame against a server in this process: the busy state while a
// transfer runs, the document it opens, the headers in the output pane, the boxes and the
// settings they are kept in.
#include "app/CMainFrame.h"
#include "app/CZqRibbonBar.h"
#include "commands/CommandId.h"
#include "document/CZqDocument.h"
#include "docview/CZqView.h"
#include "settings/SecretStore.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/GzipFixture.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LocalTlsServer.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/RequireOnCi.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QInputDialog>
#include <QTimer>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

using namespace orbvane;

namespace {

// Holds a shown main frame for one test. The frame lives on the heap and is destroyed with this
// object, which ends the scope blocks that later read the settings written at exit. The
// constructor puts the proxy mode box on index 1 so the machine's environment does not pick the
// proxy. Tests that name a proxy switch to index 2.
struct Frame {
    std::unique_ptr<CMainFrame> frame = std::make_unique<CMainFrame>();
    Frame()
    {
        frame->resize(1000, 700);
        frame->show();
        // The environment of the machine running the tests may name a proxy.
        frame->Ribbon()->ProxyModeBox()->setCurrentIndex(1);
    }
    // Types the address into the URL box and presses Enter, as a user would.
    void Enter(const QString& url)
    {
        QLineEdit* edit = frame->Ribbon()->UrlBox()->lineEdit();
        // Clears the box first so that an address from an earlier Enter does not prefix the new
        // one.
        edit->clear();
        QTest::keyClicks(edit, url);
        // A focused combo box gets the key first; either way one press is one transfer.
        QTest::keyClick(pressOnBox_ ? static_cast<QWidget*>(frame->Ribbon()->UrlBox()) : edit, Qt::Key_Return);
        pressOnBox_ = !pressOnBox_;
    }
    // Starts true, so a test with a single Enter presses Return on the combo box.
    bool pressOnBox_ = true;
    // Waits up to 10000 ms for the busy count to drop to zero. It returns false on a timeout, and
    // callers assert on that.
    bool WaitIdle() { return QTest::qWaitFor([this] { return frame->BusyCount() == 0; }, 10000); }
    // The newest view is the last in Views(). The result is null when no view is open.
    CZqView* Last() const { return frame->Views().isEmpty() ? nullptr : frame->Views().back(); }
    QByteArray Bytes(CZqView* view) const
    {
        // Copies the whole store, from offset 0 to its length.
        const std::vector<uint8_t> bytes = view->Document()->Store().GetBytes(0, view->Document()->Store().GetLength());
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    }
};

TEST(FrameDownload, EnterFetchesTheAddressIntoANewDocument)
{
    LocalHttpServer server;
    server.Route("/page.html", LocalHttpServer::Response("200 OK", "<html><body>fetched</body></html>\r\n",
                                                         "Content-Type: text/html\r\n"));
    Frame f;
    const QString address = QString("127.0.0.1:%1/page.html").arg(server.Port());
    f.Enter(address);
    // These checks run before any event loop pass, so the transfer is still running: the
    // connecting message, a busy count of 1 and the busy cursor.
    EXPECT_EQ(f.frame->StatusMessage(), "Connecting to Webserver, please wait...");
    EXPECT_EQ(f.frame->BusyCount(), 1);
    ASSERT_TRUE(QApplication::overrideCursor());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    ASSERT_TRUE(f.WaitIdle());
    // The override cursor is gone once the busy count is back to zero.
    EXPECT_FALSE(QApplication::overrideCursor());

    CZqView* view = f.Last();
    ASSERT_TRUE(view);
    CZqDocument* doc = view->Document();
    EXPECT_EQ(doc->GetTitle(), address);
    EXPECT_EQ(doc->GetUrl(), "http://" + address);
    EXPECT_FALSE(doc->IsModified());
    // A text body opens in the text view.
    EXPECT_EQ(view->GetViewMode(), ViewMode::Text);
    EXPECT_EQ(f.Bytes(view), "<html><body>fetched</body></html>\r\n");
    // The box keeps one entry at index 0, in the full form with the scheme.
    EXPECT_EQ(f.frame->Ribbon()->UrlBox()->findText("http://" + address), 0);
    EXPECT_EQ(f.frame->Ribbon()->UrlBox()->count(), 1) << "Enter itself adds nothing";
    const QByteArray output = f.frame->GetOutputText();
    // The output pane shows the server's status line and headers. This server answers with
    // HTTP/1.0.
    EXPECT_TRUE(output.contains("HTTP/1.0 200 OK")) << output.constData();
    EXPECT_TRUE(output.contains("Content-Type: text/html")) << output.constData();
}

TEST(FrameDownload, BinaryBodiesErrorPagesAndRedirects)
{
    LocalHttpServer server;
    server.Route("/bin", LocalHttpServer::Response("200 OK", std::string("MZ\x90\0\3\0\0\0\4\0\0\0\xFF\xFF", 14)));
    // A raw response for a relative redirect, from /old to /new.txt.
    server.Route("/old", "HTTP/1.0 302 Found\r\nLocation: /new.txt\r\nContent-Length: 0\r\n\r\n");
    server.Route("/new.txt", LocalHttpServer::Response("200 OK", "after the redirect"));
    Frame f;
    const QString base = QString::fromStdString(server.Base());
    // Each case gives the requested path, the view mode the document must open in, the bytes it
    // must hold, and text that must appear in the output pane.
    const struct {
        const char* path;
        ViewMode mode;
        QByteArray bytes;
        const char* header;
    } cases[] = {
        {"/bin", ViewMode::Hex, QByteArray("MZ\x90\0\3\0\0\0\4\0\0\0\xFF\xFF", 14), "200 OK"},
        {"/missing.html", ViewMode::Text, "<h1>not here</h1>", "404 Not Found"},
        {"/old", ViewMode::Text, "after the redirect", "200 OK"},
    };
    for (const auto& c : cases) {
        f.Enter(base + c.path);
        ASSERT_TRUE(f.WaitIdle()) << c.path;
        CZqView* view = f.Last();
        ASSERT_TRUE(view) << c.path;
        // The title is host:port followed by the requested path, for every case.
        EXPECT_EQ(view->Document()->GetTitle(), QString("127.0.0.1:%1%2").arg(server.Port()).arg(c.path));
        EXPECT_EQ(view->GetViewMode(), c.mode) << c.path;
        EXPECT_EQ(f.Bytes(view), c.bytes) << c.path;
        EXPECT_TRUE(f.frame->GetOutputText().contains(c.header)) << c.path;
    }
    // Each case, the 404 and the redirect included, opened its own view.
    EXPECT_EQ(f.frame->Views().size(), 3);
}

TEST(FrameDownload, GzipBodiesAreInflatedAndAFaultIsReported)
{
    // A stored block that inflates, then a block of the reserved type.
    std::string broken = {char(0x1F), char(0x8B), 8, 0, 0, 0, 0, 0, 0, 3, 0, 4, 0, char(~4), char(0xFF)};
    broken += "kept";
    broken += char(0x07);
    LocalHttpServer server;
    // GzipMember wraps the given content, under the given file name, as a gzip member. The frame
    // must inflate it.
    server.Route("/z.js", LocalHttpServer::Response("200 OK", GzipMember("var inflated = 1;\n", "z.js"),
                                                    "Content-Encoding: gzip\r\n"));
    server.Route("/bad", LocalHttpServer::Response("200 OK", broken, "Content-Encoding: gzip\r\n"));
    Frame f;
    // Counts the message boxes that come up. The good body must bring none.
    ModalAnswer answer;
    f.Enter(QString::fromStdString(server.Base()) + "/z.js");
    ASSERT_TRUE(f.WaitIdle());
    ASSERT_TRUE(f.Last());
    EXPECT_EQ(f.Bytes(f.Last()), "var inflated = 1;\n");
    EXPECT_EQ(answer.count(), 0);

    f.Enter(QString::fromStdString(server.Base()) + "/bad");
    ASSERT_TRUE(f.WaitIdle());
    // The error box may come after the frame is idle, so this waits up to 2000 ms more for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.count() == 1; }, 2000));
    EXPECT_TRUE(answer.text().contains("ZLib Error")) << answer.text().toStdString();
    EXPECT_EQ(f.Bytes(f.Last()), "kept");
    // The broken body still opens a document, the second view of this test.
    EXPECT_EQ(f.frame->Views().size(), 2);
}

TEST(FrameDownload, NamedProxySeesTheRequestAndJoinsItsBox)
{
    LocalHttpServer proxy;
    // The route is keyed by the absolute URL, because a request sent through a proxy names the
    // whole URL in its request line.
    proxy.Route("http://far.example/doc.txt", LocalHttpServer::Response("200 OK", "via proxy"));
    Frame f;
    CZqRibbonBar* ribbon = f.frame->Ribbon();
    // Index 2 of the proxy mode box is the mode in which the address box names the proxy.
    ribbon->ProxyModeBox()->setCurrentIndex(2);
    const QString address = QString("127.0.0.1:%1").arg(proxy.Port());
    ribbon->ProxyAddressBox()->setEditText(address);
    f.Enter("far.example/doc.txt");
    ASSERT_TRUE(f.WaitIdle());
    ASSERT_TRUE(f.Last());
    EXPECT_EQ(f.Bytes(f.Last()), "via proxy");
    ASSERT_EQ(proxy.Requests().size(), 1u);
    // rfind at position 0 returning 0 means the request begins with this exact line.
    EXPECT_EQ(proxy.Requests()[0].rfind("GET http://far.example/doc.txt HTTP/1.0\r\n", 0), 0u);
    // The proxy address that was used joins its box once.
    EXPECT_EQ(ribbon->ProxyAddressBox()->count(), 1);
    EXPECT_EQ(ribbon->ProxyAddressBox()->currentText(), address);
}

TEST(FrameDownload, AProxyPasswordIsUsedButNeverShownOrStored)
{
    // No secret service here: the session's memory keeps the password.
    SecretStore::Instance().SetServiceEnabled(false);
    LocalHttpServer proxy;
    proxy.Route("http://far.example/a.txt", LocalHttpServer::Response("200 OK", "a"));
    // The form the list must keep: the user and address, with the password left out.
    const QString listed = QString("user@127.0.0.1:%1").arg(proxy.Port());
    {
        Frame f;
        CZqRibbonBar* ribbon = f.frame->Ribbon();
        ribbon->ProxyModeBox()->setCurrentIndex(2);
        // The address is typed with a password in it, which must reach the proxy as Basic
        // credentials.
        ribbon->ProxyAddressBox()->setEditText(QString("user:s3cret@127.0.0.1:%1").arg(proxy.Port()));
        f.Enter("far.example/a.txt");
        ASSERT_TRUE(f.WaitIdle());
        ASSERT_EQ(proxy.Requests().size(), 1u);
        // base64("user:s3cret"), as Python's base64.b64encode gives it.
        EXPECT_NE(proxy.Requests()[0].find("Proxy-Authorization: Basic dXNlcjpzM2NyZXQ=\r\n"), std::string::npos)
            << proxy.Requests()[0];
        ASSERT_EQ(ribbon->ProxyAddressBox()->count(), 1);
        // Once it has been used, the entry shows each of the password's six characters as a
        // bullet.
        EXPECT_EQ(ribbon->ProxyAddressBox()->currentText(),
                  QString("user:\u2022\u2022\u2022\u2022\u2022\u2022@127.0.0.1:%1").arg(proxy.Port()));

        // Written at once, not only at a clean exit: a crash loses no list.
        EXPECT_EQ(OpenUserSettingsFile()->value("Settings/ProxyList").toString(), listed);
        // The URL list is written at once too.
        EXPECT_NE(OpenUserSettingsFile()->value("Settings/UrlList").toByteArray().size(), 0);

        // The listed entry, picked again, still carries its password to the proxy.
        f.Enter("far.example/a.txt");
        ASSERT_TRUE(f.WaitIdle());
        // The second request went through the listed entry, and again carries the credentials.
        ASSERT_EQ(proxy.Requests().size(), 2u);
        EXPECT_NE(proxy.Requests()[1].find("Proxy-Authorization: Basic dXNlcjpzM2NyZXQ=\r\n"), std::string::npos);
        // Closing runs the frame's exit path before the scope destroys it, so the file read below
        // is what an exit leaves.
        f.frame->close();
    }
    std::unique_ptr<QSettings> store(OpenUserSettingsFile());
    // After exit the stored list still has no password in it.
    EXPECT_EQ(store->value("Settings/ProxyList").toString(), listed);
    QFile file(store->fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Reads the raw settings file, not QSettings values, so the password found in any key or form
    // would fail.
    EXPECT_FALSE(file.readAll().contains("s3cret")) << "the settings file holds no password";
}

// Typed into the box, the password shows as bullets from its first character, and edits in the
// middle of it still reach the proxy as typed.
TEST(FrameDownload, AProxyPasswordIsMaskedWhileTyped)
{
    SecretStore::Instance().SetServiceEnabled(false);
    LocalHttpServer proxy;
    proxy.Route("http://far.example/b.txt", LocalHttpServer::Response("200 OK", "b"));
    Frame f;
    CZqRibbonBar* ribbon = f.frame->Ribbon();
    ribbon->ProxyModeBox()->setCurrentIndex(2);
    QLineEdit* edit = ribbon->ProxyAddressBox()->lineEdit();
    edit->clear();
    // U+2022, the bullet that masks each password character.
    const QString bullet(QChar(0x2022));
    QTest::keyClicks(edit, QStringLiteral("user:s3"));
    // The two password characters typed so far already show as bullets, while the user part stays
    // readable.
    EXPECT_EQ(edit->text(), QStringLiteral("user:") + bullet + bullet);
    // Now "s3cxet" is typed: six characters, shown as six bullets.
    QTest::keyClicks(edit, QStringLiteral("cxet"));
    // Back over "et", out with the "x", in with an "r": the typed password is "s3cret".
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QStringLiteral("r"));
    // Back to the end before the host and port are typed.
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, QStringLiteral("@127.0.0.1:%1").arg(proxy.Port()));
    // Nothing of it was ever in the box: the last key shows what every one did.
    EXPECT_EQ(edit->text(), QStringLiteral("user:%1@127.0.0.1:%2").arg(QString(6, QChar(0x2022))).arg(proxy.Port()));
    // The typed password is known: no prompt for one (should one come, it is refused and counted).
    int prompts = 0;
    // Every 10 ms, checks for a modal QInputDialog. If one is up, it is rejected and counted, so a
    // prompt cannot block the test.
    QTimer refuse;
    QObject::connect(&refuse, &QTimer::timeout, [&] {
        if (auto* prompt = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
            ++prompts;
            prompt->reject();
        }
    });
    refuse.start(10);
    f.Enter("far.example/b.txt");
    ASSERT_TRUE(f.WaitIdle());
    ASSERT_EQ(proxy.Requests().size(), 1u);
    // base64("user:s3cret"), as Python's base64.b64encode gives it.
    EXPECT_NE(proxy.Requests()[0].find("Proxy-Authorization: Basic dXNlcjpzM2NyZXQ=\r\n"), std::string::npos)
        << proxy.Requests()[0];
    EXPECT_EQ(prompts, 0);
    f.frame->close();
}

TEST(FrameDownload, FailureShowsTheReasonAndOpensNothing)
{
    // The port of a server that is destroyed when the lambda returns, so the connect to it is
    // expected to fail.
    const int closed = [] {
        LocalHttpServer gone;
        return gone.Port();
    }();
    Frame f;
    ModalAnswer answer;
    f.Enter(QString("127.0.0.1:%1/x").arg(closed));
    ASSERT_TRUE(f.WaitIdle());
    EXPECT_EQ(answer.count(), 1);
    EXPECT_TRUE(answer.text().contains("failed")) << answer.text().toStdString();
    // "onnect" matches both "connect" and "Connect".
    EXPECT_TRUE(answer.text().contains("onnect")) << answer.text().toStdString();
    EXPECT_TRUE(f.frame->Views().isEmpty());
    // The status bar is back to its idle text.
    EXPECT_EQ(f.frame->StatusMessage(), "Press F1 for help");
    // A failed address is not added to the URL box.
    EXPECT_EQ(f.frame->Ribbon()->UrlBox()->count(), 0);
}

TEST(FrameDownload, SelfSignedCertificateNeedsTheSetting)
{
    LocalTlsServer server;
    // Without openssl the test is skipped, or fails when running on CI.
    if (!server.Available())
        SKIP_OR_FAIL_ON_CI("openssl could not start a test server");
    Frame f;
    {
        // This ModalAnswer is scoped to count only the first attempt, made while certificate
        // errors are not ignored.
        ModalAnswer answer;
        f.Enter(QString::fromStdString(server.Url()));
        ASSERT_TRUE(f.WaitIdle());
        EXPECT_EQ(answer.count(), 1);
        EXPECT_TRUE(answer.text().contains("certificate")) << answer.text().toStdString();
        EXPECT_TRUE(f.frame->Views().isEmpty());
    }
    // The setting is reset before the assert on idle, so that a timeout does not leave it set for
    // later tests.
    GetSettings().WebIgnoreCertificateErrors = 1;
    f.Enter(QString::fromStdString(server.Url()));
    const bool idle = f.WaitIdle();
    GetSettings().WebIgnoreCertificateErrors = 0;
    ASSERT_TRUE(idle);
    ASSERT_EQ(f.frame->Views().size(), 1);
    // This TLS server's status line is matched in lower case. The match is case-sensitive.
    EXPECT_TRUE(f.frame->GetOutputText().contains("200 ok")) << f.frame->GetOutputText().constData();
}

TEST(FrameDownload, CancelEndsAStalledTransferQuietly)
{
    // Listens, never answers.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // A zero port lets bind pick a free loopback port, and getsockname then reads it back into
    // addr.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::listen(fd, 4);
    Frame f;
    ModalAnswer answer;
    f.Enter(QString("127.0.0.1:%1/slow").arg(ntohs(addr.sin_port)));
    // Finds the cancel button by its text. If several match, the last one found is used.
    QToolButton* cancel = nullptr;
    for (QToolButton* b : f.frame->findChildren<QToolButton*>())
        if (b->text() == "Cancel Download")
            cancel = b;
    ASSERT_TRUE(cancel);
    // The button shows while the transfer runs.
    EXPECT_TRUE(cancel->isVisible());
    // Cancel once the transfer is really waiting: the server has its connection.
    pollfd ready{fd, POLLIN, 0};
    // A poll with zero timeout for POLLIN on the listening socket is true once a connection is
    // waiting to be accepted.
    EXPECT_TRUE(orbvane::test::WaitUntil([&] { return bool(::poll(&ready, 1, 0) == 1); }));
    // Accepting the connection and never writing keeps the transfer stalled until the cancel.
    const int accepted = ::accept(fd, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    EXPECT_EQ(f.frame->BusyCount(), 1);
    cancel->click();
    // The socket is closed only after the frame is idle, so the cancel, not a closed connection,
    // is what ends the transfer.
    EXPECT_TRUE(f.WaitIdle());
    ::close(accepted);
    ::close(fd);
    // The button hides again when nothing is busy.
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_EQ(answer.count(), 0) << "a cancel needs no message";
    EXPECT_TRUE(f.frame->Views().isEmpty());
}

TEST(FrameDownload, ProxyListWithEmptyEntriesIsStoredBackClean)
{
    {
        std::unique_ptr<QSettings> store(OpenUserSettingsFile());
        // The stored list has two empty entries: one between the commas and one after the trailing
        // comma.
        store->setValue("Settings/ProxyList", "one:8080,,two:3128,");
        store->setValue("Settings/WebProxy", 1);
        store->setValue("Settings/WebAccessType", 2);
    }
    {
        Frame f;
        f.frame->Ribbon()->ProxyModeBox()->setCurrentIndex(2);
        QComboBox* proxies = f.frame->Ribbon()->ProxyAddressBox();
        // The box drops the empty entries, keeping two items in their stored order, and the second
        // one is current.
        ASSERT_EQ(proxies->count(), 2);
        EXPECT_EQ(proxies->itemText(0), "one:8080");
        EXPECT_EQ(proxies->itemText(1), "two:3128");
        EXPECT_EQ(proxies->currentIndex(), 1);
        f.frame->close();
    }
    std::unique_ptr<QSettings> store(OpenUserSettingsFile());
    // At exit the list is written back without the empty entries, and the other two proxy settings
    // come back unchanged.
    EXPECT_EQ(store->value("Settings/ProxyList").toString(), "one:8080,two:3128");
    EXPECT_EQ(store->value("Settings/WebProxy").toInt(), 1);
    EXPECT_EQ(store->value("Settings/WebAccessType").toInt(), 2);
}

}  // namespace
