// orbvane-cli get URL: the body of an address, fetched as the program's "Get" fetches it.
#include "cli/CliCommand.h"
#include "cli/CliSupport.h"
#include "document/ReplacingFile.h"
#include "net/FileDownload.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace orbvane {

namespace {

// The command name, used for help, for error prefixes and for the registration below.
const char kName[] = "get";

// Parses the options into a DownloadRequest, runs one CFileDownload::Run, streams the body to
// standard output or to a replacing file, and sends the response headers to standard error; the
// return is CliOk when the transfer succeeded, CliNothing when it failed, and CliUsage or an input
// error for arguments and write failures.
int RunGet(const std::vector<std::string>& args)
{
    if (WantsHelp(args))
        return PrintCommandHelp(kName);
    DownloadRequest request;
    std::string outPath;
    std::vector<std::string> operands;
    bool direct = false, named = false;
    // An index loop, not a range loop, so that value() can take the argument that follows an
    // option.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Copies the next argument into its target and moves i past it; returns false when the
        // option is the last argument, so "get URL --referrer" is a usage error.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size())
                return false;
            into = args[++i];
            return true;
        };
        // Everything after "--" is an operand, so a URL or file name starting with '-' can be
        // given.
        if (a == "--") {
            operands.insert(operands.end(), args.begin() + long(i) + 1, args.end());
            break;
        } else if (a == "--proxy") {
            // An empty HOST:PORT is refused just like a missing one.
            if (!value(request.proxy) || request.proxy.empty())
                return UsageError(kName, "--proxy needs HOST:PORT");
            request.access = ProxyAccess::Named;
            named = true;
        } else if (a == "--direct") {
            request.access = ProxyAccess::Direct;
            direct = true;
        } else if (a == "--user-agent") {
            if (!value(request.userAgent))
                return UsageError(kName, "--user-agent needs a value");
        } else if (a == "--referrer") {
            if (!value(request.referrer))
                return UsageError(kName, "--referrer needs a value");
        } else if (a == "--no-redirect") {
            request.followRedirects = false;
        } else if (a == "--raw") {
            request.inflateGzip = false;
        } else if (a == "--insecure") {
            request.verifyCertificates = false;
        } else if (a == "-o" || a == "--output") {
            if (!value(outPath) || outPath.empty())
                return UsageError(kName, a + " needs a file name");
        } else if (a.size() > 1 && a[0] == '-') {
            return UsageError(kName, "unknown option '" + ShownName(a) + "'");
        } else {
            operands.push_back(a);
        }
    }
    if (direct && named)
        return UsageError(kName, "--proxy and --direct exclude each other");
    if (operands.empty())
        return UsageError(kName, "missing URL");
    // One URL and at most one output file, given either by -o or as a second operand but not both:
    // "get URL -o a b" is refused.
    if (operands.size() > 2 || (operands.size() == 2 && !outPath.empty()))
        return UsageError(kName, "too many arguments (one URL and at most one output file)");
    if (operands.size() == 2)
        outPath = operands[1];
    request.url = operands[0];
    std::string normalized, error;
    // The URL is checked before any output file is opened, so a bad address leaves the file
    // untouched.
    if (!NormalizeUrl(request.url, normalized, error))
        return UsageError(kName, error);

    // The body goes to a temporary file beside the target, which takes the target's place only
    // when the transfer and every write succeeded: a failed fetch leaves the old file as it was.
    ReplacingFile file;
    // The output file is opened before the transfer, so a path that cannot be written fails before
    // any network traffic.
    if (!outPath.empty() && !file.Open(outPath, ReplacingFile::Special::WriteInPlace, error))
        return InputError(kName, "cannot write '" + ShownName(outPath) + "': " + error);
    if (outPath.empty())
        std::setvbuf(stdout, nullptr, _IOFBF, size_t(1) << 20);  // the body comes in large pieces
    std::string writeError;
    // The callback gets each piece of the body in turn; on a failed write it records the reason in
    // writeError and returns false.
    const DownloadResult result = CFileDownload::Run(request, [&](const uint8_t* data, size_t length) {
        if (outPath.empty()) {
            if (std::fwrite(data, 1, length, stdout) != length) {
                writeError = std::strerror(errno);
                return false;
            }
            return true;
        }
        return file.Write(data, length, writeError);
    });
    // The response headers go to standard error whenever any were received, even when the transfer
    // then failed.
    if (!result.responseHeaders.empty())
        std::fwrite(result.responseHeaders.data(), 1, result.responseHeaders.size(), stderr);
    // Buffered standard output can fail only at the flush, so the flush is checked, but only when
    // no write had failed already.
    if (writeError.empty() && outPath.empty() && std::fflush(stdout) != 0)
        writeError = std::strerror(errno);
    // A write failure wins over the transfer's own outcome and gives exit status 2.
    if (!writeError.empty())
        return InputError(kName, "cannot write '" + (outPath.empty() ? std::string("standard output") : outPath) +
                                     "': " + writeError);
    if (!result.ok) {
        // Nothing replaced: the file keeps what it held.
        file.Discard();
        // The error names the address in result.url when it is non-empty, otherwise the address as
        // given.
        std::fprintf(stderr, "orbvane-cli get: %s: %s\n", result.url.empty() ? request.url.c_str() : result.url.c_str(),
                     result.error.c_str());
        return CliNothing;
    }
    // The file takes the target's place only here, after a successful transfer; a failed Commit is
    // still an output error.
    if (!outPath.empty() && !file.Commit(writeError))
        return InputError(kName, "cannot write '" + ShownName(outPath) + "': " + writeError);
    // An incomplete gzip inflation is reported, yet the exit status stays 0.
    if (!result.inflateError.empty())
        std::fprintf(stderr, "orbvane-cli get: the gzip body did not inflate completely: %s\n",
                     result.inflateError.c_str());
    return CliOk;
}

const CliRegistration registration(
    kName, "[--proxy HOST:PORT | --direct] [--user-agent UA] [--referrer R] [--no-redirect] URL [-o FILE | FILE]",
    "Fetches an address with one HTTP GET; the body to FILE or standard output, the headers to standard error.",
    "An address without a scheme is fetched as http://; a port of 0 or none is 80 (443 for https).\n"
    "A gzip-encoded body is inflated. Certificates and host names are verified.\n"
    "\n"
    "Options:\n"
    "  --proxy HOST:PORT   through this proxy (no bypass list)\n"
    "  --direct            no proxy, whatever the environment says\n"
    "                      (neither: the http_proxy / https_proxy / no_proxy variables apply)\n"
    "  --user-agent UA     the user agent sent (default: the program's own)\n"
    "  --referrer R        the referrer sent\n"
    "  --no-redirect       do not follow redirects; the redirect answer itself is written\n"
    "  --raw               write a gzip-encoded body as it came\n"
    "  --insecure          accept any certificate (a lab behind an intercepting proxy)\n"
    "  -o, --output FILE   write the body here (also: FILE after the URL)\n"
    "  -h, --help          this help\n"
    "\n"
    "Exit status: 0 the server answered (any HTTP status, 404 included); 1 the transfer failed\n"
    "(no connection, bad host, refused proxy or certificate, timeout; the reason on standard error);\n"
    "2 bad arguments or an output that cannot be written.\n"
    "\n"
    "Example:\n"
    "  orbvane-cli get --direct http://127.0.0.1:8000/page.html -o page.html\n",
    RunGet);

} // namespace

}  // namespace orbvane
