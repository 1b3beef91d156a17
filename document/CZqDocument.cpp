#include "document/CZqDocument.h"

#include "document/BookmarkFile.h"

#include "document/ContentSniffer.h"
#include "document/PathHash.h"
#include "document/PathBytes.h"
#include "document/RegularFile.h"
#include "document/ReplacingFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbvane {

CZqDocument::CZqDocument(std::unique_ptr<IByteStore> store, QObject* parent)
    : QObject(parent), store_(std::move(store))
{
    store_->AddListener(this);
}

CZqDocument::~CZqDocument()
{
    WaitForLock();
    store_->RemoveListener(this);
}

void CZqDocument::WaitForLock()
{
    // A script holding the lock may be waiting for the user interface: keep it responsive.
    DocumentLock& lock = store_->Lock();
    while (!lock.try_lock_for(std::chrono::milliseconds(20)))
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    lock.unlock();
}

void CZqDocument::ReportError(const QString& message)
{
    lastError_ = message;
    if (prompts_)
        prompts_->ShowError(message);
}

void CZqDocument::OnNewDocument(const QString& title)
{
    SetTitle(title);
    initialMode_ = ViewMode::Text;
}

bool CZqDocument::OnOpenDocument(const QString& path)
{
    const QString full = AbsolutePath(path);
    auto fail = [&](const QString& reason) {
        ReportError(QStringLiteral("Failed to open file '%1'").arg(PathForDisplay(full)) + QStringLiteral("\n") + reason);
        return false;
    };
    RegularFile file;
    QString reason;
    const Offset maxSize = store_->MaxLength();
    if (!file.Open(full, maxSize, &reason))
        return fail(reason);
    const DiskState opened = DiskState::OfDescriptor(file.Descriptor());
    auto read = [&](uint8_t* out, Offset count) { return file.Read(out, count, &reason); };

    if (store_->LoadsFilesInPlace() && file.Size() > 0) {
        // Shown where it is: nothing is read now but the pages the views look at.
        std::string error;
        if (!store_->LoadFile(file.Descriptor(), file.Size(), &error))
            return fail(QString::fromStdString(error));
    } else if (store_->GetLength() == 0 && file.Size() > 0) {
        // The usual case: the file's bytes go straight into the empty store.
        if (store_->LoadFrom(file.Size(), read) < 0)
            return fail(reason);
    } else {
        // Reopening into a document with bytes is one undo step, and the old bytes stay until
        // the whole file has been read. Files that report no size (those of /proc and /sys)
        // are read to their end the same way: they are not empty.
        std::vector<uint8_t> bytes;
        Offset got = 0;
        for (;;) {
            if (got == Offset(bytes.size())) {
                if (got >= maxSize)
                    return fail(TooLargeReason(maxSize));
                bytes.resize(size_t(std::min(maxSize, std::max(file.Size(), got * 2 + 65536))));
            }
            const Offset n = read(bytes.data() + got, Offset(bytes.size()) - got);
            if (n < 0)
                return fail(reason);
            if (n == 0)
                break;
            got += n;
        }
        if (got > 0 || store_->GetLength() > 0)
            store_->LoadBytes(bytes.data(), got);
    }
    openingState_ = opened;
    FinishOpen(full);
    return true;
}

void CZqDocument::FinishOpen(const QString& path)
{
    const std::vector<uint8_t> head = store_->GetBytes(0, 2048);
    initialMode_ = head.empty() ? ViewMode::Text : SniffViewMode(head.data(), Offset(head.size()));
    if (store_->LoadsFilesInPlace())
        initialMode_ = ViewMode::Hex;  // the text view cannot show such a store
    SetPathName(AbsolutePath(path), true);
    // A background load read the file it was given: the path's state now is the best known.
    RecordDiskState(openingState_.exists ? openingState_ : DiskState::OfPath(path_));
    openingState_ = DiskState();
    store_->SetSavePoint();
    SetModifiedFlag(false);
    LoadBookmarks();
    emit Loaded();
}

namespace {

// Writes a run at the descriptor's position: copied inside the system from the file that
// holds it where it can be (as cp does), else written from memory.
bool WriteRun(int out, const IByteStore::ByteRun& run)
{
    Offset done = 0;
    if (run.fd >= 0) {
        loff_t from = loff_t(run.fileOffset);
        while (done < run.count) {
            const ssize_t n = ::copy_file_range(run.fd, &from, out, nullptr, size_t(run.count - done), 0);
            if (n <= 0)
                break;  // not here (another file system, an old kernel) or the file shrank: write
            done += n;
        }
    }
    while (done < run.count) {
        const ssize_t n = ::write(out, run.data + done, size_t(std::min<Offset>(run.count - done, Offset(1) << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

}  // namespace

bool CZqDocument::WriteBuffer(const QString& path, QString* error)
{
    // Written run by run straight from the store to a temporary file that replaces the target
    // only when complete, so the old file (which a store may still show in place) is never
    // written over.
    // A device or a pipe in the target's place would be replaced by a plain file: refused. The
    // new file keeps the old one's owner, group and mode, or nothing is written.
    ReplacingFile out;
    std::string reason;
    if (!out.Open(PathToBytes(path).toStdString(), ReplacingFile::Special::Refuse, reason)) {
        *error = QString::fromLocal8Bit(reason.c_str());
        return false;
    }
    const int fd = out.Descriptor();
    bool written = true;
    errno = 0;
    {
        std::lock_guard<DocumentLock> guard(store_->Lock());
        const Offset length = store_->GetLength();
        Offset at = 0;
        written = store_->ForEachRun(0, length, [&](const IByteStore::ByteRun& run) {
            at += run.count;
            if (!run.data)
                return ::lseek(fd, off_t(at), SEEK_SET) == off_t(at);  // a hole stays a hole
            return WriteRun(fd, run);
        });
        if (written && at < length)
            written = false;
        if (written)
            written = ::ftruncate(fd, off_t(length)) == 0;  // the content may end in a hole
    }
    if (!written) {
        *error = QString::fromLocal8Bit(std::strerror(errno ? errno : EIO));
        out.Discard();
        return false;
    }
    if (!out.Commit(reason)) {
        *error = QString::fromLocal8Bit(reason.c_str());
        return false;
    }
    return true;
}

bool CZqDocument::DoSave(const QString& requestedPath)
{
    QString path = requestedPath;
    // Read-only means the owner's write permission is off (root may write anyway). Saving over
    // it takes the user's yes; a no, or protection that cannot be removed, leads to Save As:
    // nothing is written to a protected file without the user's word.
    const QByteArray currentBytes = PathToBytes(path_);
    struct stat current {};
    const bool overCurrent = requestedPath.isEmpty() || requestedPath == path_;
    if (overCurrent && !path_.isEmpty() && ::stat(currentBytes.constData(), &current) == 0 && !(current.st_mode & S_IWUSR)) {
        path.clear();
        if (prompts_ && prompts_->AskRemoveWriteProtection(path_) &&
            ::chmod(currentBytes.constData(), (current.st_mode & 07777) | S_IWUSR) == 0)
            path = path_;
    }

    // Another program changed the file since it was read or last saved: writing over it would
    // throw its change away unseen, so the user decides (no answer: nothing is written).
    bool overChanged = false;
    if (!path.isEmpty() && AbsolutePath(path) == path_ && DiffersFromDisk()) {
        if (!prompts_) {
            ReportError(QStringLiteral("Failed to save file '%1'").arg(PathForDisplay(path_)) + QStringLiteral("\n") +
                        QStringLiteral("Another program changed the file since it was read; it was not written over."));
            return false;
        }
        noticedState_ = DiskState::OfPath(path_);
        lostBytesReported_ = lostBytesReported_ || store_->LostFileBytes();  // the question says so
        if (prompts_->AskSaveOverChangedFile(path_, store_->LostFileBytes()))
            overChanged = true;
        else
            path.clear();
    }

    if (path.isEmpty()) {
        if (prompts_)
            path = prompts_->AskSaveAsPath(title_.isEmpty() ? QStringLiteral("Untitled") : title_);
        if (path.isEmpty())
            return false;
    }

    QString error;
    // Only the bookmarks changed: the file itself is left as it is (a sample is never
    // rewritten to keep a bookmark).
    const bool bytesUnchanged = bytesAtSavePoint_ && !overChanged && AbsolutePath(path) == path_ &&
                                PathIsFile(path_) && !store_->LostFileBytes() && !DiffersFromDisk();
    if (!bytesUnchanged && !WriteBuffer(path, &error)) {
        ReportError(QStringLiteral("Failed to save file '%1'").arg(PathForDisplay(path)) + QStringLiteral("\n") + error);
        return false;
    }
    if (!bytesUnchanged && store_->LoadsFilesInPlace())
        ShowSavedFile(path);
    SetPathName(path, true);
    if (!bytesUnchanged)
        RecordDiskState(DiskState::OfPath(path_));
    store_->SetSavePoint();
    SetModifiedFlag(false);
    if (store_->LostFileBytes() && !lostBytesReported_) {
        lostBytesReported_ = true;
        ReportError(QStringLiteral("'%1' was saved, but another program cut the file short while it was open: "
                                   "the bytes it removed could no longer be read and were saved as zeros.")
                        .arg(PathForDisplay(path)));
    }
    // The bytes are safe on disk whatever happens to the bookmark file.
    SaveBookmarks();
    return true;
}

void CZqDocument::ShowSavedFile(const QString& path)
{
    // The store goes on showing the file that was just written rather than the one it
    // replaced, which is gone from disk: what is kept for recovery then refers to the file
    // a later start will find. If that fails the store keeps the old mapping, which is right
    // too, only not recoverable by reference.
    RegularFile file;
    QString reason;
    std::string error;
    bool shown = file.Open(AbsolutePath(path), store_->MaxLength(), &reason);
    if (shown) {
        std::lock_guard<DocumentLock> guard(store_->Lock());
        shown = store_->ShowSavedFile(file.Descriptor(), file.Size(), &error);
    }
    if (!shown)
        qWarning("Showing the saved file %s in place failed: %s", qPrintable(path),
                 qPrintable(reason.isEmpty() ? QString::fromStdString(error) : reason));
}

int CZqDocument::AddBookmark(std::unique_ptr<CZqBookmark> bookmark)
{
    const int64_t length = store_->GetLength();
    const int64_t end = int64_t(bookmark->Offset) + bookmark->Length;
    if (bookmark->Length == 0 || end > length)
        return -1;
    if (bookmarks_.HasRange(bookmark->Offset, bookmark->Length))
        return -1;
    const int64_t start = bookmark->Offset;
    if (start + 15 > length) {
        bookmark->Preview = QByteArrayLiteral("Error: Out Of Bounds.");
    } else {
        const std::vector<uint8_t> head = store_->GetBytes(start, start + 15);
        bookmark->Preview = QByteArray(reinterpret_cast<const char*>(head.data()), int(head.size())) + "...";
    }
    const int index = bookmarks_.Insert(std::move(bookmark));
    if (loadingBookmarks_)
        emit BookmarksChanged();
    else
        BookmarksEdited();
    return index;
}

void CZqDocument::RecordDiskState(const DiskState& state)
{
    readState_ = state;
    noticedState_ = state;
}

bool CZqDocument::DiffersFromDisk() const
{
    // A file no longer there holds nothing of another program's to lose.
    if (!readState_.exists || path_.isEmpty())
        return false;
    const DiskState now = DiskState::OfPath(path_);
    return now.exists && now != readState_;
}

DiskChange CZqDocument::TakeDiskChange()
{
    if (!readState_.exists || path_.isEmpty())
        return DiskChange::None;
    const DiskState now = DiskState::OfPath(path_);
    if (now == noticedState_)
        return DiskChange::None;
    noticedState_ = now;
    if (!now.exists)
        return DiskChange::Removed;
    if (store_->LostFileBytes()) {
        lostBytesReported_ = true;
        return DiskChange::CutShort;
    }
    return DiskChange::Changed;
}

void CZqDocument::BookmarksEdited()
{
    bookmarksEdited_ = true;
    SetModifiedFlag(true);
    emit BookmarksChanged();
}

QString CZqDocument::BookmarkFilePath() const
{
    if (bookmarksFolder_.isEmpty() || path_.isEmpty())
        return QString();
    return bookmarksFolder_ + QLatin1Char('/') + pathHash_ + QStringLiteral(".zq");
}

void CZqDocument::LoadBookmarks()
{
    const QString path = BookmarkFilePath();
    bookmarks_.Clear();
    if (path.isEmpty() || !PathExists(path)) {
        emit BookmarksChanged();
        return;
    }
    QFile file(path);
    // Entries start at a 16-bit offset and there are at most 65535 of them: nothing after this
    // can be part of a bookmark, so a huge file costs no more than a full one.
    constexpr qint64 kLargestFile = 0xFFFF + qint64(kMaxStoredBookmarks) * kBookmarkEntrySize;
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.read(kLargestFile);
    if (file.error() != QFileDevice::NoError) {
        ReportError(QStringLiteral("Failed to read the bookmarks of '%1' from '%2'\n%3").arg(PathForDisplay(path_), path, file.errorString()));
        emit BookmarksChanged();
        return;
    }
    const auto records = ReadBookmarkRecords(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    {
        const QSignalBlocker quiet(this);  // one notification for the whole list
        loadingBookmarks_ = true;
        // The file holds the list from last to first: reading it backwards appends in list
        // order, which keeps bookmarks at equal offsets in their order and each insertion cheap.
        for (auto it = records.rbegin(); it != records.rend(); ++it) {
            const BookmarkRecord& r = *it;
            auto bookmark = std::make_unique<CZqBookmark>();
            bookmark->Offset = r.Offset;
            bookmark->Length = r.Length;
            bookmark->BackColor = r.BackColor;
            bookmark->TextColor = r.TextColor;
            bookmark->Name = QString::fromUtf16(r.Name.data(), qsizetype(r.Name.size()));
            AddBookmark(std::move(bookmark));  // what no longer fits the bytes is dropped
        }
        loadingBookmarks_ = false;
        bookmarks_.CurrentIndex = -1;
    }
    emit BookmarksChanged();
}

void CZqDocument::SaveBookmarks()
{
    const QString path = BookmarkFilePath();
    if (path.isEmpty())
        return;
    std::vector<BookmarkRecord> records;
    records.reserve(size_t(bookmarks_.Count()));
    QStringList unstored;
    for (int i = 0; i < bookmarks_.Count(); ++i) {
        const CZqBookmark* b = bookmarks_.At(i);
        if (b->Offset + b->Length > int64_t(UINT32_MAX)) {
            // The file's fields are 32 bits wide: such a bookmark is left out whole, never cut.
            unstored << QStringLiteral("'%1' at 0x%2").arg(b->Name).arg(b->Offset, 0, 16);
            continue;
        }
        BookmarkRecord r{uint32_t(b->Offset), uint32_t(b->Length), b->BackColor, b->TextColor, {}};
        r.Name.assign(reinterpret_cast<const char16_t*>(b->Name.utf16()), size_t(std::min<qsizetype>(b->Name.size(), kBookmarkNameUnits)));
        records.push_back(std::move(r));
    }
    const std::vector<uint8_t> bytes = WriteBookmarkRecords(records);
    QDir().mkpath(bookmarksFolder_);  // the user may have removed it since the start
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()) ||
        !out.commit()) {
        ReportError(QStringLiteral("The file was saved, but its bookmarks could not be written to '%1'\n%2").arg(path, out.errorString()));
        return;
    }
    if (!unstored.isEmpty()) {
        ReportError(QStringLiteral("The file was saved, but %1 of its bookmarks lie past 4 GiB, where the bookmark "
                                   "file cannot record them; they stay until the file is closed and were not "
                                   "written: %2")
                        .arg(unstored.size())
                        .arg(unstored.mid(0, 10).join(QStringLiteral(", ")) + (unstored.size() > 10 ? QStringLiteral(", ...") : QString())));
    }
    if (records.size() > kMaxStoredBookmarks && !bookmarkLimitReported_) {
        bookmarkLimitReported_ = true;
        ReportError(QStringLiteral("'%1' has %2 bookmarks; the bookmark file holds at most %3, so only the first %3 were kept.")
                        .arg(PathForDisplay(title_)).arg(records.size()).arg(kMaxStoredBookmarks));
    }
}


void CZqDocument::SetModifiedFlag(bool modified)
{
    if (!modified)
        bookmarksEdited_ = false;  // saved, loaded, or declared unchanged by its maker
    if (modified == modified_)
        return;
    modified_ = modified;
    emit ModifiedChanged(modified_);
}

void CZqDocument::SetPathName(const QString& path, bool addToRecent)
{
    path_ = AbsolutePath(path);
    pathHash_ = PathHash(path_);
    SetTitle(PathFileName(path_));
    emit PathChanged(path_, addToRecent);
}

void CZqDocument::SetTitle(const QString& title)
{
    if (title == title_)
        return;
    title_ = title;
    emit TitleChanged(title_);
}

void CZqDocument::BytesInserted(Offset position, Offset count, ChangeOrigin origin)
{
    const bool moved = bookmarks_.BytesInserted(position, count);
    emit BytesChanged(position, 0, count, origin);
    if (moved)
        emit BookmarksChanged();
}

void CZqDocument::BytesDeleted(Offset position, Offset count, ChangeOrigin origin)
{
    const bool moved = bookmarks_.BytesDeleted(position, count);
    emit BytesChanged(position, count, 0, origin);
    if (moved)
        emit BookmarksChanged();
}

void CZqDocument::SavePointChanged(bool atSavePoint)
{
    bytesAtSavePoint_ = atSavePoint;
    // Undoing every byte edit does not undo a bookmark edit.
    SetModifiedFlag(!atSavePoint || bookmarksEdited_);
}

}  // namespace orbvane
