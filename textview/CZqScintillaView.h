#pragma once
// A small text view for the panes (script editor, output): a toolbar given by the owner,
// a text control, the search bar behind "Find", and a status line with the caret position.
#include "textview/TextSearchRequest.h"

#include <QWidget>

class QLabel;
class QToolBar;

namespace orbvane {

class CZqBuiltInSearchWindow;
class CZqTextControl;

class CZqScintillaView : public QWidget {
    Q_OBJECT
public:
    explicit CZqScintillaView(QWidget* parent = nullptr);

    CZqTextControl* TextControl() const { return text_; }
    QToolBar* ToolBar() const { return toolBar_; }
    CZqBuiltInSearchWindow* SearchBar() const { return searchBar_; }
    QLabel* StatusLine() const { return status_; }

    // Command 57636 "Find": shows the search bar with the focus, or hides it.
    void ToggleSearchBar();
    // The match's position, or -1 (then nothing changes but the remembered match).
    int SearchText(const TextSearchRequest& request);
    // Appends bytes at the end even while the control is read-only, and scrolls to them.
    void AppendText(const QByteArray& bytes);

    int32_t LastMatchStart() const { return lastMatchStart_; }
    int32_t LastMatchEnd() const { return lastMatchEnd_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayOut();
    void UpdateStatusLine();

    QToolBar* toolBar_ = nullptr;
    CZqTextControl* text_ = nullptr;
    CZqBuiltInSearchWindow* searchBar_ = nullptr;
    QLabel* status_ = nullptr;
    int32_t lastMatchStart_ = 0;
    int32_t lastMatchEnd_ = 0;
};

}  // namespace orbvane
