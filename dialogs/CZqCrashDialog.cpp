#include "dialogs/CZqCrashDialog.h"

#include "crash/SmtpClient.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QInputDialog>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QThread>
#include <QVBoxLayout>

namespace orbvane {

namespace {

constexpr int kEntryHeight = 48;

class CrashListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), kEntryHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        if (selected)
            painter->fillRect(r, option.palette.highlight());
        const QPalette::ColorRole text = selected ? QPalette::HighlightedText : QPalette::Text;
        const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
        icon.paint(painter, QRect(r.left() + 4, r.top() + 8, 32, 32));
        const QString path = index.data(Qt::UserRole).toString();
        const int textLeft = r.left() + 44;
        const int width = r.right() - textLeft - 4;
        const QFontMetrics fm(option.font);
        painter->setPen(option.palette.color(text));
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->drawText(QRect(textLeft, r.top() + 6, width, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(bold).elidedText(QFileInfo(path).fileName(), Qt::ElideRight, width));
        painter->setFont(option.font);
        painter->drawText(QRect(textLeft, r.top() + 8 + fm.height(), width, fm.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(path, Qt::ElideMiddle, width));
        painter->restore();
    }
};

}  // namespace

CZqCrashList::CZqCrashList(QWidget* parent) : QListWidget(parent)
{
    setItemDelegate(new CrashListDelegate(this));
    setUniformItemSizes(true);
}

void CZqCrashList::AddFile(const QString& path)
{
    auto* item = new QListWidgetItem(QFileInfo(path).fileName(), this);
    item->setData(Qt::UserRole, path);
    item->setToolTip(path);
    QFileIconProvider icons;
    QIcon icon = icons.icon(QFileInfo(path));
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_FileIcon);
    item->setIcon(icon);
}

QString CZqCrashDialog::Headline()
{
    return QStringLiteral("Orbvane has encountered a problem and needs to close.\nWe are sorry for the inconvenience.");
}

QString CZqCrashDialog::Explanation()
{
    return QStringLiteral("If you were in the middle of something, your unsaved documents were kept: the next "
                          "start offers to restore them.\n\nPlease tell us about this problem.\nWe've created an "
                          "error report that you can send to us. It holds where the program stopped, its registers "
                          "and the list of files the program had loaded; the names of your files are replaced by "
                          "a hash unless you choose to send them. Details shows exactly what is sent.");
}

QString CZqCrashDialog::NoMailServerText()
{
    return QStringLiteral("No mail server is set for crash reports (the CrashReport section of the settings "
                          "file), so the report cannot be sent from here. Save it and send it yourself.");
}

SmtpMessage CZqCrashDialog::ComposeMessage() const
{
    const bool names = includePaths_->isChecked();
    return BuildCrashReportMessage(mail_, BuildCrashReportBody(version_, report_.Summary(names), Description()),
                                   QStringLiteral("CrashReport.dmp"), report_.Dump(names));
}

bool CZqCrashDialog::SaveReport(const QString& path, QString* error) const
{
    const QByteArray report = MessagePreview(ComposeMessage());
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(report) != report.size() || !out.commit()) {
        *error = out.errorString();
        return false;
    }
    return true;
}

void CZqCrashDialog::ShowDetails(bool shown)
{
    detailsView_->setVisible(shown);
    details_->setText(shown ? QStringLiteral("Hide Details") : QStringLiteral("Details"));
    if (shown) {
        RefreshDetails();
        // Room for a register line of the report (about 80 characters) and a screenful of it.
        const int wide = detailsView_->fontMetrics().horizontalAdvance(QString(84, QLatin1Char('0')));
        QRect room = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
        resize(qMin(qMax(width(), wide + 60), room.width()), qMin(qMax(height(), 820), room.height() - 40));
        // Still whole on the screen after growing.
        QRect frame = frameGeometry();
        frame.moveBottom(qMin(frame.bottom(), room.bottom()));
        frame.moveRight(qMin(frame.right(), room.right()));
        frame.moveTop(qMax(frame.top(), room.top()));
        frame.moveLeft(qMax(frame.left(), room.left()));
        move(frame.topLeft());
    }
}

void CZqCrashDialog::RefreshDetails()
{
    if (detailsView_->isVisible())
        detailsView_->setPlainText(QString::fromUtf8(MessagePreview(ComposeMessage())));
}

void CZqCrashDialog::AskAndSaveReport()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Report"),
                                                      QDir::home().filePath(QStringLiteral("CrashReport.txt")));
    if (path.isEmpty())
        return;
    QString error;
    if (!SaveReport(path, &error)) {
        QMessageBox::warning(this, windowTitle(), QStringLiteral("The report could not be saved to '%1':\n%2").arg(path, error));
        return;
    }
    accept();
}

CZqCrashDialog::CZqCrashDialog(const QString& dumpPath, const CrashReport& report, const MailSettings& mail,
                               const QString& version, QWidget* parent)
    : QDialog(parent), dumpPath_(dumpPath), report_(report), mail_(mail), version_(version)
{
    setWindowTitle(QStringLiteral("Orbvane CrashReport"));
    setObjectName(QStringLiteral("CrashDialog"));
    // 316 x 289 dialog units at the usual 8-point font.
    resize(474, 470);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);

    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);
    auto* headline = new QLabel(Headline(), this);
    QFont bold = headline->font();
    bold.setBold(true);
    headline->setFont(bold);
    headline->setWordWrap(true);
    top->addWidget(headline, 1);
    layout->addLayout(top);
    layout->addSpacing(14);  // the separating line is painted here

    auto* explanation = new QLabel(Explanation(), this);
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    layout->addSpacing(6);

    layout->addWidget(new QLabel(QStringLiteral("This report contains following file(s):"), this));
    list_ = new CZqCrashList(this);
    list_->setFixedHeight(kEntryHeight + 2 * list_->frameWidth() + 2);
    if (!dumpPath_.isEmpty())
        list_->AddFile(dumpPath_);
    layout->addWidget(list_);
    includePaths_ = new QCheckBox(QStringLiteral("Send the names of the files I had open (otherwise each is "
                                                 "replaced by a hash)"),
                                  this);
    layout->addWidget(includePaths_);
    layout->addSpacing(6);

    layout->addWidget(new QLabel(QStringLiteral("Describe what you were doing when the error occurred:"), this));
    description_ = new QPlainTextEdit(this);
    description_->setTabChangesFocus(true);
    // A little air above and below the text, as in a bordered edit box.
    description_->document()->setDocumentMargin(2 + description_->document()->documentMargin());
    layout->addWidget(description_, 1);

    detailsView_ = new QPlainTextEdit(this);
    detailsView_->setObjectName(QStringLiteral("CrashDetails"));
    detailsView_->setReadOnly(true);
    detailsView_->setLineWrapMode(QPlainTextEdit::NoWrap);
    detailsView_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    detailsView_->setVisible(false);
    layout->addWidget(detailsView_, 2);

    note_ = new QLabel(this);
    note_->setWordWrap(true);
    note_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    note_->setVisible(false);
    layout->addWidget(note_);

    auto* buttons = new QHBoxLayout;
    details_ = new QPushButton(QStringLiteral("Details"), this);
    details_->setCheckable(true);
    details_->setAutoDefault(false);
    buttons->addWidget(details_);
    buttons->addStretch(1);
    save_ = new QPushButton(QStringLiteral("Save Report..."), this);
    send_ = new QPushButton(QStringLiteral("Send"), this);
    exit_ = new QPushButton(QStringLiteral("Exit"), this);
    save_->setAutoDefault(false);
    send_->setAutoDefault(false);
    exit_->setDefault(true);
    buttons->addWidget(save_);
    buttons->addWidget(send_);
    buttons->addWidget(exit_);
    layout->addLayout(buttons);

    if (CanMailReports(mail_)) {
        connect(send_, &QPushButton::clicked, this, &CZqCrashDialog::Send);
    } else {
        // Send would try a domain that takes no mail and fail without a word.
        note_->setText(NoMailServerText());
        note_->setVisible(true);
        send_->setVisible(false);
    }
    connect(save_, &QPushButton::clicked, this, &CZqCrashDialog::AskAndSaveReport);
    connect(details_, &QPushButton::toggled, this, &CZqCrashDialog::ShowDetails);
    connect(includePaths_, &QCheckBox::toggled, this, &CZqCrashDialog::RefreshDetails);
    connect(description_, &QPlainTextEdit::textChanged, this, &CZqCrashDialog::RefreshDetails);
    connect(exit_, &QPushButton::clicked, this, &QDialog::reject);
    description_->setFocus();
}

CZqCrashDialog::~CZqCrashDialog()
{
    if (worker_) {
        // Every wait in the client is bounded, so this ends.
        worker_->wait();
        delete worker_;
    }
}

QString CZqCrashDialog::Description() const
{
    return description_->toPlainText();
}

void CZqCrashDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    // The line between the headline and the rest.
    const QLayoutItem* headline = layout()->itemAt(0);
    const int y = headline->geometry().bottom() + 7;
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(12, y, width() - 12, y);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(12, y + 1, width() - 12, y + 1);
}

void CZqCrashDialog::reject()
{
    // While the report goes out, closing waits for it (bounded) rather than cutting it off.
    if (worker_ && worker_->isRunning())
        return;
    QDialog::reject();
}

void CZqCrashDialog::Send()
{
    if (worker_)
        return;
    SmtpSecurity security{mail_.caFile, mail_.user, password_};
    if (!mail_.user.isEmpty() && password_.isNull()) {
        bool ok = false;
        const QString password =
            QInputDialog::getText(this, QStringLiteral("Mail Password"),
                                  QStringLiteral("Password of %1 at %2:").arg(mail_.user, mail_.relay.isEmpty() ? mail_.domain : mail_.relay),
                                  QLineEdit::Password, QString(), &ok);
        if (!ok)
            return;
        password_ = password;
        security.password = password;
        emit MailPasswordEntered(password);
    }
    send_->setEnabled(false);
    save_->setEnabled(false);
    exit_->setEnabled(false);
    includePaths_->setEnabled(false);
    description_->setReadOnly(true);
    note_->setVisible(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);

    const SmtpMessage message = ComposeMessage();
    const MailSettings mail = mail_;
    worker_ = QThread::create([this, message, mail, security] {
        QString error;
        const QVector<SmtpServer> servers = ResolveMailServers(mail, &error);
        SmtpClient client(mail.timeoutSeconds * 1000, security);
        sent_ = !servers.isEmpty() && client.Send(servers, message);
        sendError_ = sent_ ? QString() : (servers.isEmpty() ? error : client.LastError());
    });
    connect(worker_, &QThread::finished, this, [this] {
        QApplication::restoreOverrideCursor();
        worker_->deleteLater();
        worker_ = nullptr;
        emit SendFinished(sent_);
        if (sent_) {
            accept();
            return;
        }
        // The user decides what next: try again, save the report, or leave.
        note_->setText(QStringLiteral("The report was not sent: %1\nYou can save it and send it yourself.").arg(sendError_));
        note_->setVisible(true);
        send_->setEnabled(true);
        save_->setEnabled(true);
        exit_->setEnabled(true);
        includePaths_->setEnabled(true);
        description_->setReadOnly(false);
    });
    worker_->start();
}

}  // namespace orbvane
