#pragma once
// One open file or unsaved buffer. Its bytes live in the byte store of its view's text
// control; the document opens, saves and names them.
#include "ByteStore.h"
#include "DocumentHost.h"

#include <QObject>
#include <QString>

class CZqDocument : public QObject, private IByteStoreListener {
    Q_OBJECT
public:
    CZqDocument(IByteStore& store, IDocumentHost& host, IDocumentPrompts& prompts, QObject* parent = nullptr);
    ~CZqDocument() override;

    // A new, empty document titled by the caller ("Untitled 1", ...).
    void OnNewDocument(const QString& title);
    // Loads the file's bytes; on failure shows "Failed to open file '%s'" and returns false.
    bool OnOpenDocument(const QString& path);
    // Saves to path (empty: ask for one). A failed save changes nothing.
    bool DoSave(const QString& path);

    void SetModifiedFlag(bool modified);
    bool IsModified() const { return modified_; }
    void SetPathName(const QString& path, bool addToRecent);
    const QString& GetPathName() const { return path_; }
    const QString& GetTitle() const { return title_; }
    void SetTitle(const QString& title);
    const QString& GetPathHash() const { return pathHash_; }

    bool AskBeforeClose() const { return askBeforeClose_; }
    void SetAskBeforeClose(bool ask) { askBeforeClose_ = ask; }

    IByteStore& Store() { return store_; }

signals:
    void TitleChanged(const QString& title);
    // addToRecent: the frame refreshes its caption and path bar and the recent list.
    void PathChanged(const QString& path, bool addToRecent);

private:
    void SavePointChanged(bool atSavePoint) override;
    bool WriteBuffer(const QString& path, QString* error);

    IByteStore& store_;
    IDocumentHost& host_;
    IDocumentPrompts& prompts_;
    QString path_;
    QString title_;
    QString pathHash_;
    bool modified_ = false;
    bool askBeforeClose_ = true;
};
