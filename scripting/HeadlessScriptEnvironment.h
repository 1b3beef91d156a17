#pragma once
// Scripts without a display (orbvane-cli, tests): documents on the headless byte store held
// in memory, output to a callback, the prompt answered by a callback (standard input for
// the command line). Every call comes from the script worker; the owner reads the documents
// once the script has ended, or under Mutex().
#include "scripting/ScriptEnvironment.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace orbvane {

class HeadlessScriptEnvironment : public IScriptEnvironment {
public:
    HeadlessScriptEnvironment();
    ~HeadlessScriptEnvironment() override;

    // Output as it arrives (CR LF line breaks); the whole of it is also kept for OutputText.
    std::function<void(const std::string&)> onOutput;
    // Answers showSimpleDialog; without it every prompt is answered with an empty text.
    std::function<std::string(const std::string&)> onPrompt;

    // Opens a file as a document; its id, or none with the reason in error.
    ScriptDocId AddFile(const QString& path, QString* error = nullptr);
    // A document holding bytes, titled like a file of that name, not saved anywhere.
    ScriptDocId AddBytes(const std::vector<uint8_t>& bytes, const QString& title);
    // Sets the selection scripts see for a document.
    void SetSelection(ScriptDocId id, Offset start, Offset length);

    // Open documents; null for an id that is not open (any more).
    CZqDocument* Find(ScriptDocId id);
    bool CloseApplicationRequested() const { return closeRequested_; }
    // Documents whose bookmark was made current by gotoBookmark, in order: (id, index).
    std::vector<std::pair<ScriptDocId, int>> bookmarkVisits;
    // Certificate checks of script transfers (the user's setting in the program).
    bool verifyCertificates = true;

    void AppendOutput(const std::string& text, bool lineBreak) override;
    std::string OutputText() override;
    std::vector<ScriptDocId> Documents() override;
    ScriptDocId ActiveDocument() override;
    bool WithDocument(ScriptDocId id, const std::function<void(CZqDocument&)>& work) override;
    ScriptDocId NewDocument() override;
    ScriptDocId OpenFile(const QString& path, const QString& title) override;
    void ActivateDocument(int index) override;
    bool SaveDocumentAs(ScriptDocId id, const QString& path) override;
    void CloseDocument(ScriptDocId id, bool ask) override;
    void SetTitleAndHexMode(ScriptDocId id, const QString& title, bool hexMode) override;
    void Selection(ScriptDocId id, Offset& start, Offset& length) override;
    void GoToBookmark(ScriptDocId id, int index) override;
    void ContentReplaced(ScriptDocId id, const QString& pathOrName) override;
    // Without a frame the transfer is waited for; any HTTP answer opens as a new document.
    void StartDownload(const ScriptDownload& download) override;
    std::string Prompt(const std::string& prompt) override;
    void CloseApplication() override;
    bool VerifyDownloadCertificates() override { return verifyCertificates; }

private:
    struct Entry {
        ScriptDocId id;
        std::unique_ptr<CZqDocument> document;
        Offset selectionStart = 0, selectionLength = 0;
    };
    Entry* EntryOf(ScriptDocId id);
    ScriptDocId Add(std::unique_ptr<CZqDocument> document);

    std::recursive_mutex mutex_;
    std::vector<Entry> entries_;
    ScriptDocId active_ = kNoScriptDoc;
    ScriptDocId nextId_ = 1;
    int untitled_ = 0;
    std::string output_;
    bool closeRequested_ = false;
};

}  // namespace orbvane
