#pragma once
// The user guide in a window of the program's own, for systems where no browser can be
// started: the guide is plain HTML that QTextBrowser shows well enough, its links included.
#include <QDialog>
#include <QString>

class QTextBrowser;

namespace orbvane {

class CZqHelpWindow : public QDialog {
    Q_OBJECT
public:
    // Shows the guide at `path`; loading it is Loaded()'s to say.
    CZqHelpWindow(QWidget* owner, const QString& path);

    bool Loaded() const;
    QTextBrowser* Browser() const { return browser_; }

private:
    QTextBrowser* browser_ = nullptr;
};

}  // namespace orbvane
