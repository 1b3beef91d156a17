// The transfer against a server in this process: what is sent, what is kept, and the
// address and gzip rules it relies on.
#include "net/FileDownload.h"
#include "tests/support/GzipFixture.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LocalTlsServer.h"
#include "tests/support/PollUntil.h"
#include "tests/support/RequireOnCi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <poll.h>
#include <sys/wait.h>

using namespace orbvane;

namespace {

// What a transfer returned, plus every body byte handed to its sink, in order.
struct Fetched {
    DownloadResult result;
    std::string body;
};

Fetched Fetch(DownloadRequest request)
{
    Fetched f;
    // The sink appends each piece and returns true every time.
    f.result = CFileDownload::Run(request, [&f](const uint8_t* d, size_t n) {
        f.body.append(reinterpret_cast<const char*>(d), n);
        return true;
    });
    return f;
}

DownloadRequest Direct(const std::string& url)
{
    DownloadRequest r;
    r.url = url;
    r.access = ProxyAccess::Direct;
    // Short timeouts keep a failing case from waiting long.
    r.connectTimeoutSeconds = 5;
    r.stallTimeoutSeconds = 5;
    return r;
}

TEST(UrlRules, SchemeAndPortAreCompleted)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"example.com/a/b.txt", "http://example.com/a/b.txt"},
        {"  example.com  ", "http://example.com/"},
        {"http://example.com:0/x", "http://example.com/x"},
        {"https://example.com:0/x", "https://example.com/x"},
        {"http://example.com:8080/x", "http://example.com:8080/x"},
        {"HTTPS://example.com/", "https://example.com/"},
        {"httpbin.example/get", "http://httpbin.example/get"},
    };
    for (const auto& c : cases) {
        std::string out, error;
        EXPECT_TRUE(NormalizeUrl(c.in, out, error)) << c.in << ": " << error;
        EXPECT_EQ(out, c.out) << c.in;
    }
}

TEST(UrlRules, UnusableAddressesSayWhy)
{
    // Empty or blank input, schemes other than http and https, a blank inside the host and an
    // unclosed IPv6 bracket are each refused with a message.
    for (const char* in : {"", "   ", "ftp://example.com/x", "file:///etc/passwd", "http://exa mple.com/", "http://[::1/"}) {
        std::string out, error;
        EXPECT_FALSE(NormalizeUrl(in, out, error)) << in << " gave " << out;
        EXPECT_FALSE(error.empty()) << in;
    }
}

TEST(UrlRules, TitleDropsTheScheme)
{
    // Only a leading scheme with its :// is cut; a later :// stays, and an empty scheme is not
    // treated as one.
    EXPECT_EQ(TitleFromUrl("http://example.com/a.js"), "example.com/a.js");
    EXPECT_EQ(TitleFromUrl("https://h/x://y"), "h/x://y");
    EXPECT_EQ(TitleFromUrl("://h/x"), "://h/x");
    EXPECT_EQ(TitleFromUrl("plain"), "plain");
}

TEST(GzipHeader, OffsetsOfTheHeaderFields)
{
    auto bytes = [](std::initializer_list<int> v) {
        std::string s;
        for (int b : v)
            s += char(b);
        return s;
    };
    // The ten fixed header bytes: the two magic bytes, method 8 (deflate) and the flag byte at
    // index 3, which with() replaces.
    const std::string base = bytes({0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3});
    auto with = [&](int flags, const std::string& rest) {
        std::string s = base;
        s[3] = char(flags);
        return s + rest;
    };
    // Flag 8 skips a name ended by a zero byte; flag 4 skips a two-byte little-endian length and
    // then that many bytes; flag 16 skips a comment ended by a zero byte; flag 2 skips a two-byte
    // CRC. For example, a.txt plus its zero is 6 bytes, so the data starts at 10 + 6 = 16, and an
    // extra length of 3 gives 10 + 2 + 3 = 15. A truncated field, another method, the reserved
    // flag 32, missing magic or fewer than ten bytes all give 0.
    const struct {
        const char* what;
        std::string data;
        size_t offset;
    } cases[] = {
        {"no flags", base + "DATA", 10},
        {"file name", with(8, std::string("a.txt\0DATA", 10)), 16},
        {"extra field", with(4, bytes({3, 0, 'x', 'y', 'z'}) + "DATA"), 15},
        {"comment", with(16, std::string("hi\0DATA", 7)), 13},
        {"header crc", with(2, "ccDATA"), 12},
        {"name and comment", with(24, std::string("n\0c\0DATA", 8)), 14},
        {"name without its zero", with(8, "a.txt"), 0},
        {"extra longer than the data", with(4, bytes({200, 0, 1})), 0},
        {"crc past the end", with(2, "c"), 0},
        {"not deflate", bytes({0x1F, 0x8B, 7, 0, 0, 0, 0, 0, 0, 3, 1}), 0},
        {"reserved flag", with(32, "DATA"), 0},
        {"no magic", "hello world", 0},
        {"too short", bytes({0x1F, 0x8B, 8}), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SkipGzipHeader(reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size()), c.offset) << c.what;
}

TEST(ViewChoice, SeventyFiveInAHundredOfTheFirst1024)
{
    // Builds text bytes followed by binary 0x01 bytes.
    auto mixed = [](size_t text, size_t binary) { return std::string(text, 'a') + std::string(binary, '\x01'); };
    // Text means that at least 75 of every 100 of the first 1024 bytes are bytes such as letters,
    // markup and CR, LF or tab; 0x01, 0xE9 and zero do not count, and an empty download counts as
    // text. 1024 letters followed by 5000 binary bytes is text because only the first 1024 bytes
    // are judged.
    const struct {
        const char* what;
        std::string data;
        bool text;
    } cases[] = {
        {"empty", "", true},
        {"html", "<html>\r\n\t<body>x</body>\r\n</html>", true},
        {"75 of 100", mixed(75, 25), true},
        {"74 of 100", mixed(74, 26), false},
        {"high bytes do not count", std::string(100, '\xE9'), false},
        {"zero bytes do not count", std::string(100, '\0'), false},
        {"only the first 1024 bytes", mixed(1024, 5000), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DownloadLooksLikeText(reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size()), c.text)
            << c.what;
}

TEST(ReceivedBody, BytesSurviveBlockBoundariesInAnyPieces)
{
    // More than two blocks, appended and taken in sizes that never line up with them, kept in
    // memory, spilled to a file early, and spilled after a few blocks.
    std::string bytes(9 * 1024 * 1024 + 17, '\0');
    // Each byte is (i * 131) >> 3 cut to a char, so neighbouring values differ and a misplaced
    // block would show.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 131) >> 3);
    // size_t(-1) is a limit no body reaches, so that pass never spills; a limit of 1000 spills
    // almost at once.
    for (const size_t spill : {size_t(-1), size_t(1000), DownloadBody::kDefaultSpillSize}) {
        DownloadBody body(spill);
        // Piece sizes follow step * 7 % 100003 + 1, giving 1, 8, 57, 400, 2801, 19608, 37255 and
        // so on, and the last piece is cut to what is left.
        for (size_t at = 0, step = 1; at < bytes.size(); at += step, step = step * 7 % 100003 + 1)
            ASSERT_TRUE(body.Append(reinterpret_cast<const uint8_t*>(bytes.data()) + at, std::min(step, bytes.size() - at)));
        EXPECT_EQ(body.Spilled(), spill != size_t(-1)) << spill;
        ASSERT_EQ(body.Size(), int64_t(bytes.size()));
        EXPECT_EQ(body.Head(1024), bytes.substr(0, 1024)) << spill;
        std::string out;
        std::vector<uint8_t> piece(3 * 1024 * 1024 + 5);
        // Take consumes the body and returns 0 only when nothing is left; the 3 MiB + 5 buffer
        // never lines up with a block edge.
        while (const size_t n = body.Take(piece.data(), piece.size()))
            out.append(reinterpret_cast<const char*>(piece.data()), n);
        EXPECT_TRUE(out == bytes) << spill;
        // After draining, both the size and the head are empty.
        EXPECT_EQ(body.Size(), 0);
        EXPECT_EQ(body.Head(10), "");
    }
}

TEST(ReceivedBody, ABodyThatCannotBeKeptStopsTheTransferWithTheReason)
{
    // A spill limit of 16 in a folder that does not exist: the first 10 bytes stay in memory, the
    // next 10 pass the limit and the spill fails, so Append returns false and the error names the
    // folder.
    DownloadBody nowhere(16, "/nonexistent-folder");
    EXPECT_TRUE(nowhere.Append(reinterpret_cast<const uint8_t*>("0123456789"), 10));
    EXPECT_FALSE(nowhere.Append(reinterpret_cast<const uint8_t*>("0123456789"), 10));
    EXPECT_NE(nowhere.Error().find("/nonexistent-folder"), std::string::npos) << nowhere.Error();

    LocalHttpServer server;
    // Just over the default limit, so the job has to spill.
    server.Route("/big", LocalHttpServer::Response("200 OK", std::string(DownloadBody::kDefaultSpillSize + 100, 'b')));
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string saved = oldTmp ? oldTmp : "";
    // TMPDIR points nowhere only while the job is built and is restored before Start, so the test
    // relies on the job fixing its spill folder when it is constructed.
    setenv("TMPDIR", "/nonexistent-folder", 1);
    DownloadRequest request = Direct(server.Base() + "/big");
    std::atomic<bool> finished{false};
    {
        CFileDownloadJob job(request, [&] { finished = true; });
        if (oldTmp)
            setenv("TMPDIR", saved.c_str(), 1);
        else
            unsetenv("TMPDIR");
        job.Start();
        ASSERT_TRUE(test::PollUntil([&] { return bool(finished); }));
        EXPECT_FALSE(job.Result().ok);
        EXPECT_NE(job.Result().error.find("could not be kept"), std::string::npos) << job.Result().error;
        // Nothing received is kept once the body fails.
        EXPECT_EQ(job.Body().Size(), 0);
    }
}

TEST(Transfer, PlainBodyAndTheRequestAsSent)
{
    LocalHttpServer server;
    server.Route("/page.html", LocalHttpServer::Response("200 OK", "<p>hello</p>", "X-Test: yes\r\n"));
    DownloadRequest request = Direct(server.Base() + "/page.html");
    request.referrer = "http://referrer.example/";
    const Fetched f = Fetch(request);
    ASSERT_TRUE(f.result.ok) << f.result.error;
    EXPECT_EQ(f.result.status, 200);
    EXPECT_EQ(f.body, "<p>hello</p>");
    EXPECT_EQ(f.result.responseHeaders.rfind("HTTP/1.0 200 OK\r\n", 0), 0u);
    EXPECT_NE(f.result.responseHeaders.find("X-Test: yes\r\n"), std::string::npos);
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string sent = server.Requests()[0];
    EXPECT_EQ(sent.rfind("GET /page.html HTTP/1.0\r\n", 0), 0u) << sent;
    EXPECT_NE(sent.find(std::string("User-Agent: ") + kDefaultUserAgent + "\r\n"), std::string::npos) << sent;
    EXPECT_NE(sent.find("Referer: http://referrer.example/\r\n"), std::string::npos) << sent;
    EXPECT_NE(sent.find("Pragma: no-cache\r\n"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("Accept-Encoding"), std::string::npos) << "compression is never asked for";
    // requestHeaders holds exactly the bytes the server received.
    EXPECT_EQ(f.result.requestHeaders, sent);
}

TEST(Transfer, ErrorStatusKeepsThePage)
{
    LocalHttpServer server;
    // The server answers an unknown path with a 404 page; an error status still counts as a
    // finished transfer, and its body is delivered.
    const Fetched f = Fetch(Direct(server.Base() + "/missing"));
    ASSERT_TRUE(f.result.ok) << f.result.error;
    EXPECT_EQ(f.result.status, 404);
    EXPECT_EQ(f.body, "<h1>not here</h1>");
}

TEST(Transfer, AddressWithoutScheme)
{
    LocalHttpServer server;
    server.Route("/x", LocalHttpServer::Response("200 OK", "plain"));
    const Fetched f = Fetch(Direct("127.0.0.1:" + std::to_string(server.Port()) + "/x"));
    ASSERT_TRUE(f.result.ok) << f.result.error;
    // The result's url is the normalized address, scheme included.
    EXPECT_EQ(f.result.url, server.Base() + "/x");
    EXPECT_EQ(f.body, "plain");
}

TEST(Transfer, RedirectsFollowedOnlyWhenAsked)
{
    LocalHttpServer server;
    // The 302 carries its own five-byte body, which is dropped when the redirect is followed.
    server.Route("/old", "HTTP/1.0 302 Found\r\nLocation: /new\r\nContent-Length: 5\r\n\r\nmoved");
    server.Route("/new", LocalHttpServer::Response("200 OK", "arrived"));
    Fetched f = Fetch(Direct(server.Base() + "/old"));
    ASSERT_TRUE(f.result.ok) << f.result.error;
    EXPECT_EQ(f.result.status, 200);
    EXPECT_EQ(f.body, "arrived");
    EXPECT_EQ(f.result.responseHeaders.rfind("HTTP/1.0 200", 0), 0u) << "only the last answer's headers";
    // effectiveUrl is the address of the last request.
    EXPECT_EQ(f.result.effectiveUrl, server.Base() + "/new");

    DownloadRequest stay = Direct(server.Base() + "/old");
    stay.followRedirects = false;
    f = Fetch(stay);
    ASSERT_TRUE(f.result.ok) << f.result.error;
    EXPECT_EQ(f.result.status, 302);
    // When the redirect is not followed, its own answer, body included, is the result.
    EXPECT_EQ(f.body, "moved");
}

TEST(Transfer, EndlessRedirectsStop)
{
    LocalHttpServer server;
    server.Route("/loop", "HTTP/1.0 302 Found\r\nLocation: /loop\r\nContent-Length: 0\r\n\r\n");
    DownloadRequest request = Direct(server.Base() + "/loop");
    // The route redirects to itself without end, so only the limit of 5 stops it.
    request.maxRedirects = 5;
    const Fetched f = Fetch(request);
    EXPECT_FALSE(f.result.ok);
    EXPECT_NE(f.result.error.find("redirect"), std::string::npos) << f.result.error;
}

TEST(Transfer, GzipBodyWithFileNameIsInflated)
{
    std::string text;
    // About 20000 short lines, so the inflated text is roughly 200 KB.
    for (int i = 0; i < 20000; ++i)
        text += "line " + std::to_string(i) + "\n";
    LocalHttpServer server;
    server.Route("/z", LocalHttpServer::Response("200 OK", GzipMember(text, "payload.txt"), "Content-Encoding: gzip\r\n"));
    Fetched f = Fetch(Direct(server.Base() + "/z"));
    ASSERT_TRUE(f.result.ok) << f.result.error;
    // contentEncoding reports the header value, and an empty inflateError means inflating raised
    // no error.
    EXPECT_EQ(f.result.contentEncoding, "gzip");
    EXPECT_EQ(f.result.inflateError, "");
    EXPECT_EQ(f.body, text);

    DownloadRequest raw = Direct(server.Base() + "/z");
    // With inflation off, the compressed bytes arrive exactly as sent.
    raw.inflateGzip = false;
    f = Fetch(raw);
    EXPECT_EQ(f.body, GzipMember(text, "payload.txt"));
}

TEST(Transfer, BrokenGzipKeepsWhatInflated)
{
    // A stored block that inflates, then a block of the reserved type.
    const std::string good = "inflated before the fault";
    // A ten-byte gzip header with no flags.
    std::string gz = {char(0x1F), char(0x8B), 8, 0, 0, 0, 0, 0, 0, 3};
    // A non-final stored block: a header byte of 0, then the length 25 and its complement, each as
    // a little-endian pair.
    gz += {0, char(good.size()), 0, char(~good.size()), char(0xFF)};
    gz += good;
    // 0x07 sets the final bit with block type 3, which deflate reserves, so inflating stops here.
    gz += char(0x07);
    gz += std::string(32, 'x');
    LocalHttpServer server;
    server.Route("/bad", LocalHttpServer::Response("200 OK", gz, "Content-Encoding: gzip\r\n"));
    const Fetched f = Fetch(Direct(server.Base() + "/bad"));
    // The transfer still succeeds; the error is reported in inflateError, and the 25 bytes
    // inflated before it are kept.
    ASSERT_TRUE(f.result.ok) << f.result.error;
    EXPECT_NE(f.result.inflateError.find("ZLib Error"), std::string::npos) << f.result.inflateError;
    EXPECT_EQ(f.body, good);
}

TEST(Transfer, NamedProxySeesTheRequest)
{
    LocalHttpServer proxy;
    proxy.Route("http://far.example/doc.txt", LocalHttpServer::Response("200 OK", "via proxy"));
    DownloadRequest request;
    request.url = "far.example/doc.txt";
    request.access = ProxyAccess::Named;
    request.proxy = "127.0.0.1:" + std::to_string(proxy.Port());
    const Fetched f = Fetch(request);
    ASSERT_TRUE(f.result.ok) << f.result.error;
    EXPECT_EQ(f.body, "via proxy");
    ASSERT_EQ(proxy.Requests().size(), 1u);
    EXPECT_EQ(proxy.Requests()[0].rfind("GET http://far.example/doc.txt HTTP/1.0\r\n", 0), 0u) << proxy.Requests()[0];
}

TEST(Transfer, FailuresSayWhyAndDeliverNothing)
{
    LocalHttpServer server;
    server.Route("/big", LocalHttpServer::Response("200 OK", std::string(5000, 'b')));
    std::string pad;
    for (int i = 0; i < 200; ++i)
        pad += "X-Pad: " + std::string(1000, 'h') + "\r\n";
    server.Route("/headers", "HTTP/1.0 200 OK\r\n" + pad + "\r\nbody");
    // The server is destroyed as the lambda returns, leaving a loopback port where nothing
    // listens.
    const int closedPort = [] {
        LocalHttpServer gone;
        return gone.Port();
    }();

    DownloadRequest tooBig = Direct(server.Base() + "/big");
    // 4096 is below the 5000-byte body.
    tooBig.maxBodyBytes = 4096;
    DownloadRequest bigHeaders = Direct(server.Base() + "/headers");
    bigHeaders.maxHeaderBytes = 100000;
    DownloadRequest refused = Direct("http://127.0.0.1:" + std::to_string(closedPort) + "/");
    DownloadRequest noProxy = Direct(server.Base() + "/big");
    noProxy.access = ProxyAccess::Named;
    noProxy.proxy = "127.0.0.1:" + std::to_string(closedPort);
    // Accepts (through the backlog) and never answers.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &len);
    ::listen(silent, 4);
    // The kernel completes connections into the listen backlog without any accept, so the connect
    // succeeds and only the one-second stall timeout ends the wait.
    DownloadRequest stalled = Direct("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/");
    stalled.stallTimeoutSeconds = 1;
    // The same as the refused proxy, but with a blank proxy name.
    DownloadRequest emptyProxy = noProxy;
    emptyProxy.proxy = " ";
    // "onnect" matches connect with either capitalisation.
    const struct {
        const char* what;
        DownloadRequest request;
        const char* reason;
    } cases[] = {
        {"body beyond the limit", tooBig, "larger than a document"},
        {"headers of megabytes", bigHeaders, "headers are larger"},
        {"nothing listening", refused, "onnect"},
        {"refused proxy", noProxy, "onnect"},
        {"empty proxy", emptyProxy, "no proxy"},
        {"a server that stalls", stalled, "timed out"},
    };
    for (const auto& c : cases) {
        const Fetched f = Fetch(c.request);
        EXPECT_FALSE(f.result.ok) << c.what;
        EXPECT_NE(f.result.error.find(c.reason), std::string::npos) << c.what << ": " << f.result.error;
        // Only the over-limit case may have handed part of its body to the sink before stopping.
        EXPECT_TRUE(f.body.empty() || std::string(c.what) == "body beyond the limit") << c.what;
    }
    ::close(silent);
}

TEST(Transfer, JobDeliversOnItsThreadAndCancels)
{
    LocalHttpServer server;
    server.Route("/a", LocalHttpServer::Response("200 OK", "job body"));
    std::atomic<bool> finished{false};
    {
        // The job runs on its own thread and calls back when done; this thread polls the atomic
        // flag.
        CFileDownloadJob job(Direct(server.Base() + "/a"), [&] { finished = true; });
        job.Start();
        ASSERT_TRUE(test::PollUntil([&] { return bool(finished); }));
        // Head leaves the bytes in place, while TakeAll removes them.
        EXPECT_EQ(job.Body().Head(4), "job ");
        EXPECT_EQ(job.Body().TakeAll(), "job body");
        EXPECT_EQ(job.Body().Size(), 0);
        EXPECT_EQ(job.Result().status, 200);
    }
    // A server that accepts and never answers: the cancel ends the wait.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::listen(fd, 4);
    finished = false;
    CFileDownloadJob stalled(Direct("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/"),
                             [&] { finished = true; });
    stalled.Start();
    // Cancel once the job is really waiting on the connection: its connect has been accepted.
    pollfd ready{fd, POLLIN, 0};
    // poll returns 1 once the job's connection is pending in the backlog; 30 seconds bounds the
    // wait.
    ASSERT_EQ(::poll(&ready, 1, 30000), 1) << "the job never connected";
    const int accepted = ::accept(fd, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    stalled.Cancel();
    EXPECT_TRUE(test::PollUntil([&] { return bool(finished); }));
    ::close(accepted);
    ::close(fd);
    ASSERT_TRUE(finished);
    // A cancelled job reports cancelled and not ok.
    EXPECT_TRUE(stalled.Result().cancelled);
    EXPECT_FALSE(stalled.Result().ok);
}

TEST(Transfer, SelfSignedCertificateRefusedUnlessAllowed)
{
    LocalTlsServer server;
    // Without openssl the test is skipped locally and fails on CI.
    if (!server.Available())
        SKIP_OR_FAIL_ON_CI("openssl could not start a test server");
    Fetched f = Fetch(Direct(server.Url()));
    EXPECT_FALSE(f.result.ok);
    // Default verification refuses the self-signed certificate and delivers no body.
    EXPECT_NE(f.result.error.find("certificate"), std::string::npos) << f.result.error;
    EXPECT_TRUE(f.body.empty());

    DownloadRequest lax = Direct(server.Url());
    // With verification off, the same server answers 200.
    lax.verifyCertificates = false;
    f = Fetch(lax);
    ASSERT_TRUE(f.result.ok) << f.result.error;
    EXPECT_EQ(f.result.status, 200);
}

} // namespace
