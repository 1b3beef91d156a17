#pragma once
// One document window of the tab area: the path bar above the document's view.
#include <QWidget>

class CZqPathToolbar;
class CZqView;

class CZqChildFrame : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of the view.
    CZqChildFrame(CZqView* view, bool showPathBar, QWidget* parent = nullptr);

    CZqView* View() const { return view_; }
    CZqPathToolbar* PathBar() const { return pathBar_; }

private:
    CZqView* view_;
    CZqPathToolbar* pathBar_;
};
