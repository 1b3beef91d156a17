#pragma once
// The two typing modes, always each other's opposite: the hex view types over bytes
// while the text view inserts, until the Insert key swaps them.
#include <QObject>

namespace orbvane {

class TypingModes : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool HexOverwrite() const { return hexOverwrite_; }
    bool TextOvertype() const { return !hexOverwrite_; }

signals:
    void Changed(bool hexOverwrite, bool textOvertype);

protected:
    // Installed on the application: Insert without Ctrl or Shift flips both modes; the
    // key then goes on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool hexOverwrite_ = true;
};

}  // namespace orbvane
