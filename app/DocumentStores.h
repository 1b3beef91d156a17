#pragma once
// How each document is stored. A file's size and first bytes choose: the mapped store for
// large or binary files, the text component's store for the rest, read on a thread of its own
// when it is large. New and downloaded documents get the text store (with style bytes when
// their text is worth colouring).
#include "document/StoreChoice.h"

#include <QString>

#include <memory>

namespace orbvane {

class CZqDocument;
class IDocumentPrompts;

// An empty document on a store of that kind, asking its questions through prompts and
// keeping its bookmarks in the settings' bookmark folder.
std::unique_ptr<CZqDocument> MakeDocument(StoreKind kind, IDocumentPrompts* prompts);

struct OpenPlan {
    QString path;  // absolute
    StoreKind kind = StoreKind::StyledText;
    bool inBackground = false;
};
// An unreadable file gets the styled text store; opening it reports why.
OpenPlan PlanOpen(const QString& path);

}  // namespace orbvane
