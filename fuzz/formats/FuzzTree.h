#pragma once
// Reads back every value of a built tree, as the pane would when it draws it.
#include "formats/NavigationItem.h"

namespace orbvane {

inline void TouchTree(const NavigationItem& item, const uint8_t* data, size_t size)
{
    volatile size_t sink = ItemValueText(item, data, size).size();
    (void)sink;
    for (const NavigationItem& child : item.children)
        TouchTree(child, data, size);
}

inline void TouchTree(const NavigationTree& tree, const uint8_t* data, size_t size)
{
    for (const NavigationItem& root : tree.roots)
        TouchTree(root, data, size);
}

}  // namespace orbvane
