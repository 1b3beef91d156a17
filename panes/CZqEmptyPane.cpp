/*
 * Points the placeholder at a document so that its byte and bookmark changes, like each SetTarget
 * call, count as refreshes of the last view passed in.
 */
#include "panes/CZqEmptyPane.h"

#include "document/CZqDocument.h"

namespace orbvane {

void CZqEmptyPane::SetTarget(CZqDocument* document, CZqView* view)
{
    if (document != document_) {
        disconnect(bytes_);
        disconnect(bookmarks_);
        document_ = document;
        if (document) {
            bytes_ = connect(document, &CZqDocument::BytesChanged, this, [this] { RefreshFor(view_); });
            bookmarks_ = connect(document, &CZqDocument::BookmarksChanged, this, [this] { RefreshFor(view_); });
        }
    }
    // This counts as a refresh even when neither the document nor the view changed.
    RefreshFor(view);
}

}  // namespace orbvane
