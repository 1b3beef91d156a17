#pragma once
// A recovery journal: the unsaved state of a document whose store shows its file in place,
// kept as the store's runs (stretches of the original file, which is unchanged on disk until
// a save, and the added bytes, which never change once written) instead of a copy of every
// byte. Two files beside each other: base + ".added", the added bytes, only ever appended
// to; base + ".journal", the index (see RecoveryJournalFormat.h), replaced whole on each
// write. Memory and disk grow with the edits, never with the file.
#include "document/ByteSnapshot.h"
#include "document/RecoveryJournalFormat.h"
#include "document/Sha256.h"

#include <QFile>
#include <QString>

#include <functional>
#include <map>
#include <memory>

namespace orbvane {

class RecoveryJournalWriter {
public:
    explicit RecoveryJournalWriter(const QString& base);
    ~RecoveryJournalWriter();

    static QString IndexPath(const QString& base) { return base + QStringLiteral(".journal"); }
    static QString AddedPath(const QString& base) { return base + QStringLiteral(".added"); }

    // True when the snapshot's store holds stretches of a file it shows in place: then a
    // journal costs less than a copy.
    static bool RefersToAFile(const ByteSnapshot& snapshot);

    // Keeps the snapshot's state: appends the added bytes not yet written, then replaces the
    // index. False with a reason when this snapshot cannot be kept as a journal (its store
    // keeps no runs, or they refer to a file that is no longer the one at originalPath); the
    // last complete journal is then left as it was.
    bool Write(const SnapshotPtr& snapshot, const QString& originalPath, QString* why);
    // Removes both files and forgets what was written.
    void Remove();

    // The digest of the whole original file is computed once on a thread of its own after
    // the first write that refers to it, and goes into the next write's index: with it a
    // restore can accept a file whose times changed but whose bytes did not. Called on that
    // thread when the digest is ready, so the owner can have the journal written again.
    std::function<void()> onOriginalDigest;
    // Waits for the digest of the original (tests); false when there is none to wait for.
    bool WaitForOriginalDigest();

private:
    struct DigestTask;
    void StartDigest(int fd, const FileIdentity& identity);
    // Added bytes already in the file: [start, start + length) of the store's memory is at
    // `at` in the added file. Kept only while the snapshot last written (held_) keeps that
    // memory alive, so an address can never stand for other bytes.
    struct Kept {
        Offset length;
        uint64_t at;
    };
    void Forget();

    QString base_;
    QFile added_;
    uint64_t addedLength_ = 0;
    std::unique_ptr<Sha256> addedDigest_;
    std::map<const uint8_t*, Kept> kept_;
    SnapshotPtr held_;
    std::shared_ptr<DigestTask> digest_;
};

// Reads and checks a journal and the file it refers to: the index's own digest, the digest
// of the added bytes, and the original file's identity (size, times, device, inode). When
// the identity differs but the size does not and the journal has the file's digest, the file
// is read whole and its digest decides. False with a reason the user can read when the
// journal is damaged or the original changed.
bool CheckJournal(const QString& base, const QString& originalPath, JournalIndex* index, QString* problem);

// Puts the journal's state in place of the store's content as one undo step (undo goes back
// to the file). The store must show the original file as just opened; its stretches are
// referred to, not copied, where the store can (IByteStore::InsertFileBytes). The journal
// is checked again first; false with a reason, the store unchanged, when it fails.
bool ApplyJournal(const QString& base, const QString& originalPath, IByteStore& store, QString* problem);

// The identity of the file at path now; false when it cannot be read.
bool IdentityOfPath(const QString& path, FileIdentity* identity);

}  // namespace orbvane
