#pragma once
// Large files read into the text store on threads of their own while the window stays
// responsive. Each load that ends hands its document, or the reason it failed, to the
// callback on this thread; a load the user cancelled hands neither.
#include "document/ByteStore.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace orbvane {

class CZqDocument;
class DocumentLoader;

class BackgroundLoads : public QObject {
    Q_OBJECT
public:
    // document is null when the load failed (error says why) or was cancelled (error empty).
    using Finished = std::function<void(const QString& path, std::unique_ptr<CZqDocument> document, const QString& error)>;

    explicit BackgroundLoads(Finished onFinished, QObject* parent = nullptr);
    ~BackgroundLoads() override;  // cancels what is running and waits for it

    // document: an empty text store that no control shows yet. False with the reason when
    // the file cannot be read.
    bool Start(std::unique_ptr<CZqDocument> document, const QString& path, QString* error);
    bool IsLoading(const QString& path) const;
    int Count() const { return int(loads_.size()); }
    void Cancel();

    struct Progress {
        Offset done = 0;
        Offset total = 0;
        QString firstPath;
    };
    Progress CurrentProgress() const;

private:
    void OnFinished(DocumentLoader* loader, bool ok, const QString& error);

    Finished onFinished_;
    std::vector<DocumentLoader*> loads_;
};

}  // namespace orbvane
