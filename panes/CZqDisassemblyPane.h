#pragma once
// The Disassembly pane: the instructions of the selection of the active view, or of the bytes
// from its caret (or a one-byte selection) on, decoded lazily as the list scrolls. A PE image gives the architecture and
// virtual addresses; for other documents the user picks the architecture. Direct branch
// targets are links: a click moves the view's caret there (and the pane follows the caret).
#include "panes/CZqPaneWithBorder.h"
#include "panes/ViewPane.h"

#include "analysis/CodeAddresses.h"
#include "analysis/Disassembler.h"

#include <QMetaObject>
#include <QPointer>

#include <memory>

class QComboBox;
class QLabel;
class QTableView;

namespace orbvane {

class CZqDocument;
class CZqView;
class DisassemblyModel;

class CZqDisassemblyPane : public CZqPaneWithBorder, public IViewPane {
    Q_OBJECT
public:
    explicit CZqDisassemblyPane(QWidget* parent = nullptr);
    ~CZqDisassemblyPane() override;

    void SetTarget(CZqDocument* document, CZqView* view) override;
    void RefreshFor(CZqView* view) override;

    // "Auto" (the PE's machine), "x86", "x64", "arm64".
    void ChooseArchitecture(const QString& name);
    QTableView* List() const { return list_; }
    DisassemblyModel* Model() const { return model_; }
    QString StatusText() const;
    // Moves the view's caret to where row's branch goes; false when it has no target inside
    // the document.
    bool FollowBranch(int row);

private:
    void ReadHeaders();
    void Refresh();
    void ScheduleRefresh();

    QComboBox* architecture_ = nullptr;
    QLabel* status_ = nullptr;
    QTableView* list_ = nullptr;
    DisassemblyModel* model_ = nullptr;
    QPointer<CZqDocument> document_;
    QPointer<CZqView> view_;
    QMetaObject::Connection bytes_, selection_;
    std::shared_ptr<const CodeAddresses> addresses_;
    std::unique_ptr<Disassembler> disassembler_;
    bool refreshPending_ = false;
};

}  // namespace orbvane
