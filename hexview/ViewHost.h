#pragma once
// What a view needs from the window that holds all views (the main frame).
#include <QList>

namespace orbvane {

class CZqView;

class IViewHost {
public:
    virtual ~IViewHost() = default;
    // The open views in tab order.
    virtual QList<CZqView*> OpenViews() const = 0;
    // Closes a view's tab (with the save prompt where the document asks for it).
    virtual bool CloseView(CZqView* view) = 0;
};

}  // namespace orbvane
