#pragma once
// How wide the plugin gallery on the ribbon may be: two rows of items, as many columns as
// the frame leaves room for, and a scroll bar when the items do not fit in two rows.
namespace orbvane {

constexpr int kPluginItemWidth = 108;
constexpr int kPluginItemHeight = 28;
constexpr int kPluginGalleryHeight = 60;

struct PluginGallerySize {
    bool resize = false;  // false: leave the gallery as it is
    int width = 0;
    int height = 0;
    bool scroll = false;
};

// frameWidth: the frame's client width; items: plugins listed; scrollBarWidth: the style's.
inline PluginGallerySize SizePluginGallery(int frameWidth, int items, int scrollBarWidth)
{
    PluginGallerySize size;
    if (frameWidth < 257)
        return size;
    const int available = frameWidth < 431 ? 174 : frameWidth - 256;
    const int fit = available / kPluginItemWidth;
    const int forTwoRows = (items + 1) / 2;
    int width = (fit < forTwoRows ? fit : forTwoRows) * kPluginItemWidth;
    size.scroll = 2 * fit < items;
    if (size.scroll)
        width += scrollBarWidth;
    size.resize = true;
    size.width = (available < width ? fit * kPluginItemWidth : width) + 2;
    size.height = kPluginGalleryHeight;
    return size;
}

}  // namespace orbvane
