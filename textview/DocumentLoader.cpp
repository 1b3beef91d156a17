#include "textview/DocumentLoader.h"

#include "document/CZqDocument.h"
#include "document/PathBytes.h"
#include "document/RegularFile.h"
#include "textview/ScintillaByteStore.h"

#include <QMetaObject>

#include <vector>

namespace orbvane {

DocumentLoader::DocumentLoader(std::unique_ptr<CZqDocument> document, const QString& path, QObject* parent)
    : QObject(parent), document_(std::move(document)), path_(AbsolutePath(path))
{
    store_ = dynamic_cast<ScintillaByteStore*>(&document_->Store());
}

DocumentLoader::~DocumentLoader()
{
    cancelled_ = true;
    if (thread_.joinable())
        thread_.join();
    if (store_ && !finished_)
        store_->EndBackgroundLoad(false);
}

bool DocumentLoader::Start(QString* error)
{
    if (!store_ || store_->GetLength() > 0) {
        *error = QStringLiteral("This document cannot be loaded in the background.");
        return false;
    }
    file_ = std::make_unique<RegularFile>();
    if (!file_->Open(path_, store_->MaxLength(), error))
        return false;
    total_ = file_->Size();
    thread_ = std::thread([this] { Read(); });
    return true;
}

void DocumentLoader::Read()
{
    QString error;
    bool ok = store_->BeginBackgroundLoad(total_);
    if (!ok)
        error = QStringLiteral("Not enough memory for the file.");
    // Chunks small enough that a cancel is seen at once and the buffer stays in the cache.
    constexpr Offset kChunk = Offset(1) << 22;
    std::vector<uint8_t> chunk(size_t(std::min(std::max<Offset>(total_, 1), kChunk)));
    Offset done = 0;
    while (ok && done < total_ && !cancelled_) {
        const Offset n = file_->Read(chunk.data(), std::min(kChunk, total_ - done), &error);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;  // the file shrank while it was read: what was there is the document
        if (!store_->AddLoaded(chunk.data(), n)) {
            error = QStringLiteral("Not enough memory for the file.");
            ok = false;
            break;
        }
        done += n;
        done_.store(done, std::memory_order_relaxed);
    }
    file_.reset();  // closed on this thread, before the result is told
    QMetaObject::invokeMethod(this, [this, ok, error] { Complete(ok && !cancelled_, cancelled_ ? QString() : error); },
                              Qt::QueuedConnection);
}

void DocumentLoader::Complete(bool ok, const QString& error)
{
    if (thread_.joinable())
        thread_.join();
    finished_ = true;
    if (ok && store_->EndBackgroundLoad(true) >= 0) {
        document_->FinishOpen(path_);
        emit Finished(true, QString());
        return;
    }
    if (ok) {
        emit Finished(false, QStringLiteral("Not enough memory for the file."));
        return;
    }
    store_->EndBackgroundLoad(false);
    document_.reset();
    emit Finished(false, error);
}

std::unique_ptr<CZqDocument> DocumentLoader::TakeDocument()
{
    return finished_ ? std::move(document_) : nullptr;
}

}  // namespace orbvane
