/*
 * Shows and edits raw bytes in a QScintilla control, and adds syntax styling, folding, brace and
 * word highlights, line markers and a context menu. The constructor applies fixed settings, frees
 * the component's key bindings and applies the appearance, in that order. ChooseLexer picks a
 * lexer from the content and ChooseLexerForFileName picks one from a file's suffix. Both then call
 * ApplyStyleSet, which restyles only when styleSet_ changes, and ShowMargins. Each UI update
 * signal redraws the brace and word highlights. GoToLine is deferred while the control is hidden
 * and replayed after the control is shown.
 */
#include "textview/CZqTextControl.h"

#include "commands/CommandId.h"
#include "commands/CommandTable.h"
#include "document/LineLink.h"
#include "document/PathBytes.h"
#include "formats/DetectFormat.h"
#include "textview/ScintillaByteStore.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFont>
#include <QKeyEvent>
#include <QKeySequence>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <cstring>

namespace orbvane {

namespace {
using SB = QsciScintillaBase;

// Margins: symbols, line numbers, the two-marker margin, folding.
constexpr int kSymbolMargin = 0;
// Margin indices as passed to the SCI_*MARGIN*N calls; ApplyCreationSettings sets up four margins.
constexpr int kLineNumberMargin = 1;
constexpr int kMarkerMargin = 2;
constexpr int kFoldMargin = 3;
// One of the marker numbers 0 to 15 that ApplyCreationSettings defines as line backgrounds; it is
// given a colour of its own.
constexpr int kGoToMarker = 14;
// Both indicators fall in the range 21 to 31 that ApplyCreationSettings draws as rounded boxes
// under the text. MarkRanges restyles the bookmark one as a full box.
constexpr int kWordIndicator = 29;
constexpr int kBookmarkIndicator = 30;

// Styles of the lexers (the component's numbering).
constexpr int kStyleFoldDisplayText = 39;
namespace Cpp {
constexpr int Comment = 1, CommentLine = 2, CommentDoc = 3, Number = 4, Word = 5, String = 6, Character = 7,
              Preprocessor = 9, Operator = 10, Identifier = 11, StringEol = 12, Regex = 14, CommentLineDoc = 15,
              Word2 = 16;
}
namespace Html {
constexpr int Tag = 1, TagUnknown = 2, Attribute = 3, AttributeUnknown = 4, Number = 5, DoubleString = 6,
              SingleString = 7, Other = 8, Comment = 9, Entity = 10, TagEnd = 11, XmlStart = 12, XmlEnd = 13,
              Script = 14, Cdata = 17, Value = 19, XcComment = 20;
// Scripts inside the markup.
constexpr int JsStart = 40, JsDefault = 41, JsComment = 42, JsCommentLine = 43, JsCommentDoc = 44,
              JsNumber = 45, JsWord = 46, JsKeyword = 47, JsDoubleString = 48, JsSingleString = 49,
              JsSymbols = 50, JsStringEol = 51, JsRegex = 52;
}
namespace Py {
constexpr int Comment = 1, Number = 2, String = 3, Character = 4, Word = 5, Triple = 6, TripleDouble = 7,
              ClassName = 8, DefName = 9, Operator = 10, Identifier = 11, CommentBlock = 12;
}

namespace Vb {
constexpr int Comment = 1, Number = 2, Keyword = 3, String = 4, Preprocessor = 5, Operator = 6, Identifier = 7,
              Date = 8, StringEol = 9;
}

// Keyword set 0 of the C-family lexer for JavaScript, and keyword set 1 of the HTML lexer for its
// embedded scripts. Words are separated by single spaces.
const char kScriptKeywords[] =
    "true try catch finally break continue do for new this self void case default else function in return "
    "typeof while delete if switch var with false native throw String Number Object Date Math ";
const char kPythonKeywords[] =
    "and as assert break class continue def del elif else except exec finally for from global if import in "
    "is lambda not or pass print raise return try while with yield None True False";
// The Basic lexer compares lower-case words.
const char kBasicKeywords[] =
    "and as attribute boolean byref byte byval call case class const currency date declare dim do double each "
    "else elseif empty end enum erase error event exit false for friend function get global gosub goto if "
    "implements in integer is let lib like long loop me mod new next not nothing null object on option "
    "optional or paramarray preserve private property public raiseevent redim rem resume return select set "
    "single static step stop string sub then to true type typeof until variant wend while with withevents xor";

// Packs a colour in the component's order: red in the low byte, then green, then blue. Pure red
// gives 0x0000FF and pure blue gives 0xFF0000. Alpha is dropped.
long Rgb(const QColor& c)
{
    return long(c.red()) | (long(c.green()) << 8) | (long(c.blue()) << 16);
}
constexpr long Rgb(int r, int g, int b)
{
    return long(r) | (long(g) << 8) | (long(b) << 16);
}

bool IsBrace(int c)
{
    // The zero test is needed because strchr also finds the string's terminating zero, which would
    // make a NUL byte count as a brace.
    return c != 0 && std::strchr("[](){}", c) != nullptr;
}
}

CZqTextControl::CZqTextControl(const TextAppearance& appearance, QWidget* parent)
    : QsciScintilla(parent), appearance_(appearance)
{
    // Creation settings come first, because the appearance step sizes margins that they define.
    // lineNumbersSetUp_ is still false here, so the line-number margin stays at width 0 until
    // ShowMargins.
    ApplyCreationSettings();
    ReleaseComponentKeys();
    ApplyAppearance(appearance);
    // The component sends this on every caret move, scroll or content change, so both highlights
    // follow the caret.
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) { UpdateHighlights(); });
    // Only clicks in the fold margin count, and only on lines that head a fold block; other lines
    // have nothing to toggle.
    connect(this, &QsciScintillaBase::SCN_MARGINCLICK, this, [this](int position, int, int margin) {
        if (margin != kFoldMargin)
            return;
        const long line = SendScintilla(SB::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
        if (SendScintilla(SB::SCI_GETFOLDLEVEL, static_cast<unsigned long>(line)) & SB::SC_FOLDLEVELHEADERFLAG)
            SendScintilla(SB::SCI_TOGGLEFOLD, static_cast<unsigned long>(line));
    });
    // The line-number margin widens when the line count gains a digit.
    connect(this, &QsciScintilla::linesChanged, this, [this] {
        if (appearance_.LineNumbersShown && lineNumbersSetUp_)
            ResizeMargins();
    });
    // The position and modifiers are ignored; OnDoubleClick works from the clicked line alone.
    connect(this, &QsciScintillaBase::SCN_DOUBLECLICK, this, [this](int, int line, int) { OnDoubleClick(line); });
}

CZqTextControl::~CZqTextControl() = default;

void CZqTextControl::ReleaseComponentKeys()
{
    // The set is modified in place, so the control keeps these bindings until it is destroyed.
    QsciCommandSet* commands = standardCommands();
    auto unbind = [](QsciCommand* command) {
        command->setKey(0);
        command->setAlternateKey(0);
    };
    // A key the component binds is claimed before the window's shortcuts are matched: Ctrl+T
    // would transpose two lines instead of switching views. The command table's keys win.
    for (const CommandInfo& info : Commands()) {
        // Commands with no key text bind nothing and are skipped.
        if (!info.keys[0])
            continue;
        // Only the first chord of the command's key text is compared.
        const int key = QKeySequence(QString::fromLatin1(info.keys))[0].toCombined();
        // Several component commands may share a key, so the lookup repeats until none is bound to
        // it. Each pass clears the primary key, the alternate key or both.
        while (QsciCommand* bound = commands->boundTo(key)) {
            if (bound->key() == key)
                bound->setKey(0);
            if (bound->alternateKey() == key)
                bound->setAlternateKey(0);
            // If neither key changed, the same command would be returned forever; stopping here
            // prevents an endless loop.
            if (bound->key() == key || bound->alternateKey() == key)
                break;  // the component refused to let go; nothing more to do
        }
    }
    // Line and case commands rewrite bytes on one chord, with nothing on screen to say so.
    for (const QsciCommand::Command edit :
         {QsciCommand::LineTranspose, QsciCommand::LineCut, QsciCommand::LineDelete, QsciCommand::LineCopy,
          QsciCommand::LineDuplicate, QsciCommand::SelectionDuplicate, QsciCommand::SelectionLowerCase,
          QsciCommand::SelectionUpperCase, QsciCommand::MoveSelectedLinesUp, QsciCommand::MoveSelectedLinesDown}) {
        // Commands the set does not hold are skipped.
        if (QsciCommand* command = commands->find(edit))
            unbind(command);
    }
}

void CZqTextControl::ApplyCreationSettings()
{
    // Bytes are opaque: 8-bit, no encoding conversion, line ends never rewritten.
    setUtf8(false);
    // Code page 0 makes each byte one character, so positions and lengths used elsewhere are byte
    // offsets.
    SendScintilla(SB::SCI_SETCODEPAGE, 0);
    SendScintilla(SB::SCI_SETPASTECONVERTENDINGS, 0);
    // Change notifications are limited to insertions and deletions.
    SendScintilla(SB::SCI_SETMODEVENTMASK, SB::SC_MOD_INSERTTEXT | SB::SC_MOD_DELETETEXT);
    SendScintilla(SB::SCI_SETTABWIDTH, 4);
    SendScintilla(SB::SCI_SETINDENT, 4);
    SendScintilla(SB::SCI_SETMULTIPLESELECTION, 1);
    SendScintilla(SB::SCI_SETADDITIONALSELECTIONTYPING, 1);
    SendScintilla(SB::SCI_SETMULTIPASTE, SB::SC_MULTIPASTE_EACH);
    SendScintilla(SB::SCI_SETBUFFEREDDRAW, 0);
    // The horizontal scroll range starts at one pixel and, with tracking on, grows to the widest
    // line drawn so far.
    SendScintilla(SB::SCI_SETSCROLLWIDTH, 1);
    SendScintilla(SB::SCI_SETSCROLLWIDTHTRACKING, 1);
    // Line ends for newly typed lines; existing line ends are left as they are.
    SendScintilla(SB::SCI_SETEOLMODE, SB::SC_EOL_CRLF);

    SendScintilla(SB::SCI_SETCARETLINEVISIBLE, 1);
    SendScintilla(SB::SCI_SETCARETLINEBACK, Rgb(220, 220, 220));
    // Drawn at low opacity so that marker backgrounds and selections on the caret line stay
    // visible.
    SendScintilla(SB::SCI_SETCARETLINEBACKALPHA, 40);

    // Folding markers as boxes joined by lines; the block holding the caret stands out.
    const struct {
        int marker;
        int symbol;
    } folds[] = {{SB::SC_MARKNUM_FOLDEROPEN, SB::SC_MARK_BOXMINUS},
                 {SB::SC_MARKNUM_FOLDER, SB::SC_MARK_BOXPLUS},
                 {SB::SC_MARKNUM_FOLDERSUB, SB::SC_MARK_VLINE},
                 {SB::SC_MARKNUM_FOLDERTAIL, SB::SC_MARK_LCORNER},
                 {SB::SC_MARKNUM_FOLDEREND, SB::SC_MARK_BOXPLUSCONNECTED},
                 {SB::SC_MARKNUM_FOLDEROPENMID, SB::SC_MARK_BOXMINUSCONNECTED},
                 {SB::SC_MARKNUM_FOLDERMIDTAIL, SB::SC_MARK_TCORNER}};
    for (const auto& f : folds) {
        SendScintilla(SB::SCI_MARKERDEFINE, f.marker, f.symbol);
        SendScintilla(SB::SCI_MARKERSETFORE, f.marker, Rgb(255, 255, 255));
        SendScintilla(SB::SCI_MARKERSETBACK, f.marker, Rgb(165, 165, 165));
    }
    // The fold block that holds the caret gets the selected-marker colour set in ApplyStyleSet.
    SendScintilla(SB::SCI_MARKERENABLEHIGHLIGHT, 1);

    // Indicators drawn as soft boxes under the text.
    for (int indicator = 21; indicator <= 31; ++indicator) {
        SendScintilla(SB::SCI_INDICSETSTYLE, indicator, SB::INDIC_ROUNDBOX);
        SendScintilla(SB::SCI_INDICSETUNDER, indicator, 1);
    }
    SendScintilla(SB::SCI_INDICSETFORE, kWordIndicator, Rgb(0, 160, 255));
    SendScintilla(SB::SCI_INDICSETALPHA, kWordIndicator, 60);

    // Line highlights; the go-to marker's colour is its own.
    for (int marker = 0; marker <= 15; ++marker) {
        SendScintilla(SB::SCI_MARKERDEFINE, marker, SB::SC_MARK_BACKGROUND);
        SendScintilla(SB::SCI_MARKERSETBACK, marker, Rgb(255, 255, 200));
    }
    SendScintilla(SB::SCI_MARKERSETBACK, kGoToMarker, Rgb(230, 245, 255));

    SendScintilla(SB::SCI_SETMARGINS, 4);
    SendScintilla(SB::SCI_SETMARGINTYPEN, kSymbolMargin, SB::SC_MARGIN_SYMBOL);
    // The mask covers markers 0 to 22, and the marker margin covers only 23 and 24, so no marker
    // is drawn in both.
    SendScintilla(SB::SCI_SETMARGINMASKN, kSymbolMargin, (1 << 23) - 1);
    SendScintilla(SB::SCI_SETMARGINWIDTHN, kSymbolMargin, 17);
    SendScintilla(SB::SCI_SETMARGINSENSITIVEN, kSymbolMargin, 1);
    SendScintilla(SB::SCI_SETMARGINCURSORN, kSymbolMargin, SB::SC_CURSORARROW);
    SendScintilla(SB::SCI_SETMARGINTYPEN, kLineNumberMargin, SB::SC_MARGIN_NUMBER);
    SendScintilla(SB::SCI_SETMARGINMASKN, kLineNumberMargin, 0L);
    // Width 0 until ResizeMargins measures line numbers after ShowMargins.
    SendScintilla(SB::SCI_SETMARGINWIDTHN, kLineNumberMargin, 0L);
    SendScintilla(SB::SCI_SETMARGINTYPEN, kMarkerMargin, SB::SC_MARGIN_SYMBOL);
    SendScintilla(SB::SCI_SETMARGINMASKN, kMarkerMargin, (1 << 23) | (1 << 24));
    SendScintilla(SB::SCI_SETMARGINWIDTHN, kMarkerMargin, 10);
    SendScintilla(SB::SCI_SETMARGINTYPEN, kFoldMargin, SB::SC_MARGIN_SYMBOL);
    SendScintilla(SB::SCI_SETMARGINMASKN, kFoldMargin, SB::SC_MASK_FOLDERS);
    // Hidden until ShowMargins finds a styled set.
    SendScintilla(SB::SCI_SETMARGINWIDTHN, kFoldMargin, 0L);
    SendScintilla(SB::SCI_SETMARGINSENSITIVEN, kFoldMargin, 1);
    SendScintilla(SB::SCI_SETFOLDFLAGS, SB::SC_FOLDFLAG_LINEAFTER_CONTRACTED);
}

void CZqTextControl::ApplyAppearance(const TextAppearance& a)
{
    // Stored first, because ApplyStyleSet and ResizeMargins read appearance_, not the argument.
    appearance_ = a;
    QFont font(a.FontFace, a.FontSize);
    font.setStyleHint(QFont::Monospace);
    setFont(font);
    setColor(a.Text);
    setPaper(a.Back);
    setSelectionForegroundColor(a.SelectionText);
    setSelectionBackgroundColor(a.SelectionBack);
    setMarginsForegroundColor(a.LineNumbers);
    SendScintilla(SB::SCI_SETINDENTATIONGUIDES, a.IndentationGuides);
    // The set is cleared before it is applied again, because ApplyStyleSet returns early for the
    // set already in force and would keep the old colours.
    if (styleSet_ != StyleSetNone) {
        const TextStyleSet set = styleSet_;
        styleSet_ = StyleSetNone;
        ApplyStyleSet(set);
    }
    ResizeMargins();
}

void CZqTextControl::ChooseLexer()
{
    // Format detection looks at no more than the first 4096 bytes; an empty text gives an empty
    // head.
    const QByteArray head = Bytes(0, std::min<Offset>(ByteLength(), 4096));
    TextStyleSet set = StyleSetPlain;
    // Formats other than HTML, XML and JavaScript use no lexer and the plain set.
    int lexer = SB::SCLEX_NULL;
    switch (DetectFormat(size_t(head.size()), reinterpret_cast<const uint8_t*>(head.constData()))) {
    case FormatHtml: lexer = SB::SCLEX_HTML; set = StyleSetHtml; break;
    case FormatXml: lexer = SB::SCLEX_XML; set = StyleSetXml; break;
    case FormatJavaScript: lexer = SB::SCLEX_CPP; set = StyleSetJavaScript; break;
    default: break;
    }
    // Opening sets the path and then loads: the same choice twice must not restyle twice.
    if (SendScintilla(SB::SCI_GETLEXER) != lexer) {
        SendScintilla(SB::SCI_SETLEXER, lexer);
        // A new lexer means new styles: the set is applied again even when its number is the same.
        styleSet_ = StyleSetNone;
    }
    // Folding properties are set on every call, whichever lexer was chosen, so a later switch
    // finds them already in place.
    for (const char* property : {"fold", "fold.html", "fold.html.preprocessor", "fold.comment", "fold.at.else",
                                 "fold.flags", "fold.preprocessor", "styling.within.preprocessor",
                                 "asp.default.language"})
        SendScintilla(SB::SCI_SETPROPERTY, property, "1");
    SendScintilla(SB::SCI_SETPROPERTY, "fold.compact", "0");
    // When the lexer is unchanged and the set is the same, this does nothing, which prevents a
    // second restyle on opening.
    ApplyStyleSet(set);
    ShowMargins();
}

void CZqTextControl::ChooseLexerForFileName(const QString& fileName)
{
    // The suffix is lower-cased, so "A.PY" and "a.py" choose the same lexer; an unknown or missing
    // suffix falls back to the plain set.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    TextStyleSet set = StyleSetPlain;
    int lexer = SB::SCLEX_NULL;
    if (suffix == QLatin1String("js")) {
        lexer = SB::SCLEX_CPP;
        set = StyleSetJavaScript;
    } else if (suffix == QLatin1String("py")) {
        lexer = SB::SCLEX_PYTHON;
        set = StyleSetPython;
    } else if (suffix == QLatin1String("bas") || suffix == QLatin1String("cls") || suffix == QLatin1String("vba")) {
        lexer = SB::SCLEX_VB;
        set = StyleSetBasic;
    }
    // Unlike ChooseLexer, the lexer is always set and the style set always reapplied, even when
    // nothing changed.
    SendScintilla(SB::SCI_SETLEXER, lexer);
    SendScintilla(SB::SCI_SETPROPERTY, "fold", "1");
    SendScintilla(SB::SCI_SETPROPERTY, "fold.comment", "1");
    SendScintilla(SB::SCI_SETPROPERTY, "fold.compact", "0");
    styleSet_ = StyleSetNone;
    ApplyStyleSet(set);
    ShowMargins();
}

void CZqTextControl::ShowMargins()
{
    // Plain text gets no fold margin; every styled set gets one.
    foldMarginShown_ = styleSet_ != StyleSetPlain;
    // From now on, ResizeMargins and the line-count signal also size the line-number margin.
    lineNumbersSetUp_ = true;
    SendScintilla(SB::SCI_SETMARGINWIDTHN, kFoldMargin, foldMarginShown_ ? 12 : 0);
    ResizeMargins();
}

void CZqTextControl::ResizeMargins()
{
    // Sized by the blank of the line-number style, so a larger font gets wider margins.
    const int w = int(SendScintilla(SB::SCI_TEXTWIDTH, SB::STYLE_LINENUMBER, " "));
    // A width of zero or less means the text cannot be measured yet, so the margins are left as
    // they are.
    if (w <= 0)
        return;
    // The panes' controls may have made the first margin their own.
    if (SendScintilla(SB::SCI_GETMARGINTYPEN, kSymbolMargin) == SB::SC_MARGIN_SYMBOL &&
        SendScintilla(SB::SCI_GETMARGINWIDTHN, kSymbolMargin) > 0)
        SendScintilla(SB::SCI_SETMARGINWIDTHN, kSymbolMargin, long(std::max(16, 2 * w - w / 2)));
    SendScintilla(SB::SCI_SETMARGINWIDTHN, kMarkerMargin, std::min(w / 3 + w / 2, 10));
    if (foldMarginShown_)
        SendScintilla(SB::SCI_SETMARGINWIDTHN, kFoldMargin, std::max(w, 12));
    if (!lineNumbersSetUp_)
        return;
    if (appearance_.LineNumbersShown) {
        const long lines = SendScintilla(SB::SCI_GETLINECOUNT);
        const int digits = int(QByteArray::number(qlonglong(lines)).size());
        // The margin fits as many nines as the line count has digits, but at least 5 and at most
        // 9. So 120 lines are measured as "99999", and 1234567 lines as "9999999".
        const QByteArray sample = QByteArray("999999999").left(std::clamp(digits, 5, 9));
        lineNumberWidth_ = int(SendScintilla(SB::SCI_TEXTWIDTH, SB::STYLE_LINENUMBER, sample.constData()));
    } else {
        lineNumberWidth_ = 0;
    }
    SendScintilla(SB::SCI_SETMARGINWIDTHN, kLineNumberMargin, lineNumberWidth_);
}

void CZqTextControl::ApplyStyleSet(TextStyleSet set)
{
    // This early return is why callers reset styleSet_ to StyleSetNone when the styles must be
    // rebuilt.
    if (set == styleSet_)
        return;
    styleSet_ = set;
    const TextAppearance& a = appearance_;
    // Painting is held off while dozens of styles change, then turned back on before the whole
    // text is recoloured.
    setUpdatesEnabled(false);
    const QByteArray face = a.FontFace.toLocal8Bit();
    SendScintilla(SB::SCI_STYLESETBACK, SB::STYLE_DEFAULT, Rgb(a.Back));
    SendScintilla(SB::SCI_STYLESETFORE, SB::STYLE_DEFAULT, Rgb(a.Text));
    SendScintilla(SB::SCI_STYLESETFONT, SB::STYLE_DEFAULT, face.constData());
    SendScintilla(SB::SCI_STYLESETSIZE, SB::STYLE_DEFAULT, a.FontSize);
    // Called after the default style is set and before any specific style, because it copies the
    // default over every style and would erase anything set earlier.
    SendScintilla(SB::SCI_STYLECLEARALL);  // every style from the default one
    const QColor back = a.Back;
    SendScintilla(SB::SCI_SETCARETFORE,
                  Rgb((back.red() + 127) % 256, (back.green() + 127) % 256, (back.blue() + 127) % 256));
    SendScintilla(SB::SCI_STYLESETFORE, SB::STYLE_LINENUMBER, Rgb(a.LineNumbers));
    SendScintilla(SB::SCI_STYLESETFORE, SB::STYLE_BRACELIGHT, Rgb(0, 0, 255));
    SendScintilla(SB::SCI_STYLESETBOLD, SB::STYLE_BRACELIGHT, 1);
    SendScintilla(SB::SCI_STYLESETFORE, SB::STYLE_BRACEBAD, Rgb(255, 0, 0));
    SendScintilla(SB::SCI_STYLESETBOLD, SB::STYLE_BRACEBAD, 1);
    SendScintilla(SB::SCI_STYLESETFORE, SB::STYLE_INDENTGUIDE, Rgb(180, 180, 180));
    SendScintilla(SB::SCI_SETSELFORE, 1, Rgb(a.SelectionText));
    SendScintilla(SB::SCI_SETSELBACK, 1, Rgb(a.SelectionBack));
    SendScintilla(SB::SCI_STYLESETFONT, kStyleFoldDisplayText, "Segoe UI");
    SendScintilla(SB::SCI_STYLESETSIZE, kStyleFoldDisplayText, 9);
    SendScintilla(SB::SCI_SETFOLDMARGINCOLOUR, 1, Rgb(a.Back));
    SendScintilla(SB::SCI_SETFOLDMARGINHICOLOUR, 1, Rgb(a.Back));
    // Covers each marker number from SC_MARKNUM_FOLDEREND up to SC_MARKNUM_FOLDEROPEN, which are
    // the fold markers drawn for the block holding the caret.
    for (int marker = SB::SC_MARKNUM_FOLDEREND; marker <= SB::SC_MARKNUM_FOLDEROPEN; ++marker)
        SendScintilla(SB::SCI_MARKERSETBACKSELECTED, marker, Rgb(64, 64, 64));
    ApplyLexerColours(set);
    setUpdatesEnabled(true);
    // The end position -1 extends the recolouring to the end of the document.
    SendScintilla(SB::SCI_COLOURISE, 0, -1);
    update();
}

void CZqTextControl::ApplyLexerColours(TextStyleSet set)
{
    const TextAppearance& a = appearance_;
    auto fore = [this](int style, const QColor& colour) { SendScintilla(SB::SCI_STYLESETFORE, style, Rgb(colour)); };
    auto bold = [this](int style) { SendScintilla(SB::SCI_STYLESETBOLD, style, 1); };
    // Presets that leave tags and attributes in the text colour would show markup uncoloured;
    // those two then take colours of their own.
    const QColor tags = a.Tags != a.Text ? a.Tags : a.Functions;
    const QColor attributes = a.Attributes != a.Text ? a.Attributes : QColor(204, 0, 0);
    switch (set) {
    case StyleSetHtml:
    case StyleSetXml:
        // HTML and XML share this branch; the keywords go into set 1, which the HTML lexer uses
        // for embedded JavaScript.
        SendScintilla(SB::SCI_SETKEYWORDS, 1UL, kScriptKeywords);
        for (int style : {Html::Tag, Html::TagUnknown, Html::TagEnd})
            fore(style, tags);
        for (int style : {Html::Attribute, Html::AttributeUnknown})
            fore(style, attributes);
        for (int style : {Html::DoubleString, Html::SingleString, Html::Value, Html::Cdata})
            fore(style, a.String);
        fore(Html::Number, a.Number);
        fore(Html::Other, tags);
        fore(Html::Entity, a.Keyword);
        for (int style : {Html::Comment, Html::XcComment})
            fore(style, a.Comment);
        for (int style : {Html::XmlStart, Html::XmlEnd, Html::Script})
            fore(style, a.Preprocessor);
        fore(Html::JsStart, a.Preprocessor);
        fore(Html::JsDefault, a.Identifier);
        for (int style : {Html::JsComment, Html::JsCommentLine, Html::JsCommentDoc})
            fore(style, a.Comment);
        fore(Html::JsNumber, a.Number);
        fore(Html::JsWord, a.Identifier);
        fore(Html::JsKeyword, a.Keyword);
        bold(Html::JsKeyword);
        for (int style : {Html::JsDoubleString, Html::JsSingleString, Html::JsStringEol, Html::JsRegex})
            fore(style, a.String);
        fore(Html::JsSymbols, a.Operator);
        break;
    case StyleSetJavaScript:
        SendScintilla(SB::SCI_SETKEYWORDS, 0UL, kScriptKeywords);
        for (int style : {Cpp::Comment, Cpp::CommentLine, Cpp::CommentDoc, Cpp::CommentLineDoc})
            fore(style, a.Comment);
        fore(Cpp::Number, a.Number);
        fore(Cpp::Word, a.Keyword);
        bold(Cpp::Word);
        fore(Cpp::Word2, a.Functions);
        for (int style : {Cpp::String, Cpp::Character, Cpp::StringEol, Cpp::Regex})
            fore(style, a.String);
        fore(Cpp::Preprocessor, a.Preprocessor);
        fore(Cpp::Operator, a.Operator);
        fore(Cpp::Identifier, a.Identifier);
        break;
    case StyleSetPython:
        SendScintilla(SB::SCI_SETKEYWORDS, 0UL, kPythonKeywords);
        for (int style : {Py::Comment, Py::CommentBlock})
            fore(style, a.Comment);
        fore(Py::Number, a.Number);
        for (int style : {Py::String, Py::Character, Py::Triple, Py::TripleDouble})
            fore(style, a.String);
        fore(Py::Word, a.Keyword);
        bold(Py::Word);
        for (int style : {Py::ClassName, Py::DefName})
            fore(style, a.Functions);
        fore(Py::Operator, a.Operator);
        fore(Py::Identifier, a.Identifier);
        break;
    case StyleSetBasic:
        SendScintilla(SB::SCI_SETKEYWORDS, 0UL, kBasicKeywords);
        fore(Vb::Comment, a.Comment);
        fore(Vb::Number, a.Number);
        fore(Vb::Keyword, a.Keyword);
        bold(Vb::Keyword);
        for (int style : {Vb::String, Vb::StringEol, Vb::Date})
            fore(style, a.String);
        fore(Vb::Preprocessor, a.Preprocessor);
        fore(Vb::Operator, a.Operator);
        fore(Vb::Identifier, a.Identifier);
        break;
    // The plain set keeps only the default styles from ApplyStyleSet.
    default:
        break;
    }
}

void CZqTextControl::MarkRanges(const std::vector<MarkedRange>& ranges)
{
    SendScintilla(SB::SCI_INDICSETSTYLE, kBookmarkIndicator, SB::INDIC_FULLBOX);
    SendScintilla(SB::SCI_INDICSETALPHA, kBookmarkIndicator, 160);
    SendScintilla(SB::SCI_INDICSETOUTLINEALPHA, kBookmarkIndicator, 160);
    SendScintilla(SB::SCI_INDICSETUNDER, kBookmarkIndicator, 1);
    // Each range carries its own colour in the indicator's value.
    SendScintilla(SB::SCI_INDICSETFLAGS, kBookmarkIndicator, SB::SC_INDICFLAG_VALUEBEFORE);
    SendScintilla(SB::SCI_SETINDICATORCURRENT, kBookmarkIndicator);
    const Offset length = ByteLength();
    // All earlier bookmark marks are cleared first, so the call replaces them rather than adding
    // to them; an empty list just clears them.
    SendScintilla(SB::SCI_INDICATORCLEARRANGE, 0, length);
    for (const MarkedRange& r : ranges) {
        // Ranges starting at or past the end are skipped, and longer ones are cut at the end. With
        // a length of 100, a range starting at 90 with length 20 fills 10 bytes.
        if (r.start >= length)
            continue;
        // The colour is masked to the value bits and the value bit is set, so a black range still
        // has a value other than zero and is drawn.
        SendScintilla(SB::SCI_SETINDICATORVALUE, static_cast<unsigned long>(SB::SC_INDICVALUEBIT | (r.backColor & SB::SC_INDICVALUEMASK)));
        SendScintilla(SB::SCI_INDICATORFILLRANGE, r.start, std::min(r.length, length - r.start));
    }
}

bool CZqTextControl::ShowStore(IByteStore& store)
{
    // Any other kind of store is refused with false and changes nothing.
    auto* scintillaStore = dynamic_cast<ScintillaByteStore*>(&store);
    if (!scintillaStore)
        return false;
    SendScintilla(SB::SCI_SETDOCPOINTER, 0UL, scintillaStore->DocumentPointer());
    // The document pointer brings the document's own settings; these belong to the control.
    SendScintilla(SB::SCI_SETPASTECONVERTENDINGS, 0);
    SendScintilla(SB::SCI_SETMODEVENTMASK, SB::SC_MOD_INSERTTEXT | SB::SC_MOD_DELETETEXT);
    return true;
}

void CZqTextControl::SelectBytes(Offset start, Offset end)
{
    // Negative offsets are clamped to 0; start becomes the anchor and end the caret.
    SendScintilla(SB::SCI_SETSEL, static_cast<unsigned long>(std::max<Offset>(start, 0)), long(std::max<Offset>(end, 0)));
    SendScintilla(SB::SCI_SCROLLCARET);
    // The caret sits at the end: a region taller than the view would be shown by its last
    // lines. It starts on the top line instead, and one that fits is shown whole.
    const long startLine = SendScintilla(SB::SCI_VISIBLEFROMDOCLINE,
                                         SendScintilla(SB::SCI_LINEFROMPOSITION, static_cast<unsigned long>(std::max<Offset>(start, 0))));
    const long endLine = SendScintilla(SB::SCI_VISIBLEFROMDOCLINE,
                                       SendScintilla(SB::SCI_LINEFROMPOSITION, static_cast<unsigned long>(std::max<Offset>(end, 0))));
    const long shown = std::max(SendScintilla(SB::SCI_LINESONSCREEN), 1L);
    const long first = SendScintilla(SB::SCI_GETFIRSTVISIBLELINE);
    if (endLine - startLine + 1 > shown || startLine < first)
        SendScintilla(SB::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(startLine));
}

Offset CZqTextControl::SelectionStartOffset() const
{
    return Offset(SendScintilla(SB::SCI_GETSELECTIONSTART));
}

Offset CZqTextControl::SelectionEndOffset() const
{
    return Offset(SendScintilla(SB::SCI_GETSELECTIONEND));
}

Offset CZqTextControl::ByteLength() const
{
    return Offset(SendScintilla(SB::SCI_GETLENGTH));
}

QByteArray CZqTextControl::Bytes(Offset start, Offset end) const
{
    // The range is clipped to the text; an empty or reversed range returns an empty array without
    // asking the component.
    start = std::max<Offset>(start, 0);
    end = std::min(end, ByteLength());
    if (end <= start)
        return {};
    const auto* p = reinterpret_cast<const char*>(
        SendScintilla(SB::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), long(end - start)));
    // The bytes are copied out, so the result stays valid after the text changes.
    return p ? QByteArray(p, qsizetype(end - start)) : QByteArray();
}

Offset CZqTextControl::CaretOffset() const
{
    return Offset(SendScintilla(SB::SCI_GETCURRENTPOS));
}

void CZqTextControl::SetOvertype(bool on)
{
    SendScintilla(SB::SCI_SETOVERTYPE, on ? 1UL : 0UL);
}

void CZqTextControl::ToggleWordWrap()
{
    // Toggles between no wrapping and word wrapping; any other wrap mode counts as on and is
    // turned off.
    SendScintilla(SB::SCI_SETWRAPMODE, WordWrap() ? SB::SC_WRAP_NONE : SB::SC_WRAP_WORD);
}

bool CZqTextControl::WordWrap() const
{
    return SendScintilla(SB::SCI_GETWRAPMODE) != SB::SC_WRAP_NONE;
}

void CZqTextControl::GoToLine(int line)
{
    if (!isVisible()) {
        // A hidden control has no real size to scroll by; the line is kept and showEvent replays
        // it.
        pendingGoToLine_ = line;
        return;
    }
    pendingGoToLine_ = -1;
    // The line is clamped to the existing lines, so a line past the end goes to the last line.
    line = std::clamp(line, 0, int(SendScintilla(SB::SCI_GETLINECOUNT)) - 1);
    // Only one go-to marker exists at a time: the previous marked line loses its marker first.
    if (markedLine_ >= 0)
        SendScintilla(SB::SCI_MARKERDELETE, markedLine_, kGoToMarker);
    SendScintilla(SB::SCI_MARKERADD, line, kGoToMarker);
    markedLine_ = line;
    // Unfolds and scrolls by the caret policy set in resizeEvent, then moves the caret to the
    // line's start.
    SendScintilla(SB::SCI_ENSUREVISIBLEENFORCEPOLICY, line);
    SendScintilla(SB::SCI_GOTOLINE, line);
}

void CZqTextControl::showEvent(QShowEvent* event)
{
    QsciScintilla::showEvent(event);
    if (pendingGoToLine_ >= 0) {
        // Laid out first, so that the line is scrolled by the real size.
        QTimer::singleShot(0, this, [this] {
            // Checked again, because a GoToLine call or a hide in between may have made the
            // deferred call unneeded.
            if (pendingGoToLine_ >= 0 && isVisible())
                GoToLine(pendingGoToLine_);
        });
    }
}

void CZqTextControl::resizeEvent(QResizeEvent* event)
{
    QsciScintilla::resizeEvent(event);
    // The caret keeps half a screen of lines away from the top and the bottom.
    const long slop = SendScintilla(SB::SCI_LINESONSCREEN) / 2;
    SendScintilla(SB::SCI_SETYCARETPOLICY, SB::CARET_SLOP | SB::CARET_EVEN, slop);
}

void CZqTextControl::mousePressEvent(QMouseEvent* event)
{
    // Any click removes the go-to marker before the component handles the press.
    if (markedLine_ >= 0) {
        SendScintilla(SB::SCI_MARKERDELETE, markedLine_, kGoToMarker);
        markedLine_ = -1;
    }
    QsciScintilla::mousePressEvent(event);
}

void CZqTextControl::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+] is handled here and never reaches the component.
    if (event->key() == Qt::Key_BracketRight && (event->modifiers() & Qt::ControlModifier)) {
        GoToMatchingBrace();
        return;
    }
    // A closer typed over the same closer steps over it, so auto-typed pairs are not doubled.
    const QString text = event->text();
    // Only a single plain character, typed without Ctrl or Alt into a writable control, and only a
    // quote or a closing bracket.
    if (text.size() == 1 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !isReadOnly() &&
        QStringLiteral("\"')]}").contains(text[0])) {
        const long caret = SendScintilla(SB::SCI_GETCURRENTPOS);
        const bool empty = SendScintilla(SB::SCI_GETSELECTIONEMPTY) != 0;
        // The caret steps over the character only when nothing is selected and the byte under the
        // caret equals the typed one. With "f()" and the caret before ")", typing ")" moves past
        // it and inserts nothing.
        if (empty && SendScintilla(SB::SCI_GETCHARAT, static_cast<unsigned long>(caret)) == text[0].toLatin1()) {
            SendScintilla(SB::SCI_GOTOPOS, static_cast<unsigned long>(caret + 1));
            return;
        }
    }
    QsciScintilla::keyPressEvent(event);
}

bool CZqTextControl::GoToMatchingBrace()
{
    const long caret = SendScintilla(SB::SCI_GETCURRENTPOS);
    long brace = -1;
    // The brace just before the caret wins over the one just after it.
    if (caret > 0 && IsBrace(int(SendScintilla(SB::SCI_GETCHARAT, static_cast<unsigned long>(caret - 1)))))
        brace = caret - 1;
    else if (IsBrace(int(SendScintilla(SB::SCI_GETCHARAT, static_cast<unsigned long>(caret)))))
        brace = caret;
    if (brace < 0)
        return false;
    // Returns -1 when the brace has no partner.
    long match = SendScintilla(SB::SCI_BRACEMATCH, static_cast<unsigned long>(brace), 0L);
    if (match < 0)
        return false;
    // Landing inside the pair: just after an opener found before the caret.
    if (match < brace)
        ++match;
    SendScintilla(SB::SCI_GOTOPOS, static_cast<unsigned long>(match));
    return true;
}

void CZqTextControl::UpdateHighlights()
{
    HighlightBraces();
    HighlightWord();
}

void CZqTextControl::HighlightBraces()
{
    const long caret = SendScintilla(SB::SCI_GETCURRENTPOS);
    long brace = -1;
    // The same brace choice as in GoToMatchingBrace: the one before the caret first, then the one
    // after it.
    if (caret > 0 && IsBrace(int(SendScintilla(SB::SCI_GETCHARAT, static_cast<unsigned long>(caret - 1)))))
        brace = caret - 1;
    else if (IsBrace(int(SendScintilla(SB::SCI_GETCHARAT, static_cast<unsigned long>(caret)))))
        brace = caret;
    if (brace < 0) {
        // No brace near the caret clears both highlights and the indentation guide.
        SendScintilla(SB::SCI_BRACEHIGHLIGHT, static_cast<unsigned long>(-1), -1L);
        SendScintilla(SB::SCI_SETHIGHLIGHTGUIDE, 0);
        return;
    }
    const long match = SendScintilla(SB::SCI_BRACEMATCH, static_cast<unsigned long>(brace), 0L);
    if (match < 0) {
        SendScintilla(SB::SCI_BRACEBADLIGHT, static_cast<unsigned long>(brace));
        SendScintilla(SB::SCI_SETHIGHLIGHTGUIDE, 0);
        return;
    }
    SendScintilla(SB::SCI_BRACEHIGHLIGHT, static_cast<unsigned long>(brace), match);
    if (SendScintilla(SB::SCI_GETINDENTATIONGUIDES) != SB::SC_IV_NONE) {
        const long column = std::min(SendScintilla(SB::SCI_GETCOLUMN, static_cast<unsigned long>(brace)),
                                     SendScintilla(SB::SCI_GETCOLUMN, static_cast<unsigned long>(match)));
        // The guide is drawn at the smaller column of the pair, but only while indentation guides
        // are shown.
        SendScintilla(SB::SCI_SETHIGHLIGHTGUIDE, static_cast<unsigned long>(column));
    }
}

bool CZqTextControl::IsWordStyle(int style) const
{
    // Picks the styles whose text counts as a word for HighlightWord. Python and Basic text never
    // counts, while plain and unset styles always count.
    switch (styleSet_) {
    case StyleSetJavaScript: return style == Cpp::Identifier || style == Cpp::Word2;
    case StyleSetHtml:
    case StyleSetXml: return (style >= Html::Tag && style <= Html::AttributeUnknown) || style == Html::Value || style == Html::JsWord;
    case StyleSetPython:
    case StyleSetBasic: return false;
    default: return true;
    }
}

void CZqTextControl::HighlightWord()
{
    const long length = SendScintilla(SB::SCI_GETLENGTH);
    SendScintilla(SB::SCI_SETINDICATORCURRENT, kWordIndicator);
    // Every update first clears all word marks, so an early return below leaves none shown.
    SendScintilla(SB::SCI_INDICATORCLEARRANGE, 0, length);
    // No highlighting while an autocompletion list is open.
    if (SendScintilla(SB::SCI_AUTOCACTIVE))
        return;
    const long selStart = SendScintilla(SB::SCI_GETSELECTIONSTART);
    const long selEnd = SendScintilla(SB::SCI_GETSELECTIONEND);
    const long at = selStart == selEnd ? SendScintilla(SB::SCI_GETCURRENTPOS) : selStart;
    const long start = SendScintilla(SB::SCI_WORDSTARTPOSITION, static_cast<unsigned long>(at), 1L);
    const long end = SendScintilla(SB::SCI_WORDENDPOSITION, static_cast<unsigned long>(at), 1L);
    // A selection that reaches past the word at its start is not a single word, so nothing is
    // marked.
    if (selStart != selEnd && selEnd > end)
        return;
    // Words longer than 255 bytes are skipped, as are empty ones.
    if (end - start < 1 || end - start > 255)
        return;
    if (!IsWordStyle(int(SendScintilla(SB::SCI_GETSTYLEAT, static_cast<unsigned long>(start)))))
        return;
    const QByteArray word = Bytes(start, end);
    // The search covers only the visible lines plus one more, not the whole text.
    const long firstLine = SendScintilla(SB::SCI_DOCLINEFROMVISIBLE, SendScintilla(SB::SCI_GETFIRSTVISIBLELINE));
    const long lastLine = SendScintilla(SB::SCI_DOCLINEFROMVISIBLE,
        static_cast<unsigned long>(SendScintilla(SB::SCI_GETFIRSTVISIBLELINE) + SendScintilla(SB::SCI_LINESONSCREEN) + 1));
    const long from = SendScintilla(SB::SCI_POSITIONFROMLINE, static_cast<unsigned long>(firstLine));
    const long to = std::min(length, SendScintilla(SB::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(lastLine)));
    // Search flags and target are shared with the view's search, which sets both again before each
    // of its own searches.
    SendScintilla(SB::SCI_SETSEARCHFLAGS, SB::SCFIND_MATCHCASE | SB::SCFIND_WHOLEWORD);
    long position = from;
    while (position < to) {
        SendScintilla(SB::SCI_SETTARGETSTART, static_cast<unsigned long>(position));
        SendScintilla(SB::SCI_SETTARGETEND, static_cast<unsigned long>(to));
        const long found = SendScintilla(SB::SCI_SEARCHINTARGET, static_cast<unsigned long>(word.size()), word.constData());
        if (found < 0)
            break;
        SendScintilla(SB::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(found), long(word.size()));
        // Each search resumes after the previous match, so every match in the range is marked once
        // and the loop ends.
        position = found + word.size();
    }
}

void CZqTextControl::OnDoubleClick(int line)
{
    if (!opensLinks_)
        return;
    // The line's text is read up to its end, excluding the line end, and at most 1023 bytes of it
    // are parsed.
    const long start = SendScintilla(SB::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long end = SendScintilla(SB::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    if (start < 0 || end < start)
        return;
    if (const auto link = ParseLineLink(Bytes(start, std::min(end, start + 1023))))
        emit OpenAtLineRequested(PathFromBytes(link->path), link->line);
}

QByteArray CZqTextControl::IncludeTargetOfLine(int line) const
{
    // Only styled text is scanned; plain and unset styles never offer an include.
    if (styleSet_ == StyleSetPlain || styleSet_ == StyleSetNone)
        return {};
    const long start = SendScintilla(SB::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long end = SendScintilla(SB::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    // Lines of 10 bytes or fewer are skipped, and at most the first 255 bytes are scanned.
    if (start < 0 || end - start <= 10)
        return {};
    const QByteArray text = Bytes(start, std::min(end, start + 255));
    const int include = text.indexOf("#include");
    if (include < 0)
        return {};
    // Starts right after "#include", skips spaces and tabs, and accepts only a quote or an angle
    // bracket. For "#include <QMenu>", i is 9 and the closer is found at 15, so the result is
    // mid(10, 5) = "QMenu". An empty "<>" or a missing closer returns nothing.
    int i = include + 8;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i >= text.size() || (text[i] != '"' && text[i] != '<'))
        return {};
    const char closer = text[i] == '"' ? '"' : '>';
    const int close = text.indexOf(closer, i + 1);
    if (close <= i + 1)
        return {};
    return text.mid(i + 1, close - i - 1);
}

std::unique_ptr<QMenu> CZqTextControl::BuildContextMenu(const QPoint& viewportPos)
{
    // Returns -1 when the point is not near any text; the caret's line and offset are then used
    // instead.
    long clicked = SendScintilla(SB::SCI_POSITIONFROMPOINTCLOSE, static_cast<unsigned long>(viewportPos.x()), long(viewportPos.y()));
    const long caret = SendScintilla(SB::SCI_GETCURRENTPOS);
    const long line = SendScintilla(SB::SCI_LINEFROMPOSITION, static_cast<unsigned long>(clicked >= 0 ? clicked : caret));
    // Kept in a member for the menu's lifetime; the Open action captures its own copy of the name.
    includeTarget_ = IncludeTargetOfLine(int(line));

    auto menu = std::make_unique<QMenu>(this);
    const bool hasSelection = SendScintilla(SB::SCI_GETSELECTIONEMPTY) == 0;
    const bool writable = !isReadOnly();
    auto add = [&](const QString& caption, bool enabled, auto run) {
        QAction* action = menu->addAction(caption);
        action->setEnabled(enabled);
        // Connected with the control as context, so an action cannot run after the control is
        // destroyed.
        connect(action, &QAction::triggered, this, run);
        return action;
    };
    if (!includeTarget_.isEmpty()) {
        const QString name = PathFromBytes(includeTarget_);
        add(tr("Open Document %1").arg(PathForDisplay(name)), true, [this, name] { emit OpenDocumentRequested(name); });
    }
    add(CommandCaption(CommandId::Undo), writable && isUndoAvailable(), [this] { undo(); });
    add(CommandCaption(CommandId::Redo), writable && isRedoAvailable(), [this] { redo(); });
    menu->addSeparator();
    add(CommandCaption(CommandId::Cut), writable && hasSelection, [this] { cut(); });
    add(CommandCaption(CommandId::Copy), hasSelection, [this] { copy(); });
    const QMimeData* clipboard = QApplication::clipboard()->mimeData();
    // Paste is enabled only when the clipboard holds text and the control is writable.
    add(CommandCaption(CommandId::Paste), writable && clipboard && clipboard->hasText(), [this] { paste(); });
    add(tr("Delete"), writable && hasSelection, [this] { SendScintilla(SB::SCI_CLEAR); });
    menu->addSeparator();
    add(CommandCaption(CommandId::SelectAll), ByteLength() > 0, [this] { selectAll(); });
    QAction* wrap = add(tr("Word Wrap"), true, [this] { ToggleWordWrap(); });
    wrap->setCheckable(true);
    wrap->setChecked(WordWrap());
    if (documentMenuFiller_)
        documentMenuFiller_(*menu, Offset(clicked >= 0 ? clicked : caret));
    return menu;
}

void CZqTextControl::contextMenuEvent(QContextMenuEvent* event)
{
    // The mouse point is mapped into viewport coordinates, which is what BuildContextMenu uses to
    // find a text position.
    const QPoint viewportPos = viewport()->mapFromGlobal(event->globalPos());
    std::unique_ptr<QMenu> menu = BuildContextMenu(viewportPos);
    // Blocks until the menu closes; the unique_ptr then deletes the menu and its actions.
    menu->exec(event->globalPos());
}

}  // namespace orbvane
