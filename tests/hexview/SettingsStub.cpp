// Stand-in for the settings library with the default values, until it is linked in.
#include "Settings.h"

Settings& GetSettings()
{
    static Settings settings;
    return settings;
}

void SaveSettings() {}

ColorRef GetColor(int index)
{
    switch (index) {
    case 0: return Rgb(255, 255, 255);
    case 6: return Rgb(76, 83, 92);
    case 23: return Rgb(192, 192, 192);
    case 26: return Rgb(0, 0, 0);
    case 32: return Rgb(64, 64, 64);
    case 33: return Rgb(236, 236, 236);
    default: return 0;
    }
}
