#pragma once
// Notices when another program changes, cuts short or removes a file that is open: a watch on
// the open documents' paths, and a look when the program becomes active again (a watch can
// miss a file replaced between two events). Each change is told once, through tell.
#include "document/DiskState.h"

#include <QObject>

#include <functional>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace orbvane {

class CZqDocument;

class DiskWatch : public QObject {
    Q_OBJECT
public:
    using Documents = std::function<std::vector<CZqDocument*>()>;
    using Tell = std::function<void(CZqDocument&, DiskChange)>;
    DiskWatch(Documents documents, Tell tell, QObject* parent);
    ~DiskWatch() override;

    // The open documents or their paths changed: watch the paths they have now.
    void Follow();
    // Looks at every open document soon (events come in bursts: one look for the burst).
    void CheckSoon();

private:
    void CheckNow();
    void ReadEvents();

    Documents documents_;
    Tell tell_;
    // inotify by the names' bytes: QFileSystemWatcher encodes names as text and cannot watch a
    // file whose name is not UTF-8.
    int inotify_ = -1;
    QSocketNotifier* readable_ = nullptr;
    std::vector<int> watches_;
    QTimer* soon_ = nullptr;
    bool checking_ = false;
    bool again_ = false;
};

}  // namespace orbvane
