#pragma once
// The document area: tab groups side by side (or one above the other), each a tab strip of
// document windows. One group is active: new documents go there.
#include <QList>
#include <QWidget>

class QSplitter;
class QTabWidget;

namespace orbvane {

class CZqChildFrame;

class CZqTabClientWnd : public QWidget {
    Q_OBJECT
public:
    explicit CZqTabClientWnd(QWidget* parent = nullptr);
    ~CZqTabClientWnd() override;

    void AddFrame(CZqChildFrame* frame, const QString& title);
    // Takes the frame out of its group (an emptied group goes, unless it is the last one).
    void RemoveFrame(CZqChildFrame* frame);
    void Activate(CZqChildFrame* frame);
    void SetTitle(CZqChildFrame* frame, const QString& title, const QString& toolTip);

    CZqChildFrame* ActiveFrame() const;
    // Every frame, group by group in tab order.
    QList<CZqChildFrame*> Frames() const;
    int Count() const;
    QList<QTabWidget*> Groups() const;
    QTabWidget* ActiveGroup() const { return active_; }
    QTabWidget* GroupOf(CZqChildFrame* frame) const;

    // A new group beside the active one takes the active frame; it needs two frames in the
    // active group. Horizontal groups lie one above the other, vertical ones side by side.
    bool CanCreateGroup() const;
    void NewGroup(Qt::Orientation splitLine);

signals:
    void ActiveFrameChanged(CZqChildFrame* frame);
    void CloseRequested(CZqChildFrame* frame);
    void ContextMenuRequested(CZqChildFrame* frame, const QPoint& globalPos);

private:
    QTabWidget* AddGroup(int index);
    void SetActiveGroup(QTabWidget* group);

    QSplitter* splitter_ = nullptr;
    QTabWidget* active_ = nullptr;
};

}  // namespace orbvane
