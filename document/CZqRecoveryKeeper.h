#pragma once
// Keeps copies of unsaved work so a crash does not lose it. Each running program has a
// session folder below the recovery folder, held by a lock file; a modified document is
// copied there after a few seconds without edits. Saving, closing or a clean exit remove
// the copies, so a session folder left behind with its lock free belongs to a run that died.
#include <QHash>
#include <QList>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QTimer;

namespace orbvane {

class CZqDocument;

struct RecoveredDocument {
    QString dataPath;      // the saved bytes
    QString originalPath;  // the document's file, empty for an untitled one
    QString title;
    qint64 size = 0;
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

private:
    struct Entry {
        QTimer* timer = nullptr;
        QString id;
    };
    void Schedule(CZqDocument* document);
    void Write(CZqDocument* document);
    void Remove(const QString& id);

    QString sessionFolder_;
    qint64 sizeLimit_;
    int quietMs_;
    std::unique_ptr<QLockFile> lock_;
    QHash<CZqDocument*, Entry> entries_;
    int nextId_ = 0;
};

}  // namespace orbvane
