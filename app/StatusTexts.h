#pragma once
// Texts of the status bar panes.
#include <QString>
#include <cstdint>

namespace orbvane {

// "Offset %Xh (%d)    Length %Xh (%d)"
QString HexSelectionStatus(int64_t start, int64_t length);
// The string of a status message id (57345 "Press F1 for help" for unknown ids).
QString StatusMessageText(int id);
// Messages that stay shown until replaced, whatever else asks to be shown.
bool IsStickyStatusMessage(int id);

enum StatusMessageId {
    MsgReady = 57345,
    MsgConnecting = 7200,
    MsgSearchingFiles = 7201,
};

}  // namespace orbvane
