#include "document/CZqRecoveryKeeper.h"

#include "document/ByteSnapshot.h"
#include "document/CZqDocument.h"
#include "document/PathBytes.h"
#include "document/RecoveryJournal.h"
#include "document/Sha256.h"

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
const QString kUnrestored = QStringLiteral("unrestored");
// Ends every copy, followed by the SHA-256 of the bytes before it.
constexpr char kCopyTrailerMagic[8] = {'O', 'R', 'B', 'V', 'S', 'H', 'A', '2'};
constexpr qint64 kCopyTrailerBytes = qint64(sizeof kCopyTrailerMagic) + 32;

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
    entry.journal = std::make_shared<RecoveryJournalWriter>(QDir(sessionFolder_).filePath(entry.id));
    // Called on the digest's thread: the journal is written again on ours, with the digest.
    entry.journal->onOriginalDigest = [this, document] {
        QMetaObject::invokeMethod(
            this,
            [this, document] {
                if (entries_.contains(document) && document->IsModified() && !entries_[document].timer->isActive())
                    Write(document);
            },
            Qt::QueuedConnection);
    };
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
        Remove(entry);
    });
    connect(document, &QObject::destroyed, this, [this, document] {
        // Closed: the user kept or dropped the changes knowingly.
        const Entry entry = entries_.take(document);
        delete entry.timer;
        Remove(entry);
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
    if (!document->IsModified()) {
        Remove(entry);
        return;
    }
    const SnapshotPtr snapshot = document->Store().TakeSnapshot();
    const qint64 length = snapshot->Length();
    QDir().mkpath(sessionFolder_);
    const QString base = QDir(sessionFolder_).filePath(entry.id);
    if (RecoveryJournalWriter::RefersToAFile(*snapshot)) {
        // The description first: a journal found without one would be skipped.
        WriteDescription(MetaPath(RecoveryJournalWriter::IndexPath(base)), document, length);
        QString why;
        if (entry.journal->Write(snapshot, document->GetPathName(), &why)) {
            RemoveCopy(entry.id);
            return;
        }
        qWarning("Recovery: %s is copied instead of journalled: %s", qPrintable(document->GetTitle()), qPrintable(why));
    }
    // An older journal or copy would restore something the user never had last.
    entry.journal->Remove();
    QFile::remove(MetaPath(RecoveryJournalWriter::IndexPath(base)));
    if (length > sizeLimit_ || !WriteCopy(document, entry, *snapshot))
        RemoveCopy(entry.id);
}

void CZqRecoveryKeeper::WriteDescription(const QString& path, CZqDocument* document, qint64 size)
{
    QSettings meta(path, QSettings::IniFormat);
    meta.setValue(QStringLiteral("Format"), 2);  // copies end with their digest
    meta.setValue(QStringLiteral("Path"), document->GetPathName());
    // The name's bytes too: the text above cannot hold bytes that are not UTF-8, and restoring
    // must reopen the very file.
    meta.setValue(QStringLiteral("PathBytes"), PathToBytes(document->GetPathName()));
    meta.setValue(QStringLiteral("Title"), document->GetTitle());
    meta.setValue(QStringLiteral("Size"), size);
    meta.sync();
}

bool CZqRecoveryKeeper::WriteCopy(CZqDocument* document, const Entry& entry, const ByteSnapshot& snapshot)
{
    const QString dataPath = QDir(sessionFolder_).filePath(entry.id + QStringLiteral(".bin"));
    WriteDescription(MetaPath(dataPath), document, snapshot.Length());
    QSaveFile data(dataPath);
    if (!data.open(QIODevice::WriteOnly))
        return false;
    // In windows, so a large document does not need a second full copy in memory; the
    // digest goes after the bytes, so copy and digest are replaced together.
    Sha256 digest;
    const bool written = ForEachWindow(snapshot, 0, snapshot.Length(), qint64(1) << 20, [&](const uint8_t* bytes, Offset n) {
        digest.Update(bytes, size_t(n));
        return data.write(reinterpret_cast<const char*>(bytes), n) == n;
    });
    const Sha256Digest sum = digest.Digest();
    if (!written || !digest.Ok() || data.write(kCopyTrailerMagic, sizeof kCopyTrailerMagic) != qint64(sizeof kCopyTrailerMagic) ||
        data.write(reinterpret_cast<const char*>(sum.data()), qint64(sum.size())) != qint64(sum.size())) {
        data.cancelWriting();
        return false;
    }
    return data.commit();
}

void CZqRecoveryKeeper::Remove(const Entry& entry)
{
    if (entry.id.isEmpty())
        return;
    RemoveCopy(entry.id);
    if (entry.journal)
        entry.journal->Remove();
    QFile::remove(MetaPath(RecoveryJournalWriter::IndexPath(QDir(sessionFolder_).filePath(entry.id))));
}

void CZqRecoveryKeeper::RemoveCopy(const QString& id)
{
    const QString dataPath = QDir(sessionFolder_).filePath(id + QStringLiteral(".bin"));
    QFile::remove(MetaPath(dataPath));
    QFile::remove(dataPath);
}

void CZqRecoveryKeeper::Clear()
{
    for (Entry& entry : entries_) {
        entry.timer->stop();
        Remove(entry);
    }
    lock_->unlock();
    QDir(sessionFolder_).removeRecursively();
}

namespace {

// A session folder of a program that ended without its clean exit.
bool IsAbandonedSession(const QDir& root, const QString& session)
{
    if (session == kUnrestored)
        return false;
    QLockFile lock(QDir(root.filePath(session)).filePath(kLockName));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        return false;  // a running program's
    lock.unlock();
    return true;
}

// Checks a copy against the digest after its bytes; one written before copies had digests
// is only checked for its size.
void CheckCopy(RecoveredDocument& doc, const QSettings& meta)
{
    QFile data(doc.dataPath);
    if (!data.open(QIODevice::ReadOnly)) {
        doc.problem = QStringLiteral("its copy cannot be read (%1)").arg(data.errorString());
        return;
    }
    const qint64 fileSize = data.size();
    if (meta.value(QStringLiteral("Format")).toInt() < 2) {
        doc.size = meta.value(QStringLiteral("Size"), -1).toLongLong();
        if (doc.size != fileSize)
            doc.problem = QStringLiteral("its copy is cut short");
        return;
    }
    doc.size = fileSize - kCopyTrailerBytes;
    if (doc.size < 0) {
        doc.size = 0;
        doc.problem = QStringLiteral("its copy is damaged (cut short)");
        return;
    }
    Sha256 digest;
    for (qint64 done = 0; done < doc.size;) {
        const QByteArray window = data.read(qMin<qint64>(qint64(1) << 20, doc.size - done));
        if (window.isEmpty()) {
            doc.problem = QStringLiteral("its copy cannot be read (%1)").arg(data.errorString());
            return;
        }
        digest.Update(window.constData(), size_t(window.size()));
        done += window.size();
    }
    const QByteArray trailer = data.read(kCopyTrailerBytes);
    const Sha256Digest sum = digest.Digest();
    if (trailer.size() != kCopyTrailerBytes || !trailer.startsWith(QByteArray(kCopyTrailerMagic, sizeof kCopyTrailerMagic)) ||
        trailer.mid(sizeof kCopyTrailerMagic) != QByteArray(reinterpret_cast<const char*>(sum.data()), qsizetype(sum.size())))
        doc.problem = QStringLiteral("its copy is damaged (its digest does not match)");
}

}  // namespace

QList<RecoveredDocument> CZqRecoveryKeeper::FindAbandoned(const QString& recoveryFolder)
{
    QList<RecoveredDocument> found;
    const QDir root(recoveryFolder);
    for (const QString& session : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!IsAbandonedSession(root, session))
            continue;
        const QDir dir(root.filePath(session));
        const QStringList names =
            dir.entryList({QStringLiteral("*.bin"), QStringLiteral("*.journal")}, QDir::Files, QDir::Name);
        for (const QString& name : names) {
            const QString dataPath = dir.filePath(name);
            if (!QFile::exists(MetaPath(dataPath)))
                continue;  // cut short while written: the data may be incomplete
            QSettings meta(MetaPath(dataPath), QSettings::IniFormat);
            RecoveredDocument doc;
            doc.dataPath = dataPath;
            doc.originalPath = meta.contains(QStringLiteral("PathBytes"))
                                   ? PathFromBytes(meta.value(QStringLiteral("PathBytes")).toByteArray())
                                   : meta.value(QStringLiteral("Path")).toString();
            doc.title = meta.value(QStringLiteral("Title")).toString();
            // The data's own time: its description is written before it.
            doc.keptAt = QFileInfo(dataPath).lastModified();
            doc.files = QStringList{dataPath, MetaPath(dataPath)};
            if (name.endsWith(QStringLiteral(".journal"))) {
                doc.kind = RecoveredDocument::Kind::Journal;
                const QString base = dataPath.chopped(int(QStringLiteral(".journal").size()));
                doc.files << RecoveryJournalWriter::AddedPath(base);
                JournalIndex index;
                if (CheckJournal(base, doc.originalPath, &index, &doc.problem) || index.documentLength > 0)
                    doc.size = qint64(index.documentLength);
                else
                    doc.size = meta.value(QStringLiteral("Size"), 0).toLongLong();
            } else {
                CheckCopy(doc, meta);
            }
            found << doc;
        }
    }
    return found;
}

void CZqRecoveryKeeper::DiscardAbandoned(const QString& recoveryFolder)
{
    const QDir root(recoveryFolder);
    for (const QString& session : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (IsAbandonedSession(root, session))
            QDir(root.filePath(session)).removeRecursively();
    }
}

QString CZqRecoveryKeeper::UnrestoredFolder(const QString& recoveryFolder)
{
    return QDir(recoveryFolder).filePath(kUnrestored);
}

bool CZqRecoveryKeeper::KeepUnrestored(const QString& recoveryFolder, const RecoveredDocument& document)
{
    // Named after the session and document, so that two crashes' documents never meet.
    const QString folder = UnrestoredFolder(recoveryFolder);
    const QString session = QFileInfo(QFileInfo(document.dataPath).absolutePath()).fileName();
    QDir().mkpath(folder);
    bool moved = true;
    for (const QString& file : document.files) {
        if (!QFile::exists(file))
            continue;
        const QString target = QDir(folder).filePath(session + QLatin1Char('-') + QFileInfo(file).fileName());
        QFile::remove(target);
        moved = QFile::rename(file, target) && moved;
    }
    return moved;
}

}  // namespace orbvane
