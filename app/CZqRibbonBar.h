#pragma once
// The ribbon: the application button, a tab per command area, groups of command buttons
// and, at the right of every tab, the logo. Double-clicking a tab minimises it.
#include "commands/CommandId.h"
#include <QWidget>
#include <functional>

class QAction;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace orbvane {

class CZqPluginGallery;
class RecentFileList;

class CZqRibbonBar : public QWidget {
    Q_OBJECT
public:
    // actionFor: the frame's action of a command id (every id of the layout has one).
    explicit CZqRibbonBar(std::function<QAction*(CommandId)> actionFor, QWidget* parent = nullptr);

    QTabBar* TabBar() const { return tabBar_; }
    QToolButton* ApplicationButton() const { return appButton_; }
    QToolButton* OpenButton() const { return openButton_; }
    QComboBox* UrlBox() const { return urlBox_; }
    QComboBox* ProxyModeBox() const { return proxyModeBox_; }
    QComboBox* ProxyAddressBox() const { return proxyAddressBox_; }
    CZqPluginGallery* PluginGallery() const { return pluginGallery_; }
    // "Python needs to be installed..." beside the gallery, added once.
    void ShowPythonMissingNotice();
    QLabel* PythonMissingNotice() const { return pythonNotice_; }
    // The button of a command on the tab pages (the first one found), or nullptr.
    QToolButton* ButtonFor(CommandId id) const;

    bool IsOpenButtonSplit() const { return openIsSplit_; }
    // Split when it is plain now or the list's first entry is there; plain otherwise.
    void RebuildOpenButton(const RecentFileList& recent);

    bool IsMinimized() const;
    void SetMinimized(bool minimized);

signals:
    // Commands of the ribbon's own menus (the recent files).
    void CommandRequested(CommandId id);

private:
    QWidget* BuildPage(int tabIndex);
    QToolButton* AddButton(QWidget* parent, CommandId id, bool large);

    std::function<QAction*(CommandId)> actionFor_;
    QTabBar* tabBar_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QToolButton* appButton_ = nullptr;
    QToolButton* openButton_ = nullptr;
    QComboBox* urlBox_ = nullptr;
    QComboBox* proxyModeBox_ = nullptr;
    QComboBox* proxyAddressBox_ = nullptr;
    CZqPluginGallery* pluginGallery_ = nullptr;
    QHBoxLayout* pluginColumns_ = nullptr;
    QLabel* pythonNotice_ = nullptr;
    bool openIsSplit_ = false;
};

}  // namespace orbvane
