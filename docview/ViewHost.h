#pragma once
// What a view needs from the window that holds all views (the main frame).
#include <QList>

class QMenu;

namespace orbvane {

class CZqView;

class IViewHost {
public:
    virtual ~IViewHost() = default;
    // The open views in tab order.
    virtual QList<CZqView*> OpenViews() const = 0;
    // Closes a view's tab (with the save prompt where the document asks for it).
    virtual bool CloseView(CZqView* view) = 0;
    // Fills the "Plugins" submenu of a context menu: one entry per plugin, and the popup
    // enabled only when there is one.
    virtual void FillPluginMenu(QMenu& popup);
};

}  // namespace orbvane
