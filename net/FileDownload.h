#pragma once
// One HTTP GET by address. Run() is synchronous; callers that must not block put it on a
// worker thread (CFileDownloadJob below, or their own). Every callback runs on the thread
// that calls Run().
#include "net/DownloadBody.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace orbvane {

enum class ProxyAccess {
    System = 0,  // the proxy variables of the environment (http_proxy, https_proxy, no_proxy)
    Direct = 1,
    Named = 3,   // DownloadRequest::proxy, "server:port"; no bypass list
};

extern const char kDefaultUserAgent[];

struct DownloadRequest {
    std::string url;
    std::string proxy;
    std::string referrer;
    std::string userAgent = kDefaultUserAgent;
    // Extra request header lines, each ending in CR LF (or LF).
    std::string extraHeaders;
    ProxyAccess access = ProxyAccess::System;
    bool followRedirects = true;
    // A gzip-encoded body is inflated unless the caller wants the bytes as sent.
    bool inflateGzip = true;
    // Certificates and host names are checked unless the user turned that off on purpose.
    bool verifyCertificates = true;
    long connectTimeoutSeconds = 30;
    // A server that sends nothing for this long is given up.
    long stallTimeoutSeconds = 60;
    int maxRedirects = 20;
    // A body (after inflating) beyond this many bytes stops the transfer.
    int64_t maxBodyBytes = 0x7FFFFFFF;
    size_t maxHeaderBytes = size_t(1) << 20;
};

struct DownloadResult {
    // False: no HTTP answer was completed (error says why). An HTTP error status is true.
    bool ok = false;
    bool cancelled = false;
    std::string error;
    long status = 400;
    std::string url;              // the address as requested, after NormalizeUrl
    std::string effectiveUrl;     // where the last redirect led
    std::string responseHeaders;  // raw, lines ending in CR LF, of the final response
    std::string requestHeaders;   // as sent, of the final request
    std::string contentEncoding;
    // The body was gzip and did not inflate to its end: the zlib text. The bytes inflated
    // before the fault were delivered.
    std::string inflateError;
    int64_t bodyBytes = 0;        // delivered to the sink
};

// "http://" in front of an address without a scheme; a port of 0 becomes the scheme's
// default. Returns false with a reason when the address cannot be used.
bool NormalizeUrl(const std::string& in, std::string& out, std::string& error);

// Offset of the deflate data after a gzip header, or 0 when none is recognised or the
// header runs past `length`. The header CRC and the trailer are not checked.
size_t SkipGzipHeader(const uint8_t* data, size_t length);

// The view a downloaded body opens in: text when at least 75 in 100 of its first 1024 bytes
// are printable characters, tab, CR or LF.
bool DownloadLooksLikeText(const uint8_t* data, size_t length);

// The document's title: the address without everything up to the first "://".
std::string TitleFromUrl(const std::string& url);

class CFileDownload {
public:
    // Receives the body in pieces; returning false stops the transfer with an error.
    using BodySink = std::function<bool(const uint8_t* data, size_t length)>;
    // Bytes received so far (as sent, before inflating) and the announced total (0: unknown).
    using Progress = std::function<void(int64_t received, int64_t total)>;

    static DownloadResult Run(const DownloadRequest& request, const BodySink& sink, const Progress& progress = {},
                              const std::atomic<bool>* cancel = nullptr);
};

// A transfer on its own thread. The result and the collected body are read after Done() is
// reported through the finished callback (called on the worker thread, last thing it does).
class CFileDownloadJob {
public:
    CFileDownloadJob(DownloadRequest request, std::function<void()> finished);
    ~CFileDownloadJob();  // cancels and waits
    CFileDownloadJob(const CFileDownloadJob&) = delete;
    CFileDownloadJob& operator=(const CFileDownloadJob&) = delete;

    void Start();
    void Cancel() { cancel_ = true; }
    int64_t Received() const { return received_; }
    int64_t Total() const { return total_; }
    const DownloadRequest& Request() const { return request_; }
    // Valid once finished.
    DownloadResult& Result() { return result_; }
    DownloadBody& Body() { return body_; }

private:
    DownloadRequest request_;
    std::function<void()> finished_;
    DownloadResult result_;
    DownloadBody body_;
    std::atomic<bool> cancel_{false};
    std::atomic<int64_t> received_{0};
    std::atomic<int64_t> total_{0};
    std::thread thread_;
};

}  // namespace orbvane
