#include "app/TypingModes.h"

#include <QKeyEvent>
#include <QWidget>

namespace orbvane {

bool TypingModes::eventFilter(QObject* watched, QEvent* event)
{
    // Key events reach the filter once per widget they propagate through; count the
    // one sent to the focus widget only.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->hasFocus()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Insert && !(key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
            hexOverwrite_ = !hexOverwrite_;
            emit Changed(HexOverwrite(), TextOvertype());
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace orbvane
