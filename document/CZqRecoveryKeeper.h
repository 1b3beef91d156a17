#pragma once
// Keeps copies of unsaved work so a crash does not lose it. Each running program has a
// session folder below the recovery folder, held by a lock file; a modified document is
// kept there after a few seconds without edits. Saving, closing or a clean exit remove
// what was kept, so a session folder left behind with its lock free belongs to a run that
// died. A document whose store shows its file in place is kept as a journal of its runs
// (document/RecoveryJournal.h), at any size; any other is copied whole, up to a size limit.
// Each copy and journal carries a SHA-256 digest, checked before it is offered back.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QTimer;

namespace orbvane {

class CZqDocument;

class ByteSnapshot;
class RecoveryJournalWriter;

struct RecoveredDocument {
    enum class Kind { Copy, Journal };
    Kind kind = Kind::Copy;
    QString dataPath;      // the copy's bytes, or the journal's index
    QString originalPath;  // the document's file, empty for an untitled one
    QString title;
    qint64 size = 0;       // of the document as it was kept
    QDateTime keptAt;      // when its state was kept (edits after that are not in it)
    // Why it cannot be restored (damaged, or the file a journal refers to changed); empty
    // when it can. Such documents are reported and moved aside, never applied.
    QString problem;
    // The files that make it up, for moving them aside.
    QStringList files;
};

class CZqRecoveryKeeper : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kDefaultSizeLimit = qint64(64) << 20;
    static constexpr int kDefaultQuietMs = 3000;

    CZqRecoveryKeeper(const QString& recoveryFolder, qint64 sizeLimit, int quietMs = kDefaultQuietMs,
                      QObject* parent = nullptr);
    ~CZqRecoveryKeeper() override;

    // Follows the document's edits until it is destroyed.
    void Watch(CZqDocument* document);
    // Writes every pending copy at once (tests, and before risky work).
    void FlushPending();
    // Milliseconds until the document's pending copy is written; -1 when none is pending.
    int QuietMsLeft(CZqDocument* document) const;
    // The clean exit: this session's copies and folder go.
    void Clear();
    const QString& SessionFolder() const { return sessionFolder_; }

    // Documents left by runs that ended without a clean exit (their session lock is free).
    // Sessions of programs still running are not touched.
    static QList<RecoveredDocument> FindAbandoned(const QString& recoveryFolder);
    // Removes the abandoned sessions' folders, after they were restored or discarded.
    static void DiscardAbandoned(const QString& recoveryFolder);
    // Moves a document that could not be restored out of its session, into the folder
    // UnrestoredFolder names, for the user to look at; false when it could not be moved.
    static bool KeepUnrestored(const QString& recoveryFolder, const RecoveredDocument& document);
    static QString UnrestoredFolder(const QString& recoveryFolder);

private:
    struct Entry {
        QTimer* timer = nullptr;
        QString id;
        std::shared_ptr<RecoveryJournalWriter> journal;
    };
    void Schedule(CZqDocument* document);
    void Write(CZqDocument* document);
    void Remove(const Entry& entry);
    void RemoveCopy(const QString& id);
    bool WriteCopy(CZqDocument* document, const Entry& entry, const ByteSnapshot& snapshot);
    void WriteDescription(const QString& path, CZqDocument* document, qint64 size);

    QString sessionFolder_;
    qint64 sizeLimit_;
    int quietMs_;
    std::unique_ptr<QLockFile> lock_;
    QHash<CZqDocument*, Entry> entries_;
    int nextId_ = 0;
};

}  // namespace orbvane
