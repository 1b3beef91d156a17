#include "scripting/HeadlessScriptEnvironment.h"

#include "document/CZqDocument.h"
#include "document/HeadlessByteStore.h"
#include "scripting/ScriptDownloads.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace orbvane {

HeadlessScriptEnvironment::HeadlessScriptEnvironment() = default;
HeadlessScriptEnvironment::~HeadlessScriptEnvironment() = default;

HeadlessScriptEnvironment::Entry* HeadlessScriptEnvironment::EntryOf(ScriptDocId id)
{
    for (Entry& e : entries_)
        if (e.id == id)
            return &e;
    return nullptr;
}

ScriptDocId HeadlessScriptEnvironment::Add(std::unique_ptr<CZqDocument> document)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    const ScriptDocId id = nextId_++;
    entries_.push_back({id, std::move(document)});
    active_ = id;
    return id;
}

ScriptDocId HeadlessScriptEnvironment::AddFile(const QString& path, QString* error)
{
    // Shown in place as the program shows large files: a file of any size costs the pages a
    // script reads, and saving copies its unchanged runs inside the system, holes kept.
    auto document =
        std::make_unique<CZqDocument>(std::make_unique<HeadlessByteStore>(HeadlessByteStore::FileLoading::Map));
    if (!document->OnOpenDocument(path)) {
        if (error)
            *error = document->LastError();
        return kNoScriptDoc;
    }
    return Add(std::move(document));
}

ScriptDocId HeadlessScriptEnvironment::AddBytes(const std::vector<uint8_t>& bytes, const QString& title)
{
    auto document = std::make_unique<CZqDocument>(std::make_unique<HeadlessByteStore>(bytes));
    document->SetTitle(title);
    return Add(std::move(document));
}

void HeadlessScriptEnvironment::SetSelection(ScriptDocId id, Offset start, Offset length)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (Entry* e = EntryOf(id)) {
        e->selectionStart = start;
        e->selectionLength = length;
    }
}

CZqDocument* HeadlessScriptEnvironment::Find(ScriptDocId id)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    Entry* e = EntryOf(id);
    return e ? e->document.get() : nullptr;
}

void HeadlessScriptEnvironment::AppendOutput(const std::string& text, bool lineBreak)
{
    const std::string piece = lineBreak ? text + "\r\n" : text;
    {
        std::lock_guard<std::recursive_mutex> guard(mutex_);
        output_ += piece;
    }
    if (onOutput)
        onOutput(piece);
}

std::string HeadlessScriptEnvironment::OutputText()
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return output_;
}

std::vector<ScriptDocId> HeadlessScriptEnvironment::Documents()
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    std::vector<ScriptDocId> ids;
    for (const Entry& e : entries_)
        ids.push_back(e.id);
    return ids;
}

ScriptDocId HeadlessScriptEnvironment::ActiveDocument()
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return EntryOf(active_) ? active_ : kNoScriptDoc;
}

bool HeadlessScriptEnvironment::WithDocument(ScriptDocId id, const std::function<void(CZqDocument&)>& work)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    Entry* e = EntryOf(id);
    if (!e)
        return false;
    work(*e->document);
    return true;
}

ScriptDocId HeadlessScriptEnvironment::NewDocument()
{
    auto document = std::make_unique<CZqDocument>(std::make_unique<HeadlessByteStore>());
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    document->OnNewDocument(QStringLiteral("Untitled %1").arg(++untitled_));
    return Add(std::move(document));
}

ScriptDocId HeadlessScriptEnvironment::OpenFile(const QString& path, const QString& title)
{
    const ScriptDocId id = AddFile(path);
    if (id != kNoScriptDoc && !title.isEmpty())
        Find(id)->SetTitle(title);
    return id;
}

void HeadlessScriptEnvironment::ActivateDocument(int index)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (index >= 0 && size_t(index) < entries_.size())
        active_ = entries_[size_t(index)].id;
}

bool HeadlessScriptEnvironment::SaveDocumentAs(ScriptDocId id, const QString& path)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    Entry* e = EntryOf(id);
    return e && !path.isEmpty() && e->document->DoSave(path);
}

void HeadlessScriptEnvironment::CloseDocument(ScriptDocId id, bool ask)
{
    // Nobody can be asked here: a close never saves, and the document's bytes are gone.
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->id == id) {
            entries_.erase(it);
            break;
        }
    }
    if (active_ == id)
        active_ = entries_.empty() ? kNoScriptDoc : entries_.back().id;
}

void HeadlessScriptEnvironment::SetTitleAndHexMode(ScriptDocId id, const QString& title, bool hexMode)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (Entry* e = EntryOf(id); e && !title.isEmpty())
        e->document->SetTitle(title);
}

void HeadlessScriptEnvironment::Selection(ScriptDocId id, Offset& start, Offset& length)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    start = length = 0;
    if (Entry* e = EntryOf(id)) {
        start = e->selectionStart;
        length = e->selectionLength;
    }
}

void HeadlessScriptEnvironment::GoToBookmark(ScriptDocId id, int index)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    Entry* e = EntryOf(id);
    if (!e || index < 0 || index >= e->document->Bookmarks().Count())
        return;
    const CZqBookmark* bookmark = e->document->Bookmarks().At(index);
    e->document->Bookmarks().CurrentIndex = index;
    e->selectionStart = bookmark->Offset;
    e->selectionLength = bookmark->Length;
    bookmarkVisits.emplace_back(id, index);
}

void HeadlessScriptEnvironment::ContentReplaced(ScriptDocId id, const QString&)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (Entry* e = EntryOf(id))
        e->selectionStart = e->selectionLength = 0;
}

void HeadlessScriptEnvironment::StartDownload(const ScriptDownload& download)
{
    ScriptFetch fetch = FetchForScript(RequestForScript(download, verifyCertificates), nullptr);
    if (!fetch.result.ok) {
        AppendOutput("Error: the download of " + download.url + " failed: " + fetch.result.error, true);
        return;
    }
    auto document = std::make_unique<CZqDocument>(std::make_unique<HeadlessByteStore>());
    document->Store().LoadFrom(Offset(fetch.body.size()), [&fetch, taken = size_t(0)](uint8_t* out, Offset count) mutable {
        const size_t n = std::min(size_t(count), fetch.body.size() - taken);
        std::memcpy(out, fetch.body.data() + taken, n);
        taken += n;
        return Offset(n);
    });
    document->SetTitle(QString::fromStdString(TitleFromUrl(fetch.result.url)));
    document->SetUrl(QString::fromStdString(fetch.result.url));
    document->SetModifiedFlag(false);
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    Add(std::move(document));
}

std::string HeadlessScriptEnvironment::Prompt(const std::string& prompt)
{
    return onPrompt ? onPrompt(prompt) : std::string();
}

void HeadlessScriptEnvironment::CloseApplication()
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    closeRequested_ = true;
}

}  // namespace orbvane
