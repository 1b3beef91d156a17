#pragma once
// What a script may touch outside its own interpreter: the output pane, the open documents
// and the few window requests of the script interface. The frame implements it for the
// program (every call arrives on the script's worker thread and is carried to the UI thread
// synchronously); HeadlessScriptEnvironment implements it for orbvane-cli and the tests.
#include "document/ByteStore.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orbvane {

class CZqDocument;

// Names an open document for the length of a script run. Ids are never reused, so the id of
// a closed document resolves to nothing instead of to whatever opened next.
using ScriptDocId = uint64_t;
constexpr ScriptDocId kNoScriptDoc = 0;

// A script's `download`: each field that is not empty replaces what the ribbon would use.
struct ScriptDownload {
    std::string url;
    std::string proxy;  // also switches the access to the named proxy
    std::string userAgent;
    std::string referrer;
    bool followRedirects = false;
};

class IScriptEnvironment {
public:
    virtual ~IScriptEnvironment() = default;

    // ---- Output pane ----
    // Text as the script wrote it (8-bit); lineBreak appends "\r\n".
    virtual void AppendOutput(const std::string& text, bool lineBreak) = 0;
    virtual std::string OutputText() = 0;

    // ---- Documents ----
    // Open documents in the order scripts number them.
    virtual std::vector<ScriptDocId> Documents() = 0;
    // The active document if it is shown as bytes (hex or text view), else none.
    virtual ScriptDocId ActiveDocument() = 0;
    // Runs work with the document while it is guaranteed to stay open, with nothing else
    // changing its bytes meanwhile; false (work not run) when the id names no open document.
    virtual bool WithDocument(ScriptDocId id, const std::function<void(CZqDocument&)>& work) = 0;
    // Reads for the loops scripts write (one byte per call): the byte at `at` (-1 when the id
    // names no open document or `at` lies outside it) and the length (-1 without a document).
    // The defaults ask the document each time; an environment whose documents live on
    // another thread may answer from a copy it knows to be unchanged.
    virtual int ByteAt(ScriptDocId id, Offset at);
    virtual Offset Length(ScriptDocId id);
    // An empty document, which becomes the active one; none when it cannot be made.
    virtual ScriptDocId NewDocument() = 0;
    // Opens a file as a document (title: empty keeps the default); none on failure.
    virtual ScriptDocId OpenFile(const QString& path, const QString& title) = 0;
    // Activates the document at index of Documents(); out of range does nothing.
    virtual void ActivateDocument(int index) = 0;
    virtual bool SaveDocumentAs(ScriptDocId id, const QString& path) = 0;
    // ask false: closes without asking to save.
    virtual void CloseDocument(ScriptDocId id, bool ask) = 0;
    // A non-empty title replaces the document's; hexMode switches a text view to hex.
    virtual void SetTitleAndHexMode(ScriptDocId id, const QString& title, bool hexMode) = 0;
    // The selection of the document's active view; 0, 0 without one.
    virtual void Selection(ScriptDocId id, Offset& start, Offset& length) = 0;
    virtual void GoToBookmark(ScriptDocId id, int index) = 0;
    // After a script replaced the whole content: caret and selection to offset 0, colouring
    // chosen again from pathOrName (the document's own path when empty).
    virtual void ContentReplaced(ScriptDocId id, const QString& pathOrName) = 0;

    // ---- Downloads ----
    // Starts a transfer like the ribbon's "Get" with the script's overrides; the result opens
    // as a new document when it arrives. Returns at once where a frame does the opening.
    virtual void StartDownload(const ScriptDownload& download) = 0;
    // False only when the user turned certificate checks off on purpose.
    virtual bool VerifyDownloadCertificates() { return true; }

    // ---- Application ----
    // The prompt dialog; the entered text, empty when cancelled.
    virtual std::string Prompt(const std::string& prompt) = 0;
    // Asks the application to close the normal way, after the script.
    virtual void CloseApplication() = 0;
};

}  // namespace orbvane
