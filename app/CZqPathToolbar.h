#pragma once
// The one-line bar at the top of a document window: the document's full path (a button
// opening its folder) and "Copy Full Path". Shown when "PathToolbarEnabled" is on.
#include "commands/CommandId.h"
#include <QToolBar>

namespace orbvane {

class CZqDocument;

class CZqPathToolbar : public QToolBar {
    Q_OBJECT
public:
    explicit CZqPathToolbar(QWidget* parent = nullptr);

    void SetDocument(CZqDocument* document);
    // Captions and enabling from the document (the idle update calls it).
    void UpdateState();

    QAction* PathButton() const { return path_; }
    QAction* CopyButton() const { return copy_; }

signals:
    void CommandRequested(CommandId id);

private:
    CZqDocument* document_ = nullptr;
    QAction* path_ = nullptr;
    QAction* copy_ = nullptr;
};

}  // namespace orbvane
