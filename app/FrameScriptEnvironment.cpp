#include "app/FrameScriptEnvironment.h"

#include "app/CMainFrame.h"
#include "app/CZqChildFrame.h"
#include "app/CZqScriptRunner.h"
#include "app/CZqTabClientWnd.h"
#include "document/CZqDocument.h"
#include "docview/CZqView.h"
#include "scripting/ScriptDownloads.h"
#include "settings/Settings.h"
#include "textview/CZqTextControl.h"

#include <QInputDialog>
#include <QMetaObject>
#include <QThread>

#include <algorithm>

namespace orbvane {

FrameScriptEnvironment::FrameScriptEnvironment(CMainFrame& frame) : frame_(&frame), context_(std::make_unique<QObject>()) {}
FrameScriptEnvironment::~FrameScriptEnvironment() = default;

template <typename R, typename F>
R FrameScriptEnvironment::OnUi(R neutral, F&& work)
{
    if (detached_ || !frame_)
        return neutral;
    if (QThread::currentThread() == frame_->thread())
        return frame_ ? work() : neutral;
    R result = neutral;
    QMetaObject::invokeMethod(
        frame_.data(),
        [&] {
            if (frame_ && !detached_)
                result = work();
        },
        Qt::BlockingQueuedConnection);
    return result;
}

template <typename F>
void FrameScriptEnvironment::OnUi(F&& work)
{
    OnUi(false, [&] {
        work();
        return true;
    });
}

ScriptDocId FrameScriptEnvironment::IdOf(CZqDocument* document)
{
    if (!document)
        return kNoScriptDoc;
    auto it = ids_.constFind(document);
    if (it != ids_.constEnd())
        return it.value();
    const ScriptDocId id = nextId_++;
    ids_.insert(document, id);
    documents_.insert(id, document);
    // A closed document's id must never name the next document made at the same address.
    QObject::connect(document, &QObject::destroyed, context_.get(), [this, document, id] {
        ids_.remove(document);
        documents_.remove(id);
        ++changes_;
    });
    QObject::connect(document, &CZqDocument::BytesChanged, context_.get(), [this] { ++changes_; });
    return id;
}

CZqDocument* FrameScriptEnvironment::DocumentOf(ScriptDocId id) const { return documents_.value(id, nullptr); }

CZqView* FrameScriptEnvironment::FirstViewOf(CZqDocument* document) const
{
    if (!document || !frame_)
        return nullptr;
    for (CZqView* view : frame_->Views())
        if (view->Document() == document)
            return view;
    return nullptr;
}

void FrameScriptEnvironment::AppendOutput(const std::string& text, bool lineBreak)
{
    const QByteArray bytes = QByteArray::fromStdString(text);
    OnUi([&] { frame_->AppendOutput(bytes, lineBreak ? CMainFrame::OutputLineBreak : CMainFrame::OutputAsIs); });
}

std::string FrameScriptEnvironment::OutputText()
{
    return OnUi(std::string(), [&] { return frame_->GetOutputText().toStdString(); });
}

std::vector<ScriptDocId> FrameScriptEnvironment::Documents()
{
    return OnUi(std::vector<ScriptDocId>(), [&] {
        std::vector<ScriptDocId> ids;
        for (CZqChildFrame* child : frame_->TabClient()->Frames())
            if (child->View())
                ids.push_back(IdOf(child->View()->Document()));
        return ids;
    });
}

ScriptDocId FrameScriptEnvironment::ActiveDocument()
{
    return OnUi(kNoScriptDoc, [&] {
        CZqView* view = frame_->ActiveView();
        return view ? IdOf(view->Document()) : kNoScriptDoc;
    });
}

bool FrameScriptEnvironment::WithDocument(ScriptDocId id, const std::function<void(CZqDocument&)>& work)
{
    return OnUi(false, [&] {
        CZqDocument* document = DocumentOf(id);
        if (!document)
            return false;
        work(*document);
        return true;
    });
}

ScriptDocId FrameScriptEnvironment::NewDocument()
{
    return OnUi(kNoScriptDoc, [&] { return IdOf(frame_->NewDocument()); });
}

ScriptDocId FrameScriptEnvironment::OpenFile(const QString& path, const QString& title)
{
    return OnUi(kNoScriptDoc, [&] { return IdOf(frame_->OpenInTab(path, title)); });
}

void FrameScriptEnvironment::ActivateDocument(int index)
{
    OnUi([&] { frame_->ActivateDocument(index); });
}

bool FrameScriptEnvironment::SaveDocumentAs(ScriptDocId id, const QString& path)
{
    return OnUi(false, [&] {
        CZqDocument* document = DocumentOf(id);
        return document && frame_->SaveDocumentAs(document, path);
    });
}

void FrameScriptEnvironment::CloseDocument(ScriptDocId id, bool ask)
{
    OnUi([&] {
        if (CZqDocument* document = DocumentOf(id))
            frame_->CloseDocument(document, ask);
    });
}

void FrameScriptEnvironment::SetTitleAndHexMode(ScriptDocId id, const QString& title, bool hexMode)
{
    OnUi([&] {
        CZqDocument* document = DocumentOf(id);
        if (!document)
            return;
        if (!title.isEmpty())
            document->SetTitle(title);
        CZqView* view = FirstViewOf(document);
        if (hexMode && view && view->GetViewMode() == ViewMode::Text)
            view->SetViewMode(ViewMode::Hex);
    });
}

void FrameScriptEnvironment::Selection(ScriptDocId id, Offset& start, Offset& length)
{
    const auto range = OnUi(std::pair<int64_t, int64_t>(0, 0), [&] {
        CZqView* view = FirstViewOf(DocumentOf(id));
        return view ? view->GetSelectionRange() : std::pair<int64_t, int64_t>(0, 0);
    });
    start = range.first;
    length = range.second - range.first;
}

void FrameScriptEnvironment::GoToBookmark(ScriptDocId id, int index)
{
    OnUi([&] {
        CZqDocument* document = DocumentOf(id);
        CZqView* view = FirstViewOf(document);
        if (!view || index < 0 || index >= document->Bookmarks().Count())
            return;
        const CZqBookmark* bookmark = document->Bookmarks().At(index);
        document->Bookmarks().CurrentIndex = index;
        view->SelectRange(bookmark->Offset, int64_t(bookmark->Offset) + bookmark->Length);
        document->NotifyBookmarksChanged();
    });
}

void FrameScriptEnvironment::ContentReplaced(ScriptDocId id, const QString&)
{
    // The text view chooses its colouring from the content, as it does for a file it opens
    // or a download, so the name is not needed here.
    OnUi([&] {
        if (CZqView* view = FirstViewOf(DocumentOf(id))) {
            view->ResetAfterLoad();
            view->TextControl()->ChooseLexer();
        }
    });
}

namespace {
// Big enough that a loop over the bytes pays one trip per window, small enough to copy.
constexpr Offset kReadWindow = 64 * 1024;
}  // namespace

bool FrameScriptEnvironment::FillReadWindow(ScriptDocId id, Offset at)
{
    // Taken before the copy: a change made meanwhile leaves the window already stale.
    const uint64_t changes = changes_.load();
    ReadWindow fresh;
    const bool found = OnUi(false, [&] {
        CZqDocument* doc = DocumentOf(id);
        if (!doc)
            return false;
        IByteStore& store = doc->Store();
        std::lock_guard<DocumentLock> guard(store.Lock());
        fresh.length = store.GetLength();
        fresh.start = std::clamp<Offset>(at - kReadWindow / 4, 0, std::max<Offset>(fresh.length - kReadWindow, 0));
        fresh.bytes = store.GetBytes(fresh.start, std::min(fresh.length, fresh.start + kReadWindow));
        return true;
    });
    fresh.id = found ? id : kNoScriptDoc;
    fresh.changes = changes;
    window_ = std::move(fresh);
    return found;
}

int FrameScriptEnvironment::ByteAt(ScriptDocId id, Offset at)
{
    std::lock_guard<std::mutex> guard(windowMutex_);
    const auto covers = [&] { return at >= window_.start && at < window_.start + Offset(window_.bytes.size()); };
    if (window_.id != id || window_.changes != changes_.load() || !covers()) {
        // Freshly read, so it answers even if the document changed again meanwhile.
        if (!FillReadWindow(id, at) || !covers())
            return -1;
    }
    return window_.bytes[size_t(at - window_.start)];
}

Offset FrameScriptEnvironment::Length(ScriptDocId id)
{
    std::lock_guard<std::mutex> guard(windowMutex_);
    if (window_.id == id && window_.changes == changes_.load())
        return window_.length;
    if (!FillReadWindow(id, window_.id == id ? window_.start : 0))
        return -1;
    return window_.length;
}

void FrameScriptEnvironment::StartDownload(const ScriptDownload& download)
{
    OnUi([&] {
        frame_->StartDownload([&download](DownloadRequest& request) { ApplyScriptOverrides(download, request); });
    });
}

bool FrameScriptEnvironment::VerifyDownloadCertificates()
{
    return OnUi(true, [] { return GetSettings().WebIgnoreCertificateErrors == 0; });
}

std::string FrameScriptEnvironment::Prompt(const std::string& prompt)
{
    return OnUi(std::string(), [&] {
        bool ok = false;
        QString text = QInputDialog::getText(frame_.data(), QStringLiteral("Dialog"), QString::fromStdString(prompt),
                                             QLineEdit::Normal, QString(), &ok);
        return ok ? text.left(259).toStdString() : std::string();
    });
}

void FrameScriptEnvironment::CloseApplication()
{
    if (detached_ || !frame_)
        return;
    QPointer<CMainFrame> frame = frame_;
    QMetaObject::invokeMethod(
        frame.data(),
        [frame] {
            if (frame && frame->Scripts())
                frame->Scripts()->CloseFrameWhenDone();
            else if (frame)
                frame->close();
        },
        Qt::QueuedConnection);
}

}  // namespace orbvane
