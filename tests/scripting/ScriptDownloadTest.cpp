// Transfers started by scripts, against a server in this process: Doc(url) binds only on
// a 200 answer, download() takes the script's overrides and follows redirects only when told.
#include "tests/scripting/ScriptTestSupport.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/PollUntil.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace orbvane;

namespace {

class ScriptDownloadTest : public ScriptFixture {
protected:
    std::string Quoted(const std::string& url) { return "'" + url + "'"; }
    CZqDocument* Newest()
    {
        const auto ids = env_.Documents();
        return ids.empty() ? nullptr : env_.Find(ids.back());
    }
};

TEST_F(ScriptDownloadTest, DocFromAnAddressBindsOnlyOnAnAnswerOf200)
{
    REQUIRE_PYTHON();
    LocalHttpServer server;
    server.Route("/page.html", LocalHttpServer::Response("200 OK", "<p>fetched</p>"));
    server.Route("/old", "HTTP/1.0 302 Found\r\nLocation: /page.html\r\nContent-Length: 5\r\n\r\nmoved");

    const std::string page = server.Base() + "/page.html";
    std::string out = PythonOutput("from app import Doc\nd = Doc(" + Quoted(page) + ")\nprint(d.getContent())\n", kNoScriptDoc);
    EXPECT_EQ(out, "b'<p>fetched</p>'\r\n");
    ASSERT_EQ(env_.Documents().size(), 1u);
    CZqDocument* doc = Newest();
    EXPECT_EQ(doc->GetUrl().toStdString(), page);
    // The body is one step of the new document's history.
    EXPECT_TRUE(doc->Store().CanUndo());
    doc->Store().Undo();
    EXPECT_EQ(doc->Store().GetLength(), 0);

    // Redirects are followed for Doc.
    out = PythonOutput("from app import Doc\nd = Doc(" + Quoted(server.Base() + "/old") + ")\nprint(d.getContent())\n", kNoScriptDoc);
    EXPECT_EQ(out, "b'<p>fetched</p>'\r\n");

    // Any other answer, or no answer, leaves the instance unbound and says why.
    const size_t before = env_.Documents().size();
    out = PythonOutput("from app import Doc\nd = Doc(" + Quoted(server.Base() + "/missing") + ")\nprint(d.getContent())\n", kNoScriptDoc);
    EXPECT_NE(out.find("status 404"), std::string::npos) << out;
    EXPECT_NE(out.find("None"), std::string::npos) << out;
    out = PythonOutput("from app import Doc\nd = Doc('http://127.0.0.1:1/x')\nprint(d.getContent())\n", kNoScriptDoc);
    EXPECT_NE(out.find("failed"), std::string::npos) << out;
    EXPECT_EQ(env_.Documents().size(), before);
}

TEST_F(ScriptDownloadTest, DownloadTakesTheOverridesAndFollowsRedirectsOnlyWhenTold)
{
    REQUIRE_PYTHON();
    LocalHttpServer server;
    server.Route("/new", LocalHttpServer::Response("200 OK", "arrived"));
    server.Route("/old", "HTTP/1.0 302 Found\r\nLocation: /new\r\nContent-Length: 5\r\n\r\nmoved");
    const std::string old = Quoted(server.Base() + "/old");

    // Only the address: the redirect is not followed, the answer itself opens.
    EXPECT_EQ(Python("download(" + old + ")", kNoScriptDoc), ScriptOutcome::Finished);
    ASSERT_NE(Newest(), nullptr);
    EXPECT_EQ(Bytes(env_.Documents().back()), (std::vector<uint8_t>{'m', 'o', 'v', 'e', 'd'}));
    EXPECT_FALSE(Newest()->IsModified());

    // All five: agent and referrer are sent, the redirect is followed; a sixth is ignored.
    EXPECT_EQ(Python("download(" + old + ", '', 'Probe/1.0', 'http://referrer.example/', 1, 'extra')", kNoScriptDoc),
              ScriptOutcome::Finished);
    EXPECT_EQ(Bytes(env_.Documents().back()), (std::vector<uint8_t>{'a', 'r', 'r', 'i', 'v', 'e', 'd'}));
    const std::string sent = server.Requests().at(1);
    EXPECT_NE(sent.find("User-Agent: Probe/1.0\r\n"), std::string::npos) << sent;
    EXPECT_NE(sent.find("Referer: http://referrer.example/\r\n"), std::string::npos) << sent;

    // Arguments of the wrong kind raise like any call.
    EXPECT_EQ(Python("download(" + old + ", '', '', '', 'yes')", kNoScriptDoc), ScriptOutcome::Failed);
}

TEST_F(ScriptDownloadTest, StopEndsAScriptWaitingForAStalledServer)
{
    REQUIRE_PYTHON();
    // Accepts connections and never answers.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &len);
    ::listen(silent, 4);

    std::atomic<int> done{-1};
    host_->Submit({ScriptKind::PythonText,
                   "from app import Doc\nd = Doc('http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/')\nprint('unreached')\n",
                   kNoScriptDoc},
                  [&](ScriptOutcome o) { done = int(o); });
    // Stop once the script is really blocked in its download: the connection has been accepted.
    pollfd ready{silent, POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 30000), 1) << "the script never connected";
    const int accepted = ::accept(silent, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    host_->RequestStop();
    test::PollUntil([&] { return !(done < 0); });
    EXPECT_EQ(done, int(ScriptOutcome::Stopped));
    EXPECT_EQ(env_.OutputText().find("unreached"), std::string::npos);
    EXPECT_TRUE(env_.Documents().empty());
    ::close(accepted);
    ::close(silent);
}

}  // namespace
