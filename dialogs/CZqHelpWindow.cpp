#include "dialogs/CZqHelpWindow.h"

#include <QDir>
#include <QLabel>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace orbvane {

CZqHelpWindow::CZqHelpWindow(QWidget* owner, const QString& path) : QDialog(owner)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Orbvane Help"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* where = new QLabel(QStringLiteral("No web browser could be started; the guide is %1")
                                 .arg(QDir::toNativeSeparators(path)),
                             this);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    where->setWordWrap(true);
    browser_ = new QTextBrowser(this);
    // Links to the web go to a browser if one ever starts; the guide's own anchors stay here.
    browser_->setOpenExternalLinks(true);
    browser_->setSource(QUrl::fromLocalFile(path));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(where);
    layout->addWidget(browser_, 1);
    resize(900, 700);
}

bool CZqHelpWindow::Loaded() const
{
    return !browser_->document()->isEmpty();
}

}  // namespace orbvane
