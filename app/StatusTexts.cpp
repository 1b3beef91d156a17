/*
 * Builds the status bar's texts: the selection pane's offset and length in hex and decimal, and
 * each message id's string, with the help text for every id not handled.
 */
#include "app/StatusTexts.h"

namespace orbvane {

QString HexSelectionStatus(int64_t start, int64_t length)
{
    // Hex is uppercase without a prefix, so start 255 and length 16 give "Offset FFh (255)
    // Length 10h (16)".
    return QStringLiteral("Offset %1h (%2)    Length %3h (%4)")
        .arg(QString::number(start, 16).toUpper())
        .arg(start)
        .arg(QString::number(length, 16).toUpper())
        .arg(length);
}

QString StatusMessageText(int id)
{
    switch (id) {
    case MsgConnecting:
        return QStringLiteral("Connecting to Webserver, please wait...");
    case MsgSearchingFiles:
        return QStringLiteral("Searching files, please wait ...");
    default:
        return QStringLiteral("Press F1 for help");
    }
}

bool IsStickyStatusMessage(int id)
{
    // Exactly the two ids that have their own text in StatusMessageText; MsgReady and every
    // unknown id are not sticky.
    return id == MsgConnecting || id == MsgSearchingFiles;
}

}  // namespace orbvane
