#include "net/FileDownload.h"

#include <curl/curl.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>

namespace orbvane {

const char kDefaultUserAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)";

namespace {

void GlobalInitOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string Trimmed(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(uint8_t(s[b])))
        ++b;
    while (e > b && std::isspace(uint8_t(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(uint8_t(c)));
    return s;
}

struct UrlHandle {
    CURLU* u = curl_url();
    ~UrlHandle() { curl_url_cleanup(u); }
    std::string Get(CURLUPart part)
    {
        char* text = nullptr;
        if (curl_url_get(u, part, &text, 0) != CURLUE_OK || !text)
            return {};
        std::string s = text;
        curl_free(text);
        return s;
    }
};

std::string ZlibText(int code, const char* msg)
{
    std::string text;
    switch (code) {
    case Z_NEED_DICT: text = "ZLib Error: need dict"; break;
    case Z_STREAM_ERROR: text = "ZLib Error: stream error"; break;
    case Z_DATA_ERROR: text = "ZLib Error: data error"; break;
    case Z_MEM_ERROR: text = "ZLib Error: mem error"; break;
    case Z_BUF_ERROR: text = "ZLib Error: buf error"; break;
    default: text = "ZLib Error: unknown error"; break;
    }
    if (msg && *msg)
        text += std::string(" (") + msg + ")";
    return text;
}

// Inflates a gzip body as it arrives. The header is skipped by the same rule as a whole
// collected body would be: the bytes are held back only until the header is complete.
class GzipBody {
public:
    GzipBody() { ready_ = inflateInit2(&stream_, -15) == Z_OK; }
    ~GzipBody() { inflateEnd(&stream_); }
    GzipBody(const GzipBody&) = delete;
    GzipBody& operator=(const GzipBody&) = delete;

    // False: the sink refused the bytes.
    bool Feed(const uint8_t* data, size_t length, const CFileDownload::BodySink& sink)
    {
        if (!error_.empty() || ended_)
            return true;  // what follows a fault or the end of the stream is dropped
        if (!started_) {
            pending_.append(reinterpret_cast<const char*>(data), length);
            const auto* p = reinterpret_cast<const uint8_t*>(pending_.data());
            if (pending_.size() >= 2 && !(p[0] == 0x1F && p[1] == 0x8B))
                return Begin(0, sink);
            if (pending_.size() >= 4 && (p[2] != 8 || p[3] >= 32))
                return Begin(0, sink);  // not a header this rule knows: the bytes are fed as they are
            if (pending_.size() >= 4) {
                if (const size_t offset = SkipGzipHeader(p, pending_.size()))
                    return Begin(offset, sink);
            }
            return true;
        }
        return Inflate(data, length, sink);
    }

    bool Finish(const CFileDownload::BodySink& sink)
    {
        if (!started_ && !pending_.empty())
            return Begin(SkipGzipHeader(reinterpret_cast<const uint8_t*>(pending_.data()), pending_.size()), sink);
        return true;
    }

    const std::string& Error() const { return error_; }

private:
    bool Begin(size_t offset, const CFileDownload::BodySink& sink)
    {
        started_ = true;
        std::string held;
        held.swap(pending_);
        return Inflate(reinterpret_cast<const uint8_t*>(held.data()) + offset, held.size() - offset, sink);
    }

    bool Inflate(const uint8_t* data, size_t length, const CFileDownload::BodySink& sink)
    {
        if (!ready_) {
            error_ = ZlibText(Z_MEM_ERROR, nullptr);
            return true;
        }
        stream_.next_in = const_cast<Bytef*>(data);
        stream_.avail_in = uInt(length);
        while (stream_.avail_in > 0 && !ended_) {
            stream_.next_out = out_;
            stream_.avail_out = sizeof out_;
            const int ret = inflate(&stream_, Z_NO_FLUSH);
            const size_t produced = sizeof out_ - stream_.avail_out;
            if (produced && !sink(out_, produced))
                return false;
            if (ret == Z_STREAM_END) {
                ended_ = true;
            } else if (ret != Z_OK && !(ret == Z_BUF_ERROR && produced)) {
                error_ = ZlibText(ret, stream_.msg);
                return true;
            }
        }
        return true;
    }

    z_stream stream_{};
    bool ready_ = false;
    bool started_ = false;
    bool ended_ = false;
    std::string pending_;
    std::string error_;
    uint8_t out_[65536];
};

struct Transfer {
    const DownloadRequest* request;
    const CFileDownload::BodySink* sink;
    const CFileDownload::Progress* progress;
    const std::atomic<bool>* cancel;
    DownloadResult* result;
    std::unique_ptr<GzipBody> gzip;
    bool bodyStarted = false;
    std::string abortReason;  // our own reason to stop, preferred over libcurl's text

    bool Deliver(const uint8_t* data, size_t length)
    {
        if (result->bodyBytes + int64_t(length) > request->maxBodyBytes) {
            abortReason = "the body is larger than a document can hold (" +
                          std::to_string(request->maxBodyBytes) + " bytes at most); nothing was kept";
            return false;
        }
        result->bodyBytes += int64_t(length);
        return (*sink)(data, length);
    }
};

size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t length = size * count;
    std::string line(data, length);
    // Each response of a redirect chain (and a proxy's answer to CONNECT) starts anew.
    if (line.compare(0, 5, "HTTP/") == 0) {
        t->result->responseHeaders.clear();
        t->result->contentEncoding.clear();
    }
    if (t->result->responseHeaders.size() + length > t->request->maxHeaderBytes) {
        t->abortReason = "the response headers are larger than " + std::to_string(t->request->maxHeaderBytes) + " bytes";
        return 0;
    }
    t->result->responseHeaders += line;
    const size_t colon = line.find(':');
    if (colon != std::string::npos && Lower(Trimmed(line.substr(0, colon))) == "content-encoding")
        t->result->contentEncoding = Trimmed(line.substr(colon + 1));
    return length;
}

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t length = size * count;
    if (!t->bodyStarted) {
        t->bodyStarted = true;
        if (t->request->inflateGzip && t->result->contentEncoding == "gzip")
            t->gzip = std::make_unique<GzipBody>();
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    bool accepted;
    if (t->gzip)
        accepted = t->gzip->Feed(bytes, length, [t](const uint8_t* d, size_t n) { return t->Deliver(d, n); });
    else
        accepted = t->Deliver(bytes, length);
    if (!accepted && t->abortReason.empty())
        t->abortReason = "the body could not be stored";
    return accepted ? length : 0;
}

int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    auto* t = static_cast<Transfer*>(user);
    if (t->cancel && t->cancel->load()) {
        t->result->cancelled = true;
        t->abortReason = "the transfer was cancelled";
        return 1;
    }
    if (*t->progress)
        (*t->progress)(int64_t(now), int64_t(total));
    return 0;
}

int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    if (type == CURLINFO_HEADER_OUT) {
        auto* t = static_cast<Transfer*>(user);
        t->result->requestHeaders.assign(data, size);
    }
    return 0;
}

struct EasyHandle {
    CURL* h = curl_easy_init();
    curl_slist* headers = nullptr;
    ~EasyHandle()
    {
        curl_slist_free_all(headers);
        curl_easy_cleanup(h);
    }
};

} // namespace

bool NormalizeUrl(const std::string& in, std::string& out, std::string& error)
{
    GlobalInitOnce();
    std::string s = Trimmed(in);
    if (s.empty()) {
        error = "no address given";
        return false;
    }
    if (s.find("://") == std::string::npos)
        s = "http://" + s;
    UrlHandle url;
    if (!url.u) {
        error = "out of memory";
        return false;
    }
    if (const CURLUcode rc = curl_url_set(url.u, CURLUPART_URL, s.c_str(), CURLU_NON_SUPPORT_SCHEME)) {
        error = std::string("malformed address '") + s + "': " + curl_url_strerror(rc);
        return false;
    }
    const std::string scheme = Lower(url.Get(CURLUPART_SCHEME));
    if (scheme != "http" && scheme != "https") {
        error = "only http:// and https:// addresses can be fetched, not " + scheme + "://";
        return false;
    }
    if (url.Get(CURLUPART_PORT) == "0")
        curl_url_set(url.u, CURLUPART_PORT, nullptr, 0);
    out = url.Get(CURLUPART_URL);
    return !out.empty();
}

size_t SkipGzipHeader(const uint8_t* data, size_t length)
{
    if (length < 10 || data[0] != 0x1F || data[1] != 0x8B || data[2] != 8 || data[3] >= 32)
        return 0;
    const uint8_t flags = data[3];
    size_t offset = 10;
    if (flags & 4) {
        if (length < 12)
            return 0;
        offset = 12 + size_t(data[10] | (data[11] << 8));
        if (offset > length)
            return 0;
    }
    for (const uint8_t flag : {uint8_t(8), uint8_t(16)}) {
        if (flags & flag) {
            while (offset < length && data[offset] != 0)
                ++offset;
            if (offset >= length)
                return 0;
            ++offset;
        }
    }
    if (flags & 2) {
        offset += 2;
        if (offset > length)
            return 0;
    }
    return offset;
}

bool DownloadLooksLikeText(const uint8_t* data, size_t length)
{
    const size_t n = std::min<size_t>(length, 1024);
    if (n == 0)
        return true;
    size_t text = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = data[i];
        if ((c >= 0x20 && c < 0x7F) || c == '\t' || c == '\r' || c == '\n')
            ++text;
    }
    return text * 100 >= n * 75;
}

std::string TitleFromUrl(const std::string& url)
{
    const size_t at = url.find("://");
    return at == std::string::npos || at == 0 ? url : url.substr(at + 3);
}

DownloadResult CFileDownload::Run(const DownloadRequest& request, const BodySink& sink, const Progress& progress,
                                  const std::atomic<bool>* cancel)
{
    GlobalInitOnce();
    DownloadResult result;
    if (!NormalizeUrl(request.url, result.url, result.error))
        return result;
    EasyHandle easy;
    if (!easy.h) {
        result.error = "the HTTP client could not be started";
        return result;
    }
    Transfer t{&request, &sink, &progress, cancel, &result, nullptr, false, {}};
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* h = easy.h;
    curl_easy_setopt(h, CURLOPT_URL, result.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(h, CURLOPT_USERAGENT, request.userAgent.c_str());
    if (!request.referrer.empty())
        curl_easy_setopt(h, CURLOPT_REFERER, request.referrer.c_str());
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, long(request.maxRedirects));
    switch (request.access) {
    case ProxyAccess::System:
        break;  // libcurl reads the proxy variables of the environment itself
    case ProxyAccess::Direct:
        curl_easy_setopt(h, CURLOPT_PROXY, "");
        break;
    case ProxyAccess::Named:
        if (Trimmed(request.proxy).empty()) {
            result.error = "no proxy given (server:port)";
            return result;
        }
        curl_easy_setopt(h, CURLOPT_PROXY, Trimmed(request.proxy).c_str());
        curl_easy_setopt(h, CURLOPT_NOPROXY, "");
        break;
    }
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, request.verifyCertificates ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, request.verifyCertificates ? 2L : 0L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, request.connectTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, request.stallTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Fewer, larger reads for large bodies; small answers are unaffected.
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 256L * 1024);
    // Always from the server, never from a cache on the way; no accept types offered.
    easy.headers = curl_slist_append(easy.headers, "Pragma: no-cache");
    easy.headers = curl_slist_append(easy.headers, "Cache-Control: no-cache");
    easy.headers = curl_slist_append(easy.headers, "Accept:");
    size_t start = 0;
    while (start < request.extraHeaders.size()) {
        size_t end = request.extraHeaders.find('\n', start);
        if (end == std::string::npos)
            end = request.extraHeaders.size();
        const std::string line = Trimmed(request.extraHeaders.substr(start, end - start));
        if (!line.empty())
            easy.headers = curl_slist_append(easy.headers, line.c_str());
        start = end + 1;
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, easy.headers);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, OnDebug);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, &t);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);  // only so that the request headers reach OnDebug
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode rc = curl_easy_perform(h);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    char* effective = nullptr;
    if (curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        result.effectiveUrl = effective;
    if (rc == CURLE_OK && t.gzip)
        t.gzip->Finish([&t](const uint8_t* d, size_t n) { return t.Deliver(d, n); });
    if (t.gzip)
        result.inflateError = t.gzip->Error();
    if (rc != CURLE_OK || !t.abortReason.empty()) {
        if (!t.abortReason.empty())
            result.error = t.abortReason;
        else if (rc == CURLE_PEER_FAILED_VERIFICATION || rc == CURLE_SSL_CACERT_BADFILE)
            result.error = std::string("the server's certificate was not accepted: ") +
                           (*errorText ? errorText : curl_easy_strerror(rc)) +
                           " (the check can be turned off in the settings for a lab behind an intercepting proxy)";
        else if (rc == CURLE_OPERATION_TIMEDOUT)
            result.error = std::string("timed out: ") + (*errorText ? errorText : curl_easy_strerror(rc));
        else
            result.error = *errorText ? errorText : curl_easy_strerror(rc);
        return result;
    }
    if (status > 0)
        result.status = status;
    result.ok = true;
    return result;
}

CFileDownloadJob::CFileDownloadJob(DownloadRequest request, std::function<void()> finished)
    : request_(std::move(request)), finished_(std::move(finished))
{
}

CFileDownloadJob::~CFileDownloadJob()
{
    cancel_ = true;
    if (thread_.joinable())
        thread_.join();
}

void CFileDownloadJob::Start()
{
    thread_ = std::thread([this] {
        try {
            result_ = CFileDownload::Run(
                request_,
                [this](const uint8_t* data, size_t length) { return body_.Append(data, length); },
                [this](int64_t received, int64_t total) {
                    received_ = received;
                    total_ = total;
                },
                &cancel_);
            if (!body_.Error().empty()) {
                result_.ok = false;
                result_.error = "the body could not be kept: " + body_.Error();
                body_.Clear();
            }
        } catch (const std::bad_alloc&) {
            result_ = DownloadResult();
            result_.error = "out of memory while receiving the body";
            body_.Clear();
        }
        if (finished_)
            finished_();
    });
}

}  // namespace orbvane
