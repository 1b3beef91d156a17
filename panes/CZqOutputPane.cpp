/*
 * Keeps a read-only Scintilla log. Each append lifts read-only for a moment, cuts runs of three CR
 * LF pairs to two, and moves the caret to the end only if it was already on the last line. Linked
 * text stores its names in a list and marks each line with a hidden indicator whose value is that
 * name's index plus one. A double click uses that value to find the real name instead of the
 * escaped text shown. Double clicks are read first as find-in-folders matches, whose file is the
 * first unindented line above, then as line links, and either way become open requests.
 */
#include "panes/CZqOutputPane.h"

#include "document/FileByName.h"
#include "document/LineLink.h"
#include "document/PathBytes.h"

#include "settings/Settings.h"
#include "textview/CZqScintillaView.h"
#include "textview/CZqTextControl.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QStyle>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <mutex>

namespace orbvane {

namespace {
// TidyOutput searches for the first of these and replaces it with the second.
const QByteArray kThreeBreaks("\r\n\r\n\r\n");
const QByteArray kTwoBreaks("\r\n\r\n");
// Below the text control's own indicators (21 to 31).
constexpr int kNameIndicator = 20;
}

CZqOutputPane::CZqOutputPane(QWidget* parent) : CZqPaneWithBorder(parent)
{
    auto* layout = new QVBoxLayout(this);
    // The 1-pixel margin leaves a rim of the CZqPaneWithBorder fill showing around the view.
    layout->setContentsMargins(1, 1, 1, 1);
    view_ = new CZqScintillaView(this);
    layout->addWidget(view_);

    save_ = view_->ToolBar()->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Save"));
    save_->setData(282);
    save_->setToolTip(QStringLiteral("Save the script result"));
    diagnostic_ = view_->ToolBar()->addAction(style()->standardIcon(QStyle::SP_MessageBoxInformation),
                                              QStringLiteral("Diagnostic Output"));
    diagnostic_->setData(283);
    diagnostic_->setToolTip(QStringLiteral("Enable or disable Diagnostic Output"));
    diagnostic_->setCheckable(true);
    // The check mark starts from the stored setting, and each toggle writes it back as 1 or 0.
    diagnostic_->setChecked(GetSettings().DiagnosticOutput != 0);
    connect(save_, &QAction::triggered, this, &CZqOutputPane::SaveResult);
    connect(diagnostic_, &QAction::triggered, this, [this](bool on) { GetSettings().DiagnosticOutput = on ? 1 : 0; });

    CZqTextControl* text = TextControl();
    // Margin 0 shows line numbers and is sized to fit five digits.
    text->setMarginLineNumbers(0, true);
    text->setMarginWidth(0, QStringLiteral("00000"));
    text->setReadOnly(true);
    // What scripts and commands write is UTF-8 text (the locale's), shown as such.
    text->setUtf8(true);
    // A log, not an edit: nothing to undo, and no copy of every line ever appended.
    text->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0UL);
    // One reader for a double-clicked line: find-in-folders matches need the lines around
    // them, so the pane reads every link itself and the control leaves lines alone.
    text->SetOpensLinksOnDoubleClick(false);
    // The name indicator draws nothing; it only carries the values that LinePath reads back.
    text->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, kNameIndicator, QsciScintillaBase::INDIC_HIDDEN);
    connect(text, &QsciScintillaBase::SCN_DOUBLECLICK, this, [this](int, int line, int) { OnDoubleClick(line); });
    connect(text, &QsciScintilla::textChanged, this, &CZqOutputPane::UpdateCommands);
    // Run once now so Save starts disabled on the empty log; after that, textChanged keeps it in
    // step.
    UpdateCommands();
}

CZqTextControl* CZqOutputPane::TextControl() const
{
    return view_->TextControl();
}

void CZqOutputPane::UpdateCommands()
{
    save_->setEnabled(TextControl()->ByteLength() > 0);
}

void CZqOutputPane::ClearOutput()
{
    CZqTextControl* text = TextControl();
    // Read-only is lifted around the clear so the document can change, and the save point marks
    // the emptied text as unmodified.
    text->setReadOnly(false);
    text->SendScintilla(QsciScintillaBase::SCI_CLEARALL);
    text->SendScintilla(QsciScintillaBase::SCI_SETSAVEPOINT);
    text->setReadOnly(true);
    // The indicators that indexed these names are gone with the text, so the list restarts and new
    // indices count from 1 again.
    linkedNames_.clear();
}

void CZqOutputPane::AppendOutput(const char* text, int length, bool freshLine)
{
    if (!text)
        return;
    const QByteArray bytes = length < 0 ? QByteArray(text) : QByteArray(text, length);
    CZqTextControl* control = TextControl();
    control->setReadOnly(false);
    // The caret's line is taken before appending and compared with the old last line afterwards,
    // so a reader who has scrolled the caret up stays where they are.
    const long lineCount = control->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    const long caret = control->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long caretLine =
        control->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret + 1));

    const Offset existing = control->ByteLength();
    // With freshLine, the last four bytes are checked. If any is not CR or LF, a CR LF is added
    // first. For example, output ending "ne\r\n" gets a break, so the new text follows a blank
    // line, while "\r\n\r\n" gets none. Output of three bytes or fewer is never given a break.
    if (freshLine && existing > 3) {
        const QByteArray tail = control->Bytes(existing - 4, existing);
        for (char b : tail) {
            if (b != '\r' && b != '\n') {
                control->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, 2ul, "\r\n");
                break;
            }
        }
    }
    // Painting is held off across the append and the tidy, so the untidied text is never drawn.
    control->setUpdatesEnabled(false);
    control->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
    // Read-only is restored before the tidy; TidyOutput saves and restores the state itself.
    control->setReadOnly(true);
    TidyOutput();
    control->setUpdatesEnabled(true);
    control->update();

    // lineCount was read before the append, so this is the last line as it was then.
    const long lastLine = lineCount > 0 ? lineCount - 1 : 0;
    if (caretLine == lastLine)
        MoveCaretToLastLine();
    // Tabbed behind another pane (the Scripting pane while its script prints) the pane still
    // counts as visible: what is shown of it is what tells.
    if (!isVisible() || visibleRegion().isEmpty())
        emit ShowRequested();
}

void CZqOutputPane::TidyOutput()
{
    CZqTextControl* text = TextControl();
    // The read-only state is saved and restored, so callers may call this with the control in
    // either state.
    const bool readOnly = text->isReadOnly();
    text->setReadOnly(false);
    // Flags 0 give a plain, case-sensitive byte match.
    text->SendScintilla(QsciScintillaBase::SCI_SETSEARCHFLAGS, 0);
    long from = 0;
    for (;;) {
        text->SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, from);
        // The target end is reset on each pass because every replacement shortens the text by two
        // bytes.
        text->SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, long(text->ByteLength()));
        const long found = text->SendScintilla(QsciScintillaBase::SCI_SEARCHINTARGET,
                                               static_cast<unsigned long>(kThreeBreaks.size()), kThreeBreaks.constData());
        if (found < 0)
            break;
        text->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(kTwoBreaks.size()),
                            kTwoBreaks.constData());
        // The search resumes just after the two breaks it wrote and never rescans them. Four
        // breaks in a row therefore become three: after the replacement only one break remains
        // past the resume point.
        from = found + 4;
    }
    text->setReadOnly(readOnly);
}

void CZqOutputPane::MoveCaretToLastLine()
{
    CZqTextControl* text = TextControl();
    const long lines = text->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    text->SendScintilla(QsciScintillaBase::SCI_GOTOLINE, static_cast<unsigned long>(lines > 0 ? lines - 1 : 0));
}

void CZqOutputPane::ShowOutput(bool tidy)
{
    if (tidy) {
        TidyOutput();
        MoveCaretToLastLine();
    }
    emit ShowRequested();
}

QByteArray CZqOutputPane::GetOutputText() const
{
    CZqTextControl* text = TextControl();
    return text->Bytes(0, text->ByteLength());
}

void CZqOutputPane::SetOutputText(const QString& text)
{
    ClearOutput();
    // Unlike linked text, this is encoded in the locale's 8-bit encoding; freshLine is false
    // because the control was just cleared.
    const QByteArray bytes = text.toLocal8Bit();
    AppendOutput(bytes.constData(), bytes.size(), false);
}

void CZqOutputPane::SetLinkedText(const QString& text, const QStringList& linePaths)
{
    ClearOutput();
    AppendLinkedText(text, linePaths);
}

void CZqOutputPane::AppendLinkedText(const QString& text, const QStringList& linePaths)
{
    CZqTextControl* control = TextControl();
    // This is the line that holds the current end, so linePaths[0] belongs to the line where the
    // new text begins, even if that line is partly filled already.
    const long firstLine = control->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                                  static_cast<unsigned long>(control->ByteLength()));
    const QByteArray bytes = text.toUtf8();
    // freshLine must stay false: an added break would push the text down a line, and every name
    // would land one line too high.
    AppendOutput(bytes.constData(), int(bytes.size()), false);
    // Each name over its line's text (not its line break), so that what is appended after it
    // does not take it on.
    control->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kNameIndicator);
    for (qsizetype i = 0; i < linePaths.size(); ++i) {
        if (linePaths[i].isEmpty())
            continue;
        const unsigned long line = static_cast<unsigned long>(firstLine + i);
        const long start = control->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
        const long end = control->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
        // Lines that do not exist or have no text are skipped, so their names are never stored.
        if (start < 0 || end <= start)
            continue;
        linkedNames_.push_back(linePaths[i]);
        // The value is the name's 1-based index, so 0, the value of unmarked text, never stands
        // for a name.
        control->SendScintilla(QsciScintillaBase::SCI_SETINDICATORVALUE, static_cast<unsigned long>(linkedNames_.size()));
        control->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start), end - start);
    }
}

QString CZqOutputPane::LinePath(int line) const
{
    CZqTextControl* text = TextControl();
    const long lines = text->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    if (line < 0 || line >= lines)
        return {};
    const long start = text->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    // The value is read at the line's start, which the fill covers whenever the line was marked.
    const long value = text->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, kNameIndicator, start);
    // Values of 0 or past the list's end mean the line has no name.
    return value > 0 && size_t(value) <= linkedNames_.size() ? linkedNames_[size_t(value) - 1] : QString();
}

QString CZqOutputPane::LineName(int line, const QByteArray& shown) const
{
    const QString linked = LinePath(line);
    // Text a script printed is the bytes it wrote: those bytes are the name.
    return linked.isEmpty() ? PathFromBytes(shown) : linked;
}

QByteArray CZqOutputPane::LineText(int line) const
{
    CZqTextControl* text = TextControl();
    const long lines = text->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    if (line < 0 || line >= lines)
        return {};
    const long start = text->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long end = text->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    if (start < 0 || end < start)
        return {};
    // Paths may be long; 4096 bytes hold any path the system accepts.
    return text->Bytes(start, std::min(end, start + 4096));
}

void CZqOutputPane::OnDoubleClick(int line)
{
    const QByteArray lineText = LineText(line);
    // A match line: its file is the nearest line above that is not a match line.
    int hitLine = line;
    std::optional<FindHitLink> hit = ParseFindHitLine(lineText);
    if (!hit && !lineText.startsWith(' ')) {
        // A path with matches under it opens at the first of them.
        hit = ParseFindHitLine(LineText(line + 1));
        hitLine = line + 1;
    }
    if (hit) {
        // Indented lines above are further matches and are passed over. The first unindented line
        // is the file; if it is empty or "Results:", nothing opens. The search stops at that line
        // either way.
        for (int above = hitLine - 1; above >= 0; --above) {
            const QByteArray path = LineText(above);
            if (path.startsWith(' '))
                continue;
            if (!path.isEmpty() && path != "Results:")
                emit OpenAtOffsetRequested(LineName(above, path), hit->offset, hit->length);
            return;
        }
        return;
    }
    if (const auto link = ParseLineLink(lineText)) {
        // A line link also prefers the line's stored name over the path its text spells.
        const QString linked = LinePath(line);
        emit OpenAtLineRequested(linked.isEmpty() ? PathFromBytes(link->path) : linked, link->line);
    }
}

void CZqOutputPane::SaveResult()
{
    Settings& s = GetSettings();
    QFileDialog dialog(this, QStringLiteral("Save the result"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(QStringLiteral("Text (*.txt)"));
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setSidebarUrls({QUrl::fromLocalFile(s.PluginsFolder), QUrl::fromLocalFile(s.ScriptsFolder)});
    dialog.setDirectory(s.SaveScriptResultPath.isEmpty() ? s.ScriptsFolder : s.SaveScriptResultPath);
    dialog.selectFile(QStringLiteral("Untitled"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString shown = dialog.selectedFiles().first();
    // When NameShownAs yields an empty name, AmbiguousName's message is shown and nothing is
    // written.
    const QString path = NameShownAs(shown);
    if (path.isEmpty()) {
        QMessageBox::critical(this, QStringLiteral("Orbvane"), AmbiguousName(shown));
        return;
    }
    // The folder is remembered before writing, so it is kept even when the write fails.
    s.SaveScriptResultPath = PathFolder(path);
    // Beside the target and renamed over it when complete, every step checked: a full disk
    // leaves the old file and says so. By the name's bytes.
    QString error;
    if (!WriteFileByName(path, GetOutputText(), &error))
        QMessageBox::critical(this, QStringLiteral("Orbvane"),
                              QStringLiteral("Cannot write '%1': %2").arg(PathForDisplay(path), error));
}

}  // namespace orbvane
