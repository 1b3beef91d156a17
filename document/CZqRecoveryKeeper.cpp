#include "document/CZqRecoveryKeeper.h"

#include "document/CZqDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QTimer>

namespace orbvane {

namespace {

const QString kLockName = QStringLiteral("session.lock");

QString MetaPath(const QString& dataPath)
{
    return dataPath + QStringLiteral(".ini");
}

}  // namespace

CZqRecoveryKeeper::CZqRecoveryKeeper(const QString& recoveryFolder, qint64 sizeLimit, int quietMs, QObject* parent)
    : QObject(parent), sizeLimit_(sizeLimit), quietMs_(quietMs)
{
    sessionFolder_ = QDir(recoveryFolder).filePath(QString::number(QCoreApplication::applicationPid()));
    QDir().mkpath(sessionFolder_);
    lock_ = std::make_unique<QLockFile>(QDir(sessionFolder_).filePath(kLockName));
    // A stale lock of a dead process that had our number is taken over.
    lock_->setStaleLockTime(0);
    lock_->tryLock(0);
}

CZqRecoveryKeeper::~CZqRecoveryKeeper()
{
    // The copies stay unless Clear() ran: a destructor also runs on some abnormal ends, and
    // only the clean exit may throw the work away. The lock is released either way.
    for (Entry& entry : entries_)
        delete entry.timer;
}

void CZqRecoveryKeeper::Watch(CZqDocument* document)
{
    if (entries_.contains(document))
        return;
    Entry entry;
    entry.id = QStringLiteral("document-%1").arg(++nextId_);
    entry.timer = new QTimer(this);
    entry.timer->setSingleShot(true);
    entry.timer->setInterval(quietMs_);
    connect(entry.timer, &QTimer::timeout, this, [this, document] { Write(document); });
    entries_.insert(document, entry);

    connect(document, &CZqDocument::BytesChanged, this, [this, document] { Schedule(document); });
    connect(document, &CZqDocument::PathChanged, this, [this, document] { Schedule(document); });
    connect(document, &CZqDocument::ModifiedChanged, this, [this, document](bool modified) {
        if (modified) {
            Schedule(document);
            return;
        }
        // Saved (or back at the saved state): the file itself is the copy now.
        const Entry entry = entries_.value(document);
        entry.timer->stop();
        Remove(entry.id);
    });
    connect(document, &QObject::destroyed, this, [this, document] {
        // Closed: the user kept or dropped the changes knowingly.
        const Entry entry = entries_.take(document);
        delete entry.timer;
        Remove(entry.id);
    });
    if (document->IsModified())
        Schedule(document);
}

void CZqRecoveryKeeper::Schedule(CZqDocument* document)
{
    auto it = entries_.find(document);
    if (it != entries_.end())
        it->timer->start();  // restarts: written after the edits pause
}

int CZqRecoveryKeeper::QuietMsLeft(CZqDocument* document) const
{
    const auto it = entries_.constFind(document);
    return it != entries_.cend() && it->timer->isActive() ? it->timer->remainingTime() : -1;
}

void CZqRecoveryKeeper::FlushPending()
{
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->timer->isActive()) {
            it->timer->stop();
            Write(it.key());
        }
    }
}

void CZqRecoveryKeeper::Write(CZqDocument* document)
{
    const Entry entry = entries_.value(document);
    const qint64 length = document->Store().GetLength();
    if (!document->IsModified() || length > sizeLimit_) {
        // A copy of an older, smaller state would restore something the user never had last.
        Remove(entry.id);
        return;
    }
    QDir().mkpath(sessionFolder_);
    const QString dataPath = QDir(sessionFolder_).filePath(entry.id + QStringLiteral(".bin"));
    QSaveFile data(dataPath);
    if (!data.open(QIODevice::WriteOnly))
        return;
    // In slices, so a large document does not need a second full copy in memory.
    constexpr qint64 kSlice = 1 << 20;
    for (qint64 at = 0; at < length; at += kSlice) {
        const std::vector<uint8_t> bytes = document->Store().GetBytes(at, qMin(length, at + kSlice));
        if (data.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size())) {
            data.cancelWriting();
            return;
        }
    }
    if (!data.commit())
        return;
    QSettings meta(MetaPath(dataPath), QSettings::IniFormat);
    meta.setValue(QStringLiteral("Path"), document->GetPathName());
    meta.setValue(QStringLiteral("Title"), document->GetTitle());
    meta.setValue(QStringLiteral("Size"), length);
    meta.sync();
}

void CZqRecoveryKeeper::Remove(const QString& id)
{
    if (id.isEmpty())
        return;
    const QString dataPath = QDir(sessionFolder_).filePath(id + QStringLiteral(".bin"));
    QFile::remove(MetaPath(dataPath));
    QFile::remove(dataPath);
}

void CZqRecoveryKeeper::Clear()
{
    for (Entry& entry : entries_) {
        entry.timer->stop();
        Remove(entry.id);
    }
    lock_->unlock();
    QDir(sessionFolder_).removeRecursively();
}

QList<RecoveredDocument> CZqRecoveryKeeper::FindAbandoned(const QString& recoveryFolder)
{
    QList<RecoveredDocument> found;
    const QDir root(recoveryFolder);
    for (const QString& session : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir dir(root.filePath(session));
        QLockFile lock(dir.filePath(kLockName));
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;  // a running program's
        lock.unlock();
        for (const QString& name : dir.entryList({QStringLiteral("*.bin")}, QDir::Files, QDir::Name)) {
            const QString dataPath = dir.filePath(name);
            if (!QFile::exists(MetaPath(dataPath)))
                continue;  // cut short while written: the data may be incomplete
            QSettings meta(MetaPath(dataPath), QSettings::IniFormat);
            RecoveredDocument doc;
            doc.dataPath = dataPath;
            doc.originalPath = meta.value(QStringLiteral("Path")).toString();
            doc.title = meta.value(QStringLiteral("Title")).toString();
            doc.size = meta.value(QStringLiteral("Size"), -1).toLongLong();
            if (doc.size != QFileInfo(dataPath).size())
                continue;
            found << doc;
        }
    }
    return found;
}

void CZqRecoveryKeeper::DiscardAbandoned(const QString& recoveryFolder)
{
    const QDir root(recoveryFolder);
    for (const QString& session : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir dir(root.filePath(session));
        QLockFile lock(dir.filePath(kLockName));
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;
        lock.unlock();
        QDir(dir).removeRecursively();
    }
}

}  // namespace orbvane
