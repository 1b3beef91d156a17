/*
 * Lays out a toolbar, a text control, an optional search bar and a status line in one widget, and
 * runs the bar's searches on the text control. Each search continues from the previous match, kept
 * in lastMatchStart_ and lastMatchEnd_, so repeated Down or Up clicks step through the matches in
 * that direction. The status line is refreshed on every caret or selection change of the control.
 */
#include "textview/CZqScintillaView.h"

#include "textview/CZqBuiltInSearchWindow.h"
#include "textview/CZqTextControl.h"
#include "textview/TextCaretStatus.h"

#include <QLabel>
#include <QToolBar>

namespace orbvane {

CZqScintillaView::CZqScintillaView(QWidget* parent) : QWidget(parent)
{
    toolBar_ = new QToolBar(this);
    toolBar_->setIconSize(QSize(16, 16));
    text_ = new CZqTextControl(TextAppearance::FromSettings(), this);
    searchBar_ = new CZqBuiltInSearchWindow(this);
    // Hidden until ToggleSearchBar shows it; LayOut reserves the bar's height only while it is
    // visible.
    searchBar_->hide();
    status_ = new QLabel(this);
    status_->setContentsMargins(4, 0, 4, 0);

    connect(searchBar_, &CZqBuiltInSearchWindow::SearchRequested, this,
            [this](const TextSearchRequest& request) { SearchText(request); });
    connect(searchBar_, &CZqBuiltInSearchWindow::FindToggleRequested, this, &CZqScintillaView::ToggleSearchBar);
    connect(text_, &QsciScintilla::cursorPositionChanged, this, &CZqScintillaView::UpdateStatusLine);
    connect(text_, &QsciScintilla::selectionChanged, this, &CZqScintillaView::UpdateStatusLine);
    // Filled once here, because no caret signal has fired yet.
    UpdateStatusLine();
}

void CZqScintillaView::ToggleSearchBar()
{
    if (searchBar_->isVisible()) {
        searchBar_->hide();
        text_->setFocus();
    } else {
        searchBar_->show();
        searchBar_->setFocus();
    }
    // Laid out again after the visibility change, so the text control grows or shrinks by the
    // bar's height.
    LayOut();
}

int CZqScintillaView::SearchText(const TextSearchRequest& request)
{
    if (request.Text.isEmpty())
        return -1;
    const int32_t length = int32_t(text_->ByteLength());
    // Forward searches run from the end of the last match to the end of the text, so the same
    // match is not found twice.
    int32_t from = lastMatchEnd_;
    int32_t to = length;
    if (!request.Forward) {
        // Backward searches run from the start of the last match down to 0. For example, after a
        // match at bytes 10 to 14 the next search covers 10 to 0. With no earlier match, or one at
        // byte 0, they start from the end of the text.
        from = lastMatchStart_ < 1 ? length : lastMatchStart_;
        to = 0;
    }
    // A target whose start lies after its end is searched backwards.
    text_->SendScintilla(QsciScintillaBase::SCI_SETSEARCHFLAGS, request.MatchCase ? QsciScintillaBase::SCFIND_MATCHCASE : 0);
    text_->SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, from);
    text_->SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, to);
    const long found = text_->SendScintilla(QsciScintillaBase::SCI_SEARCHINTARGET,
                                            static_cast<unsigned long>(request.Text.size()), request.Text.constData());
    if (found < 0) {
        // Both are reset to 0 after a miss, so the next forward search starts at the top and the
        // next backward search starts at the end. The search wraps only after one miss.
        lastMatchStart_ = lastMatchEnd_ = 0;
        return -1;
    }
    // A successful search moves the target onto the match, so reading the target back gives the
    // match's byte bounds.
    lastMatchStart_ = int32_t(text_->SendScintilla(QsciScintillaBase::SCI_GETTARGETSTART));
    lastMatchEnd_ = int32_t(text_->SendScintilla(QsciScintillaBase::SCI_GETTARGETEND));
    text_->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, lastMatchStart_);
    text_->SelectBytes(lastMatchStart_, lastMatchEnd_);
    return int(found);
}

void CZqScintillaView::AppendText(const QByteArray& bytes)
{
    // The control's read-only state is put back afterwards, so appending never leaves a read-only
    // view writable.
    const bool readOnly = text_->isReadOnly();
    text_->setReadOnly(false);
    text_->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
    text_->SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
    text_->setReadOnly(readOnly);
}

void CZqScintillaView::resizeEvent(QResizeEvent*)
{
    LayOut();
}

void CZqScintillaView::LayOut()
{
    const int w = width();
    int y = 0;
    int h = height();
    const int toolBarHeight = toolBar_->sizeHint().height();
    toolBar_->setGeometry(0, 0, w, toolBarHeight);
    y = toolBarHeight + 1;
    h -= toolBarHeight + 1;
    const int statusHeight = status_->sizeHint().height();
    h -= statusHeight;
    status_->setGeometry(0, y + h, w, statusHeight);
    if (searchBar_->isVisible()) {
        h -= CZqBuiltInSearchWindow::kHeight;
        searchBar_->setGeometry(0, y + h, w, CZqBuiltInSearchWindow::kHeight);
    }
    // qMax keeps the height at zero or more when the widget is smaller than its fixed parts.
    text_->setGeometry(0, y, w, qMax(0, h));
}

void CZqScintillaView::UpdateStatusLine()
{
    const TextCaretStatus s = TextCaretStatusOf(*text_, false);
    status_->setText(FormatTextCaretStatus(s));
}

}  // namespace orbvane
