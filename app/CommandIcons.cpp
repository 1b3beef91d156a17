/*
 * Maps a command id to one of the style's standard icons. Several commands share a picture, and
 * any id without a case gets an empty QIcon.
 */
#include "CommandIcons.h"

#include "CommandIds.h"

#include <QStyle>

QIcon CommandIcon(int id, const QStyle* style)
{
    // Assigned in every case that reaches standardIcon; the default branch returns before the
    // variable is read.
    QStyle::StandardPixmap pixmap;
    switch (id) {
    case CmdFileNew: pixmap = QStyle::SP_FileIcon; break;
    case CmdFileOpen: pixmap = QStyle::SP_DialogOpenButton; break;
    case CmdFileClose:
    case CmdTabClose: pixmap = QStyle::SP_DialogCloseButton; break;
    case CmdFileSave:
    case CmdFileSaveAs:
    case CmdFileSaveAll: pixmap = QStyle::SP_DialogSaveButton; break;
    case CmdExit: pixmap = QStyle::SP_DialogCancelButton; break;
    case CmdViewAsHex: pixmap = QStyle::SP_FileDialogDetailedView; break;
    case CmdViewAsText: pixmap = QStyle::SP_FileDialogContentsView; break;
    case CmdWebGet: pixmap = QStyle::SP_ArrowDown; break;
    case CmdUndo: pixmap = QStyle::SP_ArrowBack; break;
    case CmdRedo: pixmap = QStyle::SP_ArrowForward; break;
    case CmdPaste: pixmap = QStyle::SP_DialogApplyButton; break;
    case CmdFind:
    case CmdFindInFolders:
    case CmdFindInProject: pixmap = QStyle::SP_FileDialogContentsView; break;
    case CmdGoTo: pixmap = QStyle::SP_ArrowRight; break;
    case CmdSetBookmark: pixmap = QStyle::SP_DialogYesButton; break;
    case CmdNextBookmark: pixmap = QStyle::SP_ArrowDown; break;
    case CmdPreviousBookmark: pixmap = QStyle::SP_ArrowUp; break;
    case CmdPluginGallery: pixmap = QStyle::SP_ComputerIcon; break;
    case CmdNewHorizontalTabGroup: pixmap = QStyle::SP_TitleBarShadeButton; break;
    case CmdNewVerticalTabGroup: pixmap = QStyle::SP_TitleBarUnshadeButton; break;
    case CmdTabCloseAllButThis:
    case CmdTabCloseAll: pixmap = QStyle::SP_DialogDiscardButton; break;
    case CmdTabFileProperties: pixmap = QStyle::SP_FileDialogInfoView; break;
    case CmdTabOpenContainingFolder: pixmap = QStyle::SP_DirOpenIcon; break;
    case CmdHelp: pixmap = QStyle::SP_DialogHelpButton; break;
    case CmdAbout: pixmap = QStyle::SP_MessageBoxInformation; break;
    case CmdOpenHeaderFile: pixmap = QStyle::SP_FileDialogNewFolder; break;
    case CmdSwitchByteOrder:
    case CmdSwitchNumberFormat: pixmap = QStyle::SP_BrowserReload; break;
    // The empty icon is returned before the style is touched, so only known ids need a non-null
    // style.
    default: return QIcon();
    }
    // The icon comes from the style passed in, so it follows that style's look.
    return style->standardIcon(pixmap);
}
