#pragma once
// The script environment of the program: every request of a script arrives on the script
// worker and is carried to the UI thread, which answers it while the worker waits. Document
// bytes are touched on the UI thread too, since the text view's store and the views that
// follow it live there.
//
// Shutdown order: Detach() first (requests answer their neutral result from then on), then
// stop the host's job and keep the UI thread serving events until the host is idle; only then
// destroy the host. A worker waiting for an answer from a UI thread that waits for the worker
// would never return.
#include "scripting/ScriptEnvironment.h"

#include <QHash>
#include <QPointer>

#include <atomic>
#include <mutex>
#include <vector>
#include <memory>

namespace orbvane {

class CMainFrame;
class CZqView;

class FrameScriptEnvironment : public IScriptEnvironment {
public:
    explicit FrameScriptEnvironment(CMainFrame& frame);
    ~FrameScriptEnvironment() override;

    void Detach() { detached_ = true; }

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
    // Answered from a window of bytes fetched in one trip to the UI thread, valid while no
    // document has changed or closed since.
    int ByteAt(ScriptDocId id, Offset at) override;
    Offset Length(ScriptDocId id) override;
    void StartDownload(const ScriptDownload& download) override;
    bool VerifyDownloadCertificates() override;
    std::string Prompt(const std::string& prompt) override;
    void CloseApplication() override;

    // UI thread only: the id of a document (made on first sight) and back.
    ScriptDocId IdOf(CZqDocument* document);
    CZqDocument* DocumentOf(ScriptDocId id) const;

private:
    // Runs work on the UI thread and waits for it; the neutral value once detached.
    template <typename R, typename F>
    R OnUi(R neutral, F&& work);
    template <typename F>
    void OnUi(F&& work);
    CZqView* FirstViewOf(CZqDocument* document) const;
    // Fetches the window around at; false when the id names no open document.
    bool FillReadWindow(ScriptDocId id, Offset at);

    QPointer<CMainFrame> frame_;
    // Receives the documents' destroyed signals: gone with this object, not with the frame.
    std::unique_ptr<QObject> context_;
    std::atomic<bool> detached_{false};
    QHash<CZqDocument*, ScriptDocId> ids_;
    QHash<ScriptDocId, CZqDocument*> documents_;
    ScriptDocId nextId_ = 1;

    // Counts changes to any document the scripts know, and their closing (UI thread).
    std::atomic<uint64_t> changes_{0};
    // The script worker's copy of bytes (only the worker touches it).
    struct ReadWindow {
        ScriptDocId id = kNoScriptDoc;
        uint64_t changes = 0;
        Offset length = -1;
        Offset start = 0;
        std::vector<uint8_t> bytes;
    };
    ReadWindow window_;
    std::mutex windowMutex_;
};

}  // namespace orbvane
