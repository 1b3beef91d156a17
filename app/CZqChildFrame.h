#pragma once
// One document window of the tab area: the path bar above the document's view. It owns the
// document and its view; the view goes first, since it is attached to the document.
#include <QWidget>

#include <memory>

namespace orbvane {

class CZqDocument;
class CZqPathToolbar;
class CZqView;

class CZqChildFrame : public QWidget {
    Q_OBJECT
public:
    CZqChildFrame(std::unique_ptr<CZqDocument> document, bool showPathBar, QWidget* parent = nullptr);
    ~CZqChildFrame() override;

    CZqDocument* Document() const { return document_.get(); }
    CZqView* View() const { return view_; }
    CZqPathToolbar* PathBar() const { return pathBar_; }

private:
    std::unique_ptr<CZqDocument> document_;
    CZqView* view_;
    CZqPathToolbar* pathBar_;
};

}  // namespace orbvane
