#pragma once
// Small look-ups over built navigation trees.
#include "formats/NavigationItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orbvane {

inline std::vector<std::string> Labels(const NavigationItem& item)
{
    std::vector<std::string> labels;
    for (const NavigationItem& child : item.children)
        labels.push_back(child.label);
    return labels;
}

// The first child with this label; fails the test when there is none.
inline const NavigationItem& Child(const NavigationItem& item, const std::string& label)
{
    for (const NavigationItem& child : item.children) {
        if (child.label == label)
            return child;
    }
    static NavigationItem missing;
    ADD_FAILURE() << "no child '" << label << "' under '" << item.label << "'";
    return missing;
}

inline size_t CountItems(const NavigationItem& item)
{
    size_t n = 1;
    for (const NavigationItem& child : item.children)
        n += CountItems(child);
    return n;
}

inline std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace orbvane
