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
    a.Comment = ToQColor(GetColor(ColorRole::Comment));
    a.Keyword = ToQColor(GetColor(ColorRole::Keyword));
    a.Identifier = ToQColor(GetColor(ColorRole::Identifier));
    a.Number = ToQColor(GetColor(ColorRole::Number));
    a.Operator = ToQColor(GetColor(ColorRole::Operator));
    a.Preprocessor = ToQColor(GetColor(ColorRole::Preprocessor));
    a.String = ToQColor(GetColor(ColorRole::String));
    a.Functions = ToQColor(GetColor(ColorRole::Functions));
    a.Tags = ToQColor(GetColor(ColorRole::Tags));
    a.Attributes = ToQColor(GetColor(ColorRole::Attributes));
    return a;
}

}  // namespace orbvane
