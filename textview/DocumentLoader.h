#pragma once
// Opens a file into a new document on a thread of its own, so that the window stays
// responsive while a large file is read: the bytes go into the text store through the
// component's loader, and the document is handed over once complete. It can be cancelled
// at any time and then leaves nothing behind.
#include "document/ByteStore.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

namespace orbvane {

class CZqDocument;
class RegularFile;
class ScintillaByteStore;

class DocumentLoader : public QObject {
    Q_OBJECT
public:
    // The document's store must be an empty text store that no control shows yet.
    DocumentLoader(std::unique_ptr<CZqDocument> document, const QString& path, QObject* parent = nullptr);
    ~DocumentLoader() override;  // cancels and waits for the thread

    // Opens the file and starts reading; false with the reason when the file cannot be read.
    bool Start(QString* error);
    void Cancel() { cancelled_ = true; }
    const QString& Path() const { return path_; }
    Offset BytesRead() const { return done_.load(std::memory_order_relaxed); }
    Offset BytesTotal() const { return total_; }
    // After Finished(true): the document, loaded and named; null otherwise.
    std::unique_ptr<CZqDocument> TakeDocument();

signals:
    // On the thread of the loader's object. ok: the document is ready; otherwise error says
    // why (empty when the user cancelled).
    void Finished(bool ok, const QString& error);

private:
    void Read();
    void Complete(bool ok, const QString& error);

    std::unique_ptr<CZqDocument> document_;
    ScintillaByteStore* store_ = nullptr;
    std::unique_ptr<RegularFile> file_;
    QString path_;
    Offset total_ = 0;
    std::atomic<Offset> done_{0};
    std::atomic<bool> cancelled_{false};
    std::thread thread_;
    bool finished_ = false;
};

}  // namespace orbvane
