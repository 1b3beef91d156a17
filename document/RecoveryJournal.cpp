/*
 * Saves a document snapshot so it can be rebuilt after a crash: an index lists the content as runs
 * taken either from the original file, by offset, or from an append-only file of added bytes, and
 * ends with a SHA-256 of itself. The writer appends only bytes no earlier write already holds,
 * syncs them, then replaces the index whole through QSaveFile, while a background thread hashes
 * the original file so a later check can recognise it by content. CheckJournal verifies the index,
 * the added bytes and the original file in turn, and ApplyJournal rebuilds a store from them in
 * one undo group.
 */
#include "document/RecoveryJournal.h"

#include "document/FileMapping.h"
#include "document/PathBytes.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace orbvane {

namespace {

// 1 << 20 bytes, one MiB: the most read or hashed at once.
constexpr qint64 kWindow = qint64(1) << 20;
// An index past this is not one we wrote (17 bytes a run: millions of edits).
constexpr qint64 kLargestIndex = qint64(256) << 20;

FileIdentity IdentityOf(const struct stat& st)
{
    FileIdentity id;
    id.size = uint64_t(st.st_size);
    id.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.ctimeNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    id.device = uint64_t(st.st_dev);
    id.inode = uint64_t(st.st_ino);
    return id;
}

// Adjacent runs of one kind merge: Added at 0 of length 10, then Added at 10 of length 5, become
// one run of 15 at 0.
void AddRun(std::vector<JournalRun>& runs, JournalRun::Kind kind, uint64_t offset, uint64_t length)
{
    if (!runs.empty() && runs.back().kind == kind && runs.back().offset + runs.back().length == offset)
        runs.back().length += length;
    else
        runs.push_back({kind, offset, length});
}

// The SHA-256 of the file's first `length` bytes; false when it is shorter or unreadable.
bool DigestOfPrefix(const QString& path, uint64_t length, Sha256Digest* digest)
{
    QFile file(path);
    // A file shorter than the prefix cannot match, and an empty read before the end fails rather
    // than hashing less.
    if (!file.open(QIODevice::ReadOnly) || uint64_t(file.size()) < length)
        return false;
    Sha256 sha;
    QByteArray window;
    for (uint64_t done = 0; done < length;) {
        window = file.read(qint64(std::min<uint64_t>(uint64_t(kWindow), length - done)));
        if (window.isEmpty())
            return false;
        sha.Update(window.constData(), size_t(window.size()));
        done += uint64_t(window.size());
    }
    *digest = sha.Digest();
    return sha.Ok();
}

// Inserts [offset, offset + length) of the file at path at position, window by window.
bool InsertFromFile(IByteStore& store, Offset position, const QString& path, uint64_t offset, uint64_t length)
{
    const int fd = ::open(PathToBytes(path).constData(), O_RDONLY | O_CLOEXEC);
    QFile file;
    if (fd < 0)
        return false;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    // From here the QFile owns fd and closes it on every return.
    if (!file.seek(qint64(offset)))
        return false;
    QByteArray window;
    for (uint64_t done = 0; done < length;) {
        window = file.read(qint64(std::min<uint64_t>(uint64_t(kWindow), length - done)));
        if (window.isEmpty())
            return false;
        // Each window is a separate insertion at the next position, so a failure leaves earlier
        // windows in the store; the caller groups and undoes them.
        store.InsertBytes(position + Offset(done), reinterpret_cast<const uint8_t*>(window.constData()),
                          Offset(window.size()));
        done += uint64_t(window.size());
    }
    return true;
}

// The SHA-256 of a whole open file, read window by window; false when reading failed or
// stop was set.
bool DigestOfDescriptor(int fd, uint64_t size, const std::atomic<bool>& stop, Sha256Digest* digest)
{
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    std::unique_ptr<uint8_t[]> window(new uint8_t[size_t(kWindow)]);
    Sha256 sha;
    for (uint64_t done = 0; done < size;) {
        if (stop.load(std::memory_order_relaxed))
            return false;
        // pread takes its own offset and leaves the descriptor's file offset alone, which a
        // duplicated descriptor shares with the one it was duplicated from.
        const ssize_t n = ::pread(fd, window.get(), size_t(std::min<uint64_t>(uint64_t(kWindow), size - done)), off_t(done));
        // An early end of file or a read error fails the digest, as does stop, checked before each
        // window.
        if (n <= 0)
            return false;
        sha.Update(window.get(), size_t(n));
        done += uint64_t(n);
    }
    *digest = sha.Digest();
    return sha.Ok();
}

}  // namespace

struct RecoveryJournalWriter::DigestTask {
    FileIdentity identity;
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    bool ok = false;  // written before done is set
    Sha256Digest digest{};
    std::thread thread;
};

void RecoveryJournalWriter::StartDigest(int fd, const FileIdentity& identity)
{
    if (digest_ && digest_->identity == identity)
        return;  // already known or on its way
    if (digest_) {
        digest_->stop = true;
        // A digest of another file is stopped and joined before its task is dropped, since the
        // thread holds a raw pointer to it.
        digest_->thread.join();
    }
    // The thread reads its own duplicate, closed when it finishes, so it does not depend on the
    // caller's descriptor staying open.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    digest_ = std::make_shared<DigestTask>();
    digest_->identity = identity;
    if (own < 0) {
        // Without a descriptor the task is marked done with ok false, so the digest stays unknown
        // for this identity.
        digest_->done = true;
        return;
    }
    DigestTask* task = digest_.get();
    // The callback is copied now and is called on the worker thread, only after a digest
    // succeeded.
    std::function<void()> ready = onOriginalDigest;
    task->thread = std::thread([task, own, ready] {
        task->ok = DigestOfDescriptor(own, task->identity.size, task->stop, &task->digest);
        ::close(own);
        // The release store publishes ok and digest to whoever loads done with acquire.
        task->done.store(true, std::memory_order_release);
        if (task->ok && ready)
            ready();
    });
}

bool RecoveryJournalWriter::WaitForOriginalDigest()
{
    if (!digest_)
        return false;
    // Blocks until the digest ends; false when none was started or it failed.
    if (digest_->thread.joinable())
        digest_->thread.join();
    return digest_->ok;
}

bool IdentityOfPath(const QString& path, FileIdentity* identity)
{
    struct stat st {};
    if (::stat(PathToBytes(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    *identity = IdentityOf(st);
    return true;
}

RecoveryJournalWriter::RecoveryJournalWriter(const QString& base) : base_(base), added_(AddedPath(base)) {}

RecoveryJournalWriter::~RecoveryJournalWriter()
{
    // Stopping and joining here keeps the thread from outliving the task it writes to.
    if (digest_) {
        digest_->stop = true;
        if (digest_->thread.joinable())
            digest_->thread.join();
    }
}

bool RecoveryJournalWriter::RefersToAFile(const ByteSnapshot& snapshot)
{
    bool file = false;
    snapshot.ForEachStoredPiece([&file](const ByteSnapshot::StoredPiece& piece) {
        file = piece.file != nullptr;
        return !file;
    });
    return file;
}

void RecoveryJournalWriter::Forget()
{
    added_.close();
    addedLength_ = 0;
    addedDigest_.reset();
    kept_.clear();
    held_.reset();
}

void RecoveryJournalWriter::Remove()
{
    Forget();
    QFile::remove(IndexPath(base_));
    QFile::remove(AddedPath(base_));
}

bool RecoveryJournalWriter::Write(const SnapshotPtr& snapshot, const QString& originalPath, QString* why)
{
    // The pieces first: nothing is written unless all of them can be kept.
    std::vector<ByteSnapshot::StoredPiece> pieces;
    const FileMapping* mapping = nullptr;
    bool oneFile = true;
    const bool held = snapshot->ForEachStoredPiece([&](const ByteSnapshot::StoredPiece& piece) {
        // Pieces from a second mapping end the walk, since the index can refer to one original
        // file only.
        if (piece.file && mapping && piece.file != mapping)
            oneFile = false;
        if (piece.file)
            mapping = piece.file;
        pieces.push_back(piece);
        return oneFile;
    });
    if (!held) {
        *why = oneFile ? QStringLiteral("its store keeps no runs") : QStringLiteral("it refers to two versions of its file");
        return false;
    }

    JournalIndex index;
    if (mapping) {
        // The stretches refer to the file at its path only while that path still names the
        // mapped file, whole: after a save or a rename it names another one.
        struct stat mapped {};
        FileIdentity now;
        // The mapping's descriptor gives the identity recorded; the path's must show the same
        // device and inode, and the mapping must still cover the file's full size with no pages
        // lost.
        if (mapping->Descriptor() < 0 || ::fstat(mapping->Descriptor(), &mapped) != 0 ||
            !IdentityOfPath(originalPath, &now)) {
            *why = QStringLiteral("its file cannot be identified");
            return false;
        }
        index.original = IdentityOf(mapped);
        if (now.device != index.original.device || now.inode != index.original.inode ||
            index.original.size != uint64_t(mapping->Length()) || mapping->LostPages()) {
            *why = QStringLiteral("the file at its path is no longer the one it shows");
            return false;
        }
        StartDigest(mapping->Descriptor(), index.original);
        // The digest is used only if already finished; Write never waits for it, and the index
        // then records it as unknown.
        if (digest_->done.load(std::memory_order_acquire) && digest_->ok) {
            index.originalDigestKnown = true;
            index.originalDigest = digest_->digest;
        }
    }

    if (!added_.isOpen()) {
        // A fresh start: whatever an earlier, failed writer left is cut away.
        Forget();
        if (!added_.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
            *why = added_.errorString();
            return false;
        }
        // The digest covers the added file from its start and grows with each append, so the file
        // is never read back to hash it.
        addedDigest_ = std::make_unique<Sha256>();
    }
    auto failWrite = [&](const QString& reason) {
        *why = reason;
        Forget();  // the next write starts the added bytes over
        return false;
    };
    // Appends resume at the recorded length, past the bytes the last index refers to.
    if (!added_.seek(qint64(addedLength_)))
        return failWrite(added_.errorString());

    std::map<const uint8_t*, Kept> used;
    auto append = [&](const uint8_t* data, Offset count) {
        if (added_.write(reinterpret_cast<const char*>(data), count) != count)
            return false;
        addedDigest_->Update(data, size_t(count));
        // Bytes are remembered by the memory they came from, with their length and their offset in
        // the added file, so a later write that points into the same memory reuses them.
        kept_[data] = Kept{count, addedLength_};
        used[data] = kept_[data];
        AddRun(index.runs, JournalRun::Added, addedLength_, uint64_t(count));
        addedLength_ += uint64_t(count);
        return true;
    };
    for (const ByteSnapshot::StoredPiece& piece : pieces) {
        if (piece.file) {
            AddRun(index.runs, JournalRun::Original, uint64_t(piece.data - mapping->Data()), uint64_t(piece.count));
            continue;
        }
        // Covered by bytes written before where it can be; the rest is appended.
        const uint8_t* at = piece.data;
        const uint8_t* end = piece.data + piece.count;
        // Starts from the last kept block that begins at or before at, the only one that can hold
        // at itself.
        auto it = kept_.upper_bound(at);
        if (it != kept_.begin())
            --it;
        while (at < end) {
            while (it != kept_.end() && it->first + it->second.length <= at)
                ++it;
            // Nothing kept overlaps the rest of the piece, so all of it is appended.
            if (it == kept_.end() || it->first >= end) {
                if (!append(at, end - at))
                    return failWrite(added_.errorString());
                break;
            }
            // Bytes before the next kept block are appended, then that block is taken up again.
            if (it->first > at) {
                const Offset gap = it->first - at;
                if (!append(at, gap))
                    return failWrite(added_.errorString());
                at += gap;
                it = kept_.find(it->first);
                continue;
            }
            // Overlap with a kept block costs no writing: a block at address A of 100 bytes at
            // offset 500, read from A+30 for 20 bytes, becomes an Added run at 530 of length 20.
            const Offset n = std::min<Offset>(end - at, it->first + it->second.length - at);
            AddRun(index.runs, JournalRun::Added, it->second.at + uint64_t(at - it->first), uint64_t(n));
            used[it->first] = it->second;
            at += n;
        }
    }
    // The added bytes reach the disk before the new index names them.
    if (!added_.flush() || ::fdatasync(added_.handle()) != 0)
        return failWrite(added_.errorString());

    index.addedLength = addedLength_;
    index.addedDigest = addedDigest_->Digest();
    index.documentLength = uint64_t(snapshot->Length());
    std::vector<uint8_t> bytes = EncodeJournalIndex(index);
    const Sha256Digest trailer = Sha256::Of(bytes.data(), bytes.size());
    bytes.insert(bytes.end(), trailer.begin(), trailer.end());
    // QSaveFile replaces the index whole on commit, so a crash leaves either the old index or the
    // new one.
    QSaveFile file(IndexPath(base_));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()) ||
        !file.commit()) {
        *why = file.errorString();
        return false;  // the added bytes stay: the last index still refers to them rightly
    }
    // Only what this snapshot refers to is remembered: it keeps that memory alive.
    kept_ = std::move(used);
    held_ = snapshot;
    return true;
}

bool CheckJournal(const QString& base, const QString& originalPath, JournalIndex* index, QString* problem)
{
    QFile file(RecoveryJournalWriter::IndexPath(base));
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("its journal cannot be read (%1)").arg(file.errorString());
        return false;
    }
    // An index must hold at least its trailer and at most 256 MiB.
    if (file.size() > kLargestIndex || file.size() < qint64(kJournalTrailerBytes)) {
        *problem = QStringLiteral("its journal is damaged (wrong size)");
        return false;
    }
    const QByteArray bytes = file.readAll();
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    const size_t body = size_t(bytes.size()) - kJournalTrailerBytes;
    const Sha256Digest digest = Sha256::Of(data, body);
    if (!std::equal(digest.begin(), digest.end(), data + body)) {
        *problem = QStringLiteral("its journal is damaged (its digest does not match)");
        return false;
    }
    std::string error;
    if (!ParseJournalIndex(data, body, index, &error)) {
        *problem = QStringLiteral("its journal is damaged (%1)").arg(QString::fromStdString(error));
        return false;
    }
    Sha256Digest added{};
    // Only the prefix the index names is hashed; bytes appended after it by a later failed write
    // do not count.
    if (!DigestOfPrefix(RecoveryJournalWriter::AddedPath(base), index->addedLength, &added) ||
        added != index->addedDigest) {
        *problem = QStringLiteral("its added bytes are damaged or missing (their digest does not match)");
        return false;
    }
    const bool refersToOriginal = std::any_of(index->runs.begin(), index->runs.end(),
                                              [](const JournalRun& run) { return run.kind == JournalRun::Original; });
    // A journal made only of added bytes needs no original file.
    if (!refersToOriginal)
        return true;
    FileIdentity now;
    if (!IdentityOfPath(originalPath, &now)) {
        *problem = QStringLiteral("its original file is gone, and the journal holds only the changes to it");
        return false;
    }
    // A changed identity with the same size is accepted when the whole file hashes to the recorded
    // digest.
    if (now != index->original && now.size == index->original.size && index->originalDigestKnown) {
        // Touched, copied back or renamed: the bytes decide.
        const int fd = ::open(PathToBytes(originalPath).constData(), O_RDONLY | O_CLOEXEC);
        std::atomic<bool> never{false};
        Sha256Digest digest{};
        const bool read = fd >= 0 && DigestOfDescriptor(fd, now.size, never, &digest);
        if (fd >= 0)
            ::close(fd);
        if (read && digest == index->originalDigest)
            return true;
    }
    // Otherwise any change of identity rejects the journal; an unchanged identity is accepted
    // without reading the file.
    if (now != index->original) {
        *problem = now.size != index->original.size
                       ? QStringLiteral("its original file changed since (%1 bytes then, %2 now), and the journal holds "
                                        "only the changes to it")
                             .arg(index->original.size)
                             .arg(now.size)
                       : QStringLiteral("its original file changed since (it was written or replaced), and the "
                                        "journal holds only the changes to it");
        return false;
    }
    return true;
}

bool ApplyJournal(const QString& base, const QString& originalPath, IByteStore& store, QString* problem)
{
    JournalIndex index;
    if (!CheckJournal(base, originalPath, &index, problem))
        return false;
    const bool refersToOriginal = std::any_of(index.runs.begin(), index.runs.end(),
                                              [](const JournalRun& run) { return run.kind == JournalRun::Original; });
    // Original runs are offsets into the original file, so the store they are applied to must be
    // exactly the original's length.
    if (refersToOriginal && uint64_t(store.GetLength()) != index.original.size) {
        *problem = QStringLiteral("the document does not show its original file");
        return false;
    }
    store.BeginUndoGroup();
    const Offset length = store.GetLength();
    if (length > 0)
        store.DeleteRange(0, length);
    Offset at = 0;
    bool ok = true;
    for (const JournalRun& run : index.runs) {
        // InsertFileBytes is tried first; when it returns false the same stretch is read from the
        // file at the path instead.
        if (run.kind == JournalRun::Original)
            ok = store.InsertFileBytes(at, Offset(run.offset), Offset(run.length)) ||
                 InsertFromFile(store, at, originalPath, run.offset, run.length);
        else
            ok = InsertFromFile(store, at, RecoveryJournalWriter::AddedPath(base), run.offset, run.length);
        if (!ok)
            break;
        at += Offset(run.length);
    }
    store.EndUndoGroup();
    // One outermost group is one undo step, so Undo takes back the deletion and every insertion
    // when a read failed or the length differs from the one recorded.
    if (!ok || uint64_t(store.GetLength()) != index.documentLength) {
        store.Undo();
        *problem = QStringLiteral("reading its bytes failed");
        return false;
    }
    return true;
}

}  // namespace orbvane
