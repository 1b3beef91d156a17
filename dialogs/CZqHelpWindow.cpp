#include "dialogs/CZqHelpWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace orbvane {

namespace {

// The guide is a few hundred kilobytes; a file far larger is not the guide.
constexpr qint64 kLargestGuide = qint64(16) << 20;

}  // namespace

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
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // Qt's rich text draws no background for the guide's <header> banner, so the banner's
        // white title would vanish on white: here the banner's rules are left out, and its
        // texts take the page's own colours.
        QString html = QString::fromUtf8(file.read(kLargestGuide));
        const qsizetype styleEnd = html.indexOf(QStringLiteral("</style>"));
        if (styleEnd > 0) {
            QString style = html.left(styleEnd);
            style.remove(QRegularExpression(QStringLiteral("\\bheader[^{}]*\\{[^}]*\\}")));
            html.replace(0, styleEnd, style);
        }
        browser_->document()->setBaseUrl(QUrl::fromLocalFile(path));
        browser_->setSearchPaths({QFileInfo(path).absolutePath()});
        browser_->setHtml(html);
    }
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
