#pragma once
// What a document needs from the view that shows it and from the user.
#include "ContentSniffer.h"

#include <QString>

class IDocumentHost {
public:
    virtual ~IDocumentHost() = default;
    virtual ViewMode GetViewMode() const = 0;
    // Switches the visible control keeping the selection's offsets, and tells the frame.
    virtual void SetViewMode(ViewMode mode) = 0;
    // After a load: caret to offset 0 in the hex column, empty selection, rows recomputed.
    virtual void ResetAfterLoad() = 0;
};

class IDocumentPrompts {
public:
    virtual ~IDocumentPrompts() = default;
    // "The File is write-protected, remove the protection?"; true for "Yes".
    virtual bool AskRemoveWriteProtection(const QString& path) = 0;
    // The "Save as" dialog; an empty path when cancelled.
    virtual QString AskSaveAsPath(const QString& proposedName) = 0;
    virtual void ShowError(const QString& message) = 0;
};
