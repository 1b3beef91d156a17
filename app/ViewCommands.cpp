#include "ViewCommands.h"

#include "CZqTextControl.h"
#include "CZqView.h"
#include "CommandIds.h"

#include <QFileInfo>
#include <algorithm>

std::pair<int64_t, int64_t> ViewSelection(const CZqView& view)
{
    const CZqTextControl* text = view.TextControl();
    const long a = text->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    const long b = text->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
    return {std::min(a, b), std::max(a, b)};
}

bool ViewCommandEnabled(const CZqView& view, int command)
{
    const CZqTextControl* text = view.TextControl();
    switch (command) {
    case CmdUndo:
        return text->CanUndo();
    case CmdRedo:
        return text->CanRedo();
    case CmdCut:
        return text->hasSelectedText() && !text->isReadOnly();
    case CmdCopy:
        return text->hasSelectedText();
    case CmdPaste:
        return !text->isReadOnly();
    case CmdSelectAll:
        return true;
    default:
        // Find, go to, bookmarks and file properties belong to the view's own commands.
        return false;
    }
}

void RunViewCommand(CZqView& view, int command)
{
    if (!ViewCommandEnabled(view, command))
        return;
    CZqTextControl* text = view.TextControl();
    switch (command) {
    case CmdUndo:
        text->Undo();
        break;
    case CmdRedo:
        text->Redo();
        break;
    case CmdCut:
        text->cut();
        break;
    case CmdCopy:
        text->copy();
        break;
    case CmdPaste:
        text->paste();
        break;
    case CmdSelectAll:
        text->selectAll();
        break;
    default:
        break;
    }
}

bool ViewPathIsExistingFile(const CZqView& view)
{
    const QString& path = view.Document()->GetPathName();
    return !path.isEmpty() && QFileInfo(path).isFile();
}
