#include "scripting/ScriptDownloads.h"

#include "document/CZqDocument.h"

#include <mutex>

namespace orbvane {

void ApplyScriptOverrides(const ScriptDownload& download, DownloadRequest& request)
{
    if (!download.url.empty())
        request.url = download.url;
    if (!download.proxy.empty()) {
        request.proxy = download.proxy;
        request.access = ProxyAccess::Named;
    }
    if (!download.userAgent.empty())
        request.userAgent = download.userAgent;
    request.referrer = download.referrer;
    request.followRedirects = download.followRedirects;
}

DownloadRequest RequestForScript(const ScriptDownload& download, bool verifyCertificates)
{
    DownloadRequest request;
    ApplyScriptOverrides(download, request);
    request.verifyCertificates = verifyCertificates;
    return request;
}

ScriptFetch FetchForScript(const DownloadRequest& request, const std::atomic<bool>* stop)
{
    ScriptFetch fetch;
    fetch.result = CFileDownload::Run(
        request,
        [&fetch](const uint8_t* data, size_t length) {
            fetch.body.append(reinterpret_cast<const char*>(data), length);
            return true;
        },
        {}, stop);
    return fetch;
}

ScriptDocId OpenUrlForScript(IScriptEnvironment& env, const std::string& url, const std::atomic<bool>* stop,
                             std::string& error)
{
    ScriptDownload download;
    download.url = url;
    download.followRedirects = true;
    ScriptFetch fetch = FetchForScript(RequestForScript(download, env.VerifyDownloadCertificates()), stop);
    if (!fetch.result.ok) {
        error = "the download of " + url + " failed: " + fetch.result.error;
        return kNoScriptDoc;
    }
    if (fetch.result.status != 200) {
        error = url + " answered with status " + std::to_string(fetch.result.status);
        return kNoScriptDoc;
    }
    const ScriptDocId id = env.NewDocument();
    if (id == kNoScriptDoc) {
        error = "no document could be made for " + url;
        return kNoScriptDoc;
    }
    const QString address = QString::fromStdString(fetch.result.url);
    env.WithDocument(id, [&](CZqDocument& doc) {
        IByteStore& store = doc.Store();
        std::lock_guard<DocumentLock> guard(store.Lock());
        store.ReplaceRange(0, store.GetLength(), reinterpret_cast<const uint8_t*>(fetch.body.data()),
                           Offset(fetch.body.size()));
        doc.SetUrl(address);
    });
    env.ContentReplaced(id, address);
    return id;
}

}  // namespace orbvane
