#include "app/DiskWatch.h"

#include "document/CZqDocument.h"

#include "document/PathBytes.h"

#include <QPointer>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/inotify.h>
#include <unistd.h>

namespace orbvane {

DiskWatch::DiskWatch(Documents documents, Tell tell, QObject* parent)
    : QObject(parent), documents_(std::move(documents)), tell_(std::move(tell))
{
    soon_ = new QTimer(this);
    soon_->setSingleShot(true);
    soon_->setInterval(150);
    connect(soon_, &QTimer::timeout, this, &DiskWatch::CheckNow);
    // Without a watch the look on activation still finds every change, only later.
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ >= 0) {
        readable_ = new QSocketNotifier(inotify_, QSocketNotifier::Read, this);
        connect(readable_, &QSocketNotifier::activated, this, &DiskWatch::ReadEvents);
    }
}

DiskWatch::~DiskWatch()
{
    delete readable_;
    if (inotify_ >= 0)
        ::close(inotify_);
}

void DiskWatch::ReadEvents()
{
    alignas(inotify_event) char buffer[4096];
    bool changed = false;
    for (;;) {
        const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // A watch we removed ourselves says so; that is no change to the file.
            if (!(event->mask & IN_IGNORED))
                changed = true;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    if (changed)
        CheckSoon();
}

void DiskWatch::Follow()
{
    // Watched again from scratch: a file renamed over the old one is a new file, and the
    // system's watch stays on the one that went.
    if (inotify_ < 0)
        return;
    for (const int watch : watches_)
        ::inotify_rm_watch(inotify_, watch);
    watches_.clear();
    QSet<QString> paths;
    for (CZqDocument* document : documents_()) {
        const QString& path = document->GetPathName();
        if (PathIsFile(path))
            paths.insert(path);
    }
    constexpr uint32_t kChanges = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF;
    for (const QString& path : std::as_const(paths)) {
        const int watch = ::inotify_add_watch(inotify_, PathToBytes(path).constData(), kChanges);
        if (watch >= 0)
            watches_.push_back(watch);
    }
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
