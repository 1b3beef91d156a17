#pragma once
// What a document needs from the user: the questions of a save and the error reports.
#include <QString>

namespace orbvane {

class IDocumentPrompts {
public:
    virtual ~IDocumentPrompts() = default;
    // "The File is write-protected, remove the protection?"; true for "Yes".
    virtual bool AskRemoveWriteProtection(const QString& path) = 0;
    // The "Save as" dialog; an empty path when cancelled.
    virtual QString AskSaveAsPath(const QString& proposedName) = 0;
    virtual void ShowError(const QString& message) = 0;
    // Another program changed the file since the document read or wrote it (cutShort: it
    // made it shorter than the bytes the document shows from it in place). True to write over
    // it anyway; false leads to Save As. Without an answer nothing is written over it.
    virtual bool AskSaveOverChangedFile(const QString& path, bool cutShort)
    {
        (void)path;
        (void)cutShort;
        return false;
    }
};

}  // namespace orbvane
