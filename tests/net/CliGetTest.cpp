// orbvane-cli get against a server in this process: the body where asked, the headers on
// standard error, and the exit statuses.
#include "tests/support/GzipFixture.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

using namespace orbvane;

namespace {

// The exit status of a run and the bytes it wrote to standard output, standard error and body.bin.
struct CliRun {
    int status;
    QByteArray out, err, file;
};

// Runs the command line through the shell from a fresh temporary folder, so a relative output name
// such as body.bin lands there. The arguments are spliced in unquoted and split on blanks.
CliRun RunGet(const std::string& arguments)
{
    TempDir dir;
    const std::string command = std::string(ORBVANE_CLI) + " get " + arguments + " > '" + dir.file("out").toStdString() +
                                "' 2> '" + dir.file("err").toStdString() + "'";
    const std::string withFile = command;
    const int raw = std::system(("cd '" + dir.path().toStdString() + "' && " + withFile).c_str());
    // A file the run never wrote reads back as empty.
    auto read = [&](const char* name) {
        QFile f(dir.file(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    // A run that ends by a signal gives status -1.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read("out"), read("err"), read("body.bin")};
}

TEST(CliGet, BodyHeadersAndStatuses)
{
    LocalHttpServer server;
    const std::string host = "127.0.0.1:" + std::to_string(server.Port());
    // The body holds a zero byte, seven bytes in all, so the output must match byte for byte.
    server.Route("/p", LocalHttpServer::Response("200 OK", std::string("bin\0ary", 7)));
    server.Route("/z", LocalHttpServer::Response("200 OK", GzipMember("inflated text", "t.txt"), "Content-Encoding: gzip\r\n"));
    server.Route("/r", "HTTP/1.0 301 Moved\r\nLocation: /p\r\nContent-Length: 0\r\n\r\n");
    // Keyed by the absolute URL, as a proxy receives it.
    server.Route("http://far.example/q", LocalHttpServer::Response("200 OK", "proxied"));
    // Status 0 covers any answer, even a 404; 1 is a failed connection to port 1 on the loopback
    // address; 2 is a usage error. A second positional argument works like -o, and the response
    // headers go to standard error.
    const struct {
        std::string arguments;
        int status;
        QByteArray out, file;
        const char* errHas;
    } cases[] = {
        {"--direct http://" + host + "/p", 0, QByteArray("bin\0ary", 7), {}, "HTTP/1.0 200 OK\r\n"},
        {"--direct " + host + "/p -o body.bin", 0, {}, QByteArray("bin\0ary", 7), "200 OK"},
        {"--direct " + host + "/p body.bin", 0, {}, QByteArray("bin\0ary", 7), "200 OK"},
        {"--direct " + host + "/missing", 0, "<h1>not here</h1>", {}, "404 Not Found"},
        {"--direct " + host + "/z", 0, "inflated text", {}, "Content-Encoding: gzip"},
        {"--direct " + host + "/r", 0, QByteArray("bin\0ary", 7), {}, "200 OK"},
        {"--direct --no-redirect " + host + "/r", 0, "", {}, "301 Moved"},
        {"--proxy " + host + " far.example/q", 0, "proxied", {}, "200 OK"},
        {"--direct 127.0.0.1:1/", 1, "", {}, "orbvane-cli get: http://127.0.0.1:1/:"},
        {"", 2, "", {}, "missing URL"},
        {"--direct --proxy " + host + " x", 2, "", {}, "exclude each other"},
        {"--bogus x", 2, "", {}, "unknown option"},
        {"ftp://x/y", 2, "", {}, "only http:// and https://"},
        {"--direct " + host + "/p -o /nonexistent-dir/f", 2, "", {}, "cannot write"},
    };
    for (const auto& c : cases) {
        const CliRun run = RunGet(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.err.toStdString();
        EXPECT_EQ(run.out, c.out) << c.arguments;
        EXPECT_EQ(run.file, c.file) << c.arguments;
        // Only a fragment of standard error is matched.
        EXPECT_TRUE(run.err.contains(c.errHas)) << c.arguments << "\n" << run.err.toStdString();
    }
}

TEST(CliGet, AFailedFetchLeavesTheOutputFileAsItWas)
{
    TempDir dir;
    const QString keep = dir.write(QStringLiteral("keep.bin"), "the user's data");
    // The connection to port 1 fails, and the file that already holds data must be left alone.
    const std::string command = std::string(ORBVANE_CLI) + " get --direct http://127.0.0.1:1/x -o '" +
                                keep.toStdString() + "' 2>/dev/null";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << raw;
    QFile f(keep);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("the user's data"));
    // Hidden files are listed too, so a leftover temporary file whose name starts with a dot would
    // be counted.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file is left";
}

TEST(CliGet, HelpDescribesTheOptions)
{
    const CliRun run = RunGet("--help");
    EXPECT_EQ(run.status, 0);
    // The help goes to standard output with status 0.
    for (const char* option : {"--proxy", "--direct", "--user-agent", "--referrer", "--no-redirect", "Exit status"})
        EXPECT_TRUE(run.out.contains(option)) << option;
}

} // namespace
