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
};

}  // namespace orbvane
