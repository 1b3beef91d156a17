/*
 * Keeps the list of running document loaders and turns each loader's Finished signal into one call
 * of the callback. Start lists a loader only once it has started; OnFinished unlists it, takes its
 * document on success and schedules its deletion. IsLoading, Cancel and CurrentProgress all read
 * that same list, so they see only loads that have not finished.
 */
#include "app/BackgroundLoads.h"

#include "document/CZqDocument.h"
#include "textview/DocumentLoader.h"

#include <algorithm>

namespace orbvane {

BackgroundLoads::BackgroundLoads(Finished onFinished, QObject* parent)
    : QObject(parent), onFinished_(std::move(onFinished))
{
}

BackgroundLoads::~BackgroundLoads()
{
    // Each loader's own destructor cancels and joins; none reports any more.
    for (DocumentLoader* loader : loads_) {
        // Cut first, so a Finished signal sent while the loader is deleted cannot reach OnFinished
        // of this object being destroyed.
        disconnect(loader, nullptr, this, nullptr);
        delete loader;
    }
}

bool BackgroundLoads::Start(std::unique_ptr<CZqDocument> document, const QString& path, QString* error)
{
    auto* loader = new DocumentLoader(std::move(document), path, this);
    // A loader that fails to start is deleted at once and never listed, so the callback never
    // hears of it.
    if (!loader->Start(error)) {
        delete loader;
        return false;
    }
    connect(loader, &DocumentLoader::Finished, this,
            [this, loader](bool ok, const QString& failure) { OnFinished(loader, ok, failure); });
    loads_.push_back(loader);
    return true;
}

bool BackgroundLoads::IsLoading(const QString& path) const
{
    return std::any_of(loads_.begin(), loads_.end(), [&path](const DocumentLoader* loader) { return loader->Path() == path; });
}

void BackgroundLoads::Cancel()
{
    for (DocumentLoader* loader : loads_)
        loader->Cancel();
}

BackgroundLoads::Progress BackgroundLoads::CurrentProgress() const
{
    Progress progress;
    for (const DocumentLoader* loader : loads_) {
        // Sums over all loads: two files of 10 and 30 bytes with 5 and 15 read give 20 of 40.
        progress.done += loader->BytesRead();
        progress.total += loader->BytesTotal();
    }
    if (!loads_.empty())
        progress.firstPath = loads_.front()->Path();
    return progress;
}

void BackgroundLoads::OnFinished(DocumentLoader* loader, bool ok, const QString& error)
{
    // Unlisted before the callback runs, so IsLoading and Count no longer see this file from
    // inside it.
    loads_.erase(std::remove(loads_.begin(), loads_.end(), loader), loads_.end());
    const QString path = loader->Path();
    std::unique_ptr<CZqDocument> document = ok ? loader->TakeDocument() : nullptr;
    // deleteLater, not delete: this runs inside the loader's own signal.
    loader->deleteLater();
    onFinished_(path, std::move(document), error);
}

}  // namespace orbvane
