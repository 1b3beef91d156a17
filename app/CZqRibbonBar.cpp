#include "app/CZqRibbonBar.h"

#include "app/CZqPluginGallery.h"

#include "app/CZqRibbonLogo.h"
#include "app/RecentFileList.h"
#include "commands/CommandId.h"
#include "commands/RibbonLayout.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace orbvane {

namespace {

constexpr int kWebBoxWidth = 320;
constexpr int kSmallPerColumn = 3;

bool IsLarge(RibbonControlKind kind)
{
    return kind == RibbonControlKind::Large || kind == RibbonControlKind::SplitButton ||
           kind == RibbonControlKind::Popup || kind == RibbonControlKind::OpenButton ||
           kind == RibbonControlKind::Gallery;
}

QComboBox* MakeWebBox(QWidget* parent, bool editable, const QString& cue)
{
    auto* box = new QComboBox(parent);
    box->setEditable(editable);
    box->setFixedWidth(kWebBoxWidth);
    if (editable) {
        box->setInsertPolicy(QComboBox::InsertAtTop);
        box->lineEdit()->setPlaceholderText(cue);
    }
    return box;
}

}  // namespace

CZqRibbonBar::CZqRibbonBar(std::function<QAction*(CommandId)> actionFor, QWidget* parent)
    : QWidget(parent), actionFor_(std::move(actionFor))
{
    setObjectName(QStringLiteral("ribbon"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    appButton_ = new QToolButton(this);
    appButton_->setText(QStringLiteral("&File"));
    appButton_->setPopupMode(QToolButton::InstantPopup);
    appButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    appButton_->setStyleSheet(QStringLiteral(
        "QToolButton { background: #2b579a; color: white; padding: 3px 14px; border: none; }"
        "QToolButton::menu-indicator { image: none; }"));
    auto* appMenu = new QMenu(appButton_);
    for (CommandId id : ApplicationMenuCommands())
        appMenu->addAction(actionFor_(id));
    appButton_->setMenu(appMenu);
    top->addWidget(appButton_);

    tabBar_ = new QTabBar(this);
    tabBar_->setDrawBase(false);
    tabBar_->setExpanding(false);
    top->addWidget(tabBar_);
    top->addStretch(1);
    layout->addLayout(top);

    pages_ = new QStackedWidget(this);
    const auto& tabs = RibbonTabs();
    for (int i = 0; i < int(tabs.size()); ++i) {
        tabBar_->addTab(QString::fromLatin1(tabs[i].caption));
        pages_->addWidget(BuildPage(i));
    }
    layout->addWidget(pages_);
    connect(tabBar_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
    connect(tabBar_, &QTabBar::tabBarDoubleClicked, this, [this] { SetMinimized(!IsMinimized()); });
    connect(tabBar_, &QTabBar::tabBarClicked, this, [this] {
        if (IsMinimized())
            SetMinimized(false);
    });
}

QWidget* CZqRibbonBar::BuildPage(int tabIndex)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("ribbonPage"));
    page->setStyleSheet(QStringLiteral("#ribbonPage { background: #f3f3f3; border-bottom: 1px solid #c8c8c8; }"));
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    for (const RibbonGroup& group : RibbonTabs()[tabIndex].groups) {
        auto* frame = new QFrame(page);
        frame->setFrameShape(QFrame::NoFrame);
        auto* outer = new QVBoxLayout(frame);
        outer->setContentsMargins(2, 0, 2, 0);
        outer->setSpacing(0);
        auto* columns = new QHBoxLayout;
        columns->setSpacing(2);
        QVBoxLayout* smallColumn = nullptr;
        int smallCount = 0;
        for (const RibbonControl& control : group.controls) {
            if (control.kind == RibbonControlKind::Gallery) {
                smallColumn = nullptr;
                pluginGallery_ = new CZqPluginGallery(frame);
                pluginGallery_->setProperty("commandId", Id(control.id));
                pluginColumns_ = columns;
                columns->addWidget(pluginGallery_, 0, Qt::AlignTop);
                continue;
            }
            if (IsLarge(control.kind)) {
                smallColumn = nullptr;
                QToolButton* button = AddButton(frame, control.id, true);
                if (control.kind == RibbonControlKind::SplitButton || control.kind == RibbonControlKind::Popup) {
                    auto* menu = new QMenu(button);
                    for (CommandId item : control.items)
                        menu->addAction(actionFor_(item));
                    button->setMenu(menu);
                    button->setPopupMode(control.kind == RibbonControlKind::SplitButton ? QToolButton::MenuButtonPopup
                                                                                        : QToolButton::InstantPopup);
                }
                if (control.kind == RibbonControlKind::OpenButton)
                    openButton_ = button;
                columns->addWidget(button, 0, Qt::AlignTop);
                continue;
            }
            if (!smallColumn || control.newColumn || smallCount == kSmallPerColumn) {
                smallColumn = new QVBoxLayout;
                smallColumn->setSpacing(2);
                columns->addLayout(smallColumn);
                smallCount = 0;
            }
            QWidget* widget = nullptr;
            switch (control.kind) {
            case RibbonControlKind::UrlBox:
                widget = urlBox_ = MakeWebBox(frame, true, QStringLiteral("Enter a URL here"));
                break;
            case RibbonControlKind::ProxyModeBox:
                widget = proxyModeBox_ = MakeWebBox(frame, false, QString());
                proxyModeBox_->addItems({QStringLiteral("Use System Proxy"), QStringLiteral("Direct"),
                                         QStringLiteral("Use Custom Proxy")});
                break;
            case RibbonControlKind::ProxyAddressBox:
                widget = proxyAddressBox_ = MakeWebBox(frame, true, QStringLiteral("Enter your proxy as [Server:Port] here"));
                break;
            default:
                widget = AddButton(frame, control.id, false);
                break;
            }
            widget->setProperty("commandId", Id(control.id));
            smallColumn->addWidget(widget);
            ++smallCount;
        }
        for (int i = 0; i < columns->count(); ++i)
            if (QLayout* column = columns->itemAt(i)->layout())
                static_cast<QVBoxLayout*>(column)->addStretch(1);
        outer->addLayout(columns, 1);
        auto* caption = new QLabel(QString(group.caption).remove('&'), frame);
        caption->setAlignment(Qt::AlignCenter);
        caption->setStyleSheet(QStringLiteral("color: #505050;"));
        outer->addWidget(caption);
        row->addWidget(frame);
        auto* separator = new QFrame(page);
        separator->setFrameShape(QFrame::VLine);
        separator->setStyleSheet(QStringLiteral("color: #d0d0d0;"));
        row->addWidget(separator);
    }
    row->addStretch(1);
    row->addWidget(new CZqRibbonLogo(actionFor_(CommandId::Logo), page));
    return page;
}

QToolButton* CZqRibbonBar::AddButton(QWidget* parent, CommandId id, bool large)
{
    auto* button = new QToolButton(parent);
    button->setDefaultAction(actionFor_(id));
    button->setAutoRaise(true);
    button->setProperty("commandId", Id(id));
    if (large) {
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(32, 32));
        button->setMinimumWidth(52);
    } else {
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(16, 16));
    }
    return button;
}

void CZqRibbonBar::ShowPythonMissingNotice()
{
    if (pythonNotice_ || !pluginColumns_)
        return;
    pythonNotice_ = new QLabel(pluginGallery_->parentWidget());
    pythonNotice_->setObjectName(QStringLiteral("pythonMissingNotice"));
    const QString address = QStringLiteral("https://www.python.org/downloads/");
    pythonNotice_->setText(QStringLiteral("Python needs to be installed - please visit <a href=\"%1\">%1</a>").arg(address));
    pythonNotice_->setOpenExternalLinks(true);
    pythonNotice_->setTextInteractionFlags(Qt::TextBrowserInteraction);
    pluginColumns_->addWidget(pythonNotice_, 0, Qt::AlignVCenter);
}

QToolButton* CZqRibbonBar::ButtonFor(CommandId id) const
{
    for (QToolButton* button : pages_->findChildren<QToolButton*>())
        if (button->property("commandId").toInt() == Id(id))
            return button;
    return nullptr;
}

void CZqRibbonBar::RebuildOpenButton(const RecentFileList& recent)
{
    openIsSplit_ = !openIsSplit_ || !recent.DisplayName(0).isEmpty();
    // The rebuild may come from an action of this very menu: it goes once that has returned.
    if (QMenu* old = openButton_->menu()) {
        openButton_->setMenu(nullptr);
        old->deleteLater();
    }
    openButton_->setPopupMode(QToolButton::DelayedPopup);
    if (!openIsSplit_)
        return;
    auto* menu = new QMenu(openButton_);
    for (int i = 0; i < recent.Size(); ++i) {
        const QString name = recent.DisplayName(i);
        if (name.isEmpty())
            break;
        QAction* entry = menu->addAction(name);
        entry->setData(Id(CommandId::RecentFileFirst) + i);
        entry->setToolTip(recent.Paths()[i]);
        connect(entry, &QAction::triggered, this, [this, i] { emit CommandRequested(CommandAt(CommandId::RecentFileFirst, i)); });
    }
    menu->setToolTipsVisible(true);
    openButton_->setMenu(menu);
    openButton_->setPopupMode(QToolButton::MenuButtonPopup);
}

bool CZqRibbonBar::IsMinimized() const
{
    return pages_->isHidden();
}

void CZqRibbonBar::SetMinimized(bool minimized)
{
    pages_->setHidden(minimized);
}

}  // namespace orbvane
