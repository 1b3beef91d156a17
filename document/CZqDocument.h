#pragma once
// One open file or unsaved buffer: its bytes (through the byte store it owns), its path,
// title and URL, its modified state and its bookmarks. It knows no widget; views attach to
// it and follow its signals, as do the panes.
#include "document/BookmarkList.h"
#include "document/ByteStore.h"
#include "document/ContentSniffer.h"
#include "document/DiskState.h"
#include "document/DocumentPrompts.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>

namespace orbvane {

class CZqDocument : public QObject, private IByteStoreListener {
    Q_OBJECT
public:
    explicit CZqDocument(std::unique_ptr<IByteStore> store, QObject* parent = nullptr);
    ~CZqDocument() override;

    IByteStore& Store() { return *store_; }
    const IByteStore& Store() const { return *store_; }
    BookmarkList& Bookmarks() { return bookmarks_; }
    const BookmarkList& Bookmarks() const { return bookmarks_; }
    // Tell listeners after changing the bookmark list directly. A change the user made (a
    // bookmark added, named, recoloured or removed) is BookmarksEdited: it is part of the
    // document's unsaved state, so closing asks and Save keeps it; a change of which bookmark
    // is current only refreshes.
    void NotifyBookmarksChanged() { emit BookmarksChanged(); }
    void BookmarksEdited();
    // Inserts in offset order and builds the preview; returns the index, or -1 (and drops the
    // bookmark) when it is empty, reaches past the end, or the same range is already marked.
    int AddBookmark(std::unique_ptr<CZqBookmark> bookmark);
    // Where bookmark files live; without a folder (the command line) none is read or written.
    void SetBookmarksFolder(const QString& folder) { bookmarksFolder_ = folder; }
    // The bookmark file for the current path, or empty.
    QString BookmarkFilePath() const;

    // Questions and error reports for the user; without prompts, a save needs a path,
    // the write protection stays and errors are only kept in LastError().
    void SetPrompts(IDocumentPrompts* prompts) { prompts_ = prompts; }
    const QString& LastError() const { return lastError_; }

    // A new, empty document titled by the caller ("Untitled 1", ...).
    void OnNewDocument(const QString& title);
    // Loads the file's bytes; on failure reports "Failed to open file '%s'" and returns
    // false, leaving the bytes as they were.
    bool OnOpenDocument(const QString& path);
    // The rest of an open after the store was filled from the file by someone else (a
    // background load): view sniffing, path, save point, bookmarks, Loaded.
    void FinishOpen(const QString& path);
    // Saves to path (empty: ask for one). A failed save changes nothing.
    bool DoSave(const QString& path);

    // Whether another program changed the file since the document last read, wrote or told of
    // it; each change is returned once (the frame's file watch asks after every event, so
    // repeated events about one change say nothing new). Save asks again all the same.
    DiskChange TakeDiskChange();
    // The file on disk is no longer the one the document read or last wrote (one that is gone
    // does not count: nothing of another program's would be lost by writing it again).
    bool DiffersFromDisk() const;

    void SetModifiedFlag(bool modified);
    bool IsModified() const { return modified_; }
    void SetPathName(const QString& path, bool addToRecent);
    const QString& GetPathName() const { return path_; }
    // The plain title; the "*" of a modified document is added where titles are shown.
    const QString& GetTitle() const { return title_; }
    void SetTitle(const QString& title);
    const QString& GetPathHash() const { return pathHash_; }
    // The address a downloaded document came from; empty for files.
    const QString& GetUrl() const { return url_; }
    void SetUrl(const QString& url) { url_ = url; }

    bool AskBeforeClose() const { return askBeforeClose_; }
    void SetAskBeforeClose(bool ask) { askBeforeClose_ = ask; }

    // The view a new view of this document starts in: by content sniffing after an open,
    // text for a new or empty document.
    ViewMode InitialViewMode() const { return initialMode_; }

signals:
    // Bytes [position, position + removed) were replaced by inserted new ones.
    void BytesChanged(Offset position, Offset removed, Offset inserted, ChangeOrigin origin);
    void ModifiedChanged(bool modified);
    void BookmarksChanged();
    void TitleChanged(const QString& title);
    // addToRecent: the frame refreshes its caption and path bar and the recent list.
    void PathChanged(const QString& path, bool addToRecent);
    // A file's bytes replaced the content: views put their caret back to the start.
    void Loaded();

private:
    void BytesInserted(Offset position, Offset count, ChangeOrigin origin) override;
    void BytesDeleted(Offset position, Offset count, ChangeOrigin origin) override;
    void SavePointChanged(bool atSavePoint) override;
    bool WriteBuffer(const QString& path, QString* error);
    void ShowSavedFile(const QString& path);
    void ReportError(const QString& message);
    void WaitForLock();
    void LoadBookmarks();
    void SaveBookmarks();
    void RecordDiskState(const DiskState& state);

    std::unique_ptr<IByteStore> store_;
    BookmarkList bookmarks_;
    IDocumentPrompts* prompts_ = nullptr;
    QString lastError_;
    QString path_;
    QString title_;
    QString pathHash_;
    QString url_;
    QString bookmarksFolder_;
    // The file as the bytes were read from it or last written to it, the last state the user
    // was told of, and the state of the file an open is reading (kept for FinishOpen).
    DiskState readState_;
    DiskState noticedState_;
    DiskState openingState_;
    ViewMode initialMode_ = ViewMode::Text;
    bool modified_ = false;
    // The store's bytes are as last saved or loaded; bookmarks edited since then.
    bool bytesAtSavePoint_ = true;
    bool bookmarksEdited_ = false;
    bool loadingBookmarks_ = false;
    bool askBeforeClose_ = true;
    bool bookmarkLimitReported_ = false;
    bool lostBytesReported_ = false;
};

}  // namespace orbvane

Q_DECLARE_METATYPE(orbvane::ChangeOrigin)
