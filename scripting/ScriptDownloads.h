#pragma once
// Transfers a script asks for, run on the script's own thread: `Doc(url)` waits for its
// body, and an environment without a frame (orbvane-cli) serves `download` the same way.
#include "net/FileDownload.h"
#include "scripting/ScriptEnvironment.h"

#include <atomic>
#include <string>

namespace orbvane {

// A script's overrides on a request: each field given replaces the request's (a proxy given
// switches to it); referrer and redirects are always the script's.
void ApplyScriptOverrides(const ScriptDownload& download, DownloadRequest& request);

// The defaults with a script's overrides.
DownloadRequest RequestForScript(const ScriptDownload& download, bool verifyCertificates);

struct ScriptFetch {
    DownloadResult result;
    std::string body;
};

// Waits for the whole body; stop (the script's stop request) cancels the transfer.
ScriptFetch FetchForScript(const DownloadRequest& request, const std::atomic<bool>* stop);

// `Doc(url)`: a default transfer; an answer of 200 becomes a new document holding the body
// (written as one step, the address stored, colouring chosen again). Anything else opens
// nothing and says why in error.
ScriptDocId OpenUrlForScript(IScriptEnvironment& env, const std::string& url, const std::atomic<bool>* stop,
                             std::string& error);

}  // namespace orbvane
