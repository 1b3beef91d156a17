#include "textview/TextAppearance.h"

#include "settings/Settings.h"
#include "settings/ToQColor.h"

namespace orbvane {

TextAppearance TextAppearance::FromSettings()
{
    const Settings& s = GetSettings();
    TextAppearance a;
    a.FontFace = s.DefaultFontFace;
    a.FontSize = s.DefaultFontSize;
    a.Text = ToQColor(GetColor(ColorRole::PlainText));
    a.Back = ToQColor(GetColor(ColorRole::Background));
    a.SelectionText = ToQColor(GetColor(ColorRole::SelectedTextFore));
    a.SelectionBack = ToQColor(GetColor(ColorRole::SelectedTextBack));
    a.LineNumbers = ToQColor(GetColor(ColorRole::LineNumbers));
    a.LineNumbersShown = s.ShowLineNumbers != 0;
    a.IndentationGuides = s.IndentationGuidesStyle;
    return a;
}

}  // namespace orbvane
