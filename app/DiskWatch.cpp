#include "app/DiskWatch.h"

#include "document/CZqDocument.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QSet>
#include <QTimer>

namespace orbvane {

DiskWatch::DiskWatch(Documents documents, Tell tell, QObject* parent)
    : QObject(parent), documents_(std::move(documents)), tell_(std::move(tell))
{
    watch_ = new QFileSystemWatcher(this);
    soon_ = new QTimer(this);
    soon_->setSingleShot(true);
    soon_->setInterval(150);
    connect(soon_, &QTimer::timeout, this, &DiskWatch::CheckNow);
    connect(watch_, &QFileSystemWatcher::fileChanged, this, &DiskWatch::CheckSoon);
}

void DiskWatch::Follow()
{
    // Watched again from scratch: a file renamed over the old one is a new file, and the
    // system's watch stays on the one that went.
    const QStringList old = watch_->files();
    if (!old.isEmpty())
        watch_->removePaths(old);
    QSet<QString> paths;
    for (CZqDocument* document : documents_()) {
        const QString& path = document->GetPathName();
        if (!path.isEmpty() && QFileInfo(path).isFile())
            paths.insert(path);
    }
    if (!paths.isEmpty())
        watch_->addPaths(QStringList(paths.begin(), paths.end()));
}

void DiskWatch::CheckSoon()
{
    soon_->start();
}

void DiskWatch::CheckNow()
{
    // A question about one file waits for the user; events meanwhile lead to one more look.
    if (checking_) {
        again_ = true;
        return;
    }
    checking_ = true;
    do {
        again_ = false;
        std::vector<QPointer<CZqDocument>> documents;
        for (CZqDocument* document : documents_())
            documents.emplace_back(document);
        for (const QPointer<CZqDocument>& document : documents) {
            if (!document)
                continue;  // closed while an earlier question was open
            const DiskChange change = document->TakeDiskChange();
            if (change != DiskChange::None)
                tell_(*document, change);
        }
        Follow();
    } while (again_);
    checking_ = false;
}

}  // namespace orbvane
