// orbvane-cli script: runs a Python (or JavaScript) script against documents on the headless
// store, with the same interface the Scripting pane gives it.
#include "cli/CliCommand.h"
#include "cli/CliSupport.h"
#include "document/CZqDocument.h"
#include "document/PathBytes.h"
#include "scripting/HeadlessScriptEnvironment.h"
#include "scripting/ScriptHost.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace orbvane {

namespace {

// Runs a Python or JavaScript script file against the given files, opened as documents in a
// HeadlessScriptEnvironment. Options are parsed first, then the files are opened, the first one is
// made current, and --select optionally sets a selection on it. RunAndWait runs the script while
// its output streams through OutputToStdout and prompts read standard input. After the run,
// bookmarks may be listed, and changed documents are saved in place or the current one is written
// to -o. The exit status comes from the script's outcome only when every write succeeded.
const char kName[] = "script";

// The output pane's CR LF line breaks become the terminal's LF; a CR and its LF may come in
// separate pieces.
class OutputToStdout {
public:
    // Holds back a CR until the next character is known. Pieces "a\r" and "\nb" give "a\nb", while
    // "\rx" keeps its CR because no LF follows it.
    void Add(const std::string& piece)
    {
        std::string out;
        out.reserve(piece.size() + 1);
        for (char c : piece) {
            if (pendingCr_ && c != '\n')
                out += '\r';
            pendingCr_ = c == '\r';
            if (!pendingCr_)
                out += c;
        }
        Write(out);
    }
    // False when a write failed (reported once, with its reason, when it happened).
    bool Finish()
    {
        if (pendingCr_)
            Write("\r");
        pendingCr_ = false;
        return ok_;
    }

private:
    // Once a write fails, ok_ stays false and later text is dropped, so the failure is reported
    // only by that first write.
    void Write(const std::string& text)
    {
        // Straight to the descriptor: the reason of a failure is the write's own.
        if (ok_ && !text.empty())
            ok_ = WriteStandardOutput(kName, text);
    }

    bool pendingCr_ = false;
    bool ok_ = true;
};

// "OFFSET:LENGTH", each a byte offset as the other subcommands take them.
bool ParseSelection(const std::string& text, int64_t& start, int64_t& length)
{
    // Splits at the first colon, so "0x400:0x200" gives start 1024 and length 512. Text without a
    // colon is rejected.
    const size_t colon = text.find(':');
    return colon != std::string::npos && ParseByteOffset(text.substr(0, colon), start) &&
           ParseByteOffset(text.substr(colon + 1), length);
}

// One line per bookmark of every open document: title, offset, length and name, split by tabs.
std::string BookmarkLines(HeadlessScriptEnvironment& env)
{
    std::string lines;
    for (ScriptDocId id : env.Documents()) {
        const CZqDocument* doc = env.Find(id);
        const BookmarkList& list = doc->Bookmarks();
        for (int i = 0; i < list.Count(); ++i) {
            const CZqBookmark* b = list.At(i);
            char numbers[64];
            // The offset is printed in hexadecimal and the length in decimal, each cast to
            // unsigned. Offset 1024 with length 16 gives "\t0x400\t16\t".
            std::snprintf(numbers, sizeof numbers, "\t0x%X\t%u\t", unsigned(b->Offset), unsigned(b->Length));
            lines += doc->GetTitle().toStdString() + numbers + b->Name.toStdString() + "\n";
        }
    }
    return lines;
}

// Names on the command line are bytes, and documents are opened and saved by those bytes (the
// document's name carries each byte that is not UTF-8 as itself), whatever they hold.
QString NameOf(const std::string& bytes) { return PathFromBytes(QByteArray::fromStdString(bytes)); }

bool EndsWith(const std::string& text, const char* tail)
{
    // The size check comes first, so a text shorter than the tail is never compared at a negative
    // position.
    const size_t n = std::char_traits<char>::length(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

int RunScript(const std::vector<std::string>& args)
{
    if (WantsHelp(args))
        return PrintCommandHelp(kName);
    enum class Language { Auto, Python, JavaScript } language = Language::Auto;
    bool save = false;
    bool listBookmarks = false;
    bool select = false;
    int64_t selectStart = 0, selectLength = 0;
    std::string outPath;
    QString pythonLibrary = QStringLiteral(ORBVANE_DEFAULT_PYTHON_LIBRARY);
    std::vector<std::string> operands;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            // Everything after "--" becomes an operand, the script name included if none came
            // before it, and parsing stops there.
            operands.insert(operands.end(), args.begin() + long(i) + 1, args.end());
            break;
        } else if (a == "--python") {
            language = Language::Python;
        } else if (a == "--js") {
            language = Language::JavaScript;
        } else if (a == "--save") {
            save = true;
        } else if (a == "--bookmarks") {
            listBookmarks = true;
        } else if (a == "--select") {
            // The value is consumed only when it parses. A bad or missing value is a usage error,
            // not an operand.
            if (i + 1 >= args.size() || !ParseSelection(args[i + 1], selectStart, selectLength))
                return UsageError(kName, "--select needs OFFSET:LENGTH (decimal, or hexadecimal after 0x)");
            select = true;
            ++i;
        } else if (a == "-o") {
            if (i + 1 >= args.size() || args[i + 1].empty())
                return UsageError(kName, "-o needs a file name");
            outPath = args[++i];
        } else if (a == "--python-library") {
            if (i + 1 >= args.size())
                return UsageError(kName, "--python-library needs a path");
            pythonLibrary = QString::fromStdString(args[++i]);
        } else if (a.size() > 1 && a[0] == '-') {
            return UsageError(kName, "unknown option '" + ShownName(a) + "'");
        } else {
            operands.push_back(a);
        }
    }
    if (operands.empty())
        return UsageError(kName, "missing SCRIPT");
    if (save && !outPath.empty())
        return UsageError(kName, "--save and -o exclude each other");
    // The first operand is the script, and the rest are the files. Options may come after either,
    // as in "script.py a.bin --select 0:4".
    const std::string script = operands.front();
    const std::vector<std::string> files(operands.begin() + 1, operands.end());
    if (!outPath.empty() && files.size() > 1)
        return UsageError(kName, "-o writes one document: give at most one FILE");
    if (select && files.empty())
        return UsageError(kName, "--select needs a FILE to select in");
    if (language == Language::Auto)
        language = EndsWith(script, ".js") ? Language::JavaScript : Language::Python;

    // The script itself must be there: the program would run a missing one as empty, which
    // on the command line only hides a typing error.
    if (!PathIsFile(NameOf(script)))
        return InputError(kName, CannotRead(script, "no such file"));

    HeadlessScriptEnvironment env;
    for (const std::string& file : files) {
        QString error;
        // The first file that cannot be opened stops the run before the script starts. The
        // documents opened so far are not used.
        if (env.AddFile(NameOf(file), &error) == kNoScriptDoc)
            return InputError(kName, CannotRead(file, error.isEmpty() ? "cannot open" : error.toStdString()));
    }
    const QString outName = NameOf(outPath);
    // Makes the first FILE the script's current document. With no FILE, no document is activated
    // here.
    if (!files.empty())
        env.ActivateDocument(0);
    if (select) {
        // Files are known to be non-empty here, because --select without a FILE was rejected
        // above, so front() is the first FILE.
        const ScriptDocId first = env.Documents().front();
        const Offset size = env.Find(first)->Store().GetLength();
        // Compares the length with what is left after the start instead of adding the two. For
        // example, with size 100, "96:16" fails because 16 is more than 4.
        if (selectStart > size || selectLength > size - selectStart)
            return InputError(kName, "--select " + std::to_string(selectStart) + ":" + std::to_string(selectLength) +
                                         " goes past the end of '" + ShownName(files.front()) + "' (" + std::to_string(size) +
                                         " bytes)");
        env.SetSelection(first, selectStart, selectLength);
    }
    OutputToStdout output;
    // Captures output by reference. The callback is only used during RunAndWait, while output is
    // still alive.
    env.onOutput = [&](const std::string& piece) { output.Add(piece); };
    // The prompt goes to standard error so standard output holds only the script's output. At end
    // of input the script gets an empty line.
    env.onPrompt = [](const std::string& prompt) {
        std::string line;
        if (!prompt.empty())
            std::fprintf(stderr, "%s ", prompt.c_str());
        if (!std::getline(std::cin, line))
            return std::string();
        return line;
    };

    ScriptHost host(env, ScriptHostOptions{pythonLibrary});
    if (language == Language::Python && !host.PythonAvailable())
        return InputError(kName, "Python is not available (no runtime at '" + pythonLibrary.toStdString() + "')");
#ifndef ORBVANE_HAVE_JAVASCRIPT
    if (language == Language::JavaScript)
        return InputError(kName, "JavaScript is not available in this build");
#endif

    // A file job: the script runs in its own folder, as it does in the program; the
    // documents were opened from the caller's folder before.
    const std::string absolute = PathToBytes(AbsolutePath(NameOf(script))).toStdString();
    const ScriptKind kind = language == Language::Python ? ScriptKind::PythonFile : ScriptKind::JavaScriptFile;
    // Relative paths in -o are the caller's, not the script folder's.
    const QString outAbsolute = outPath.empty() ? QString() : AbsolutePath(outName);
    const ScriptOutcome outcome = host.RunAndWait({kind, absolute, env.ActiveDocument()});
    // Flushes the last CR before the bookmark lines are written. If printing failed, the run ends
    // with status 2, and nothing is saved or written to -o.
    const bool printed = output.Finish();
    if (!printed)
        return CliUsage;
    if (listBookmarks && !WriteStandardOutput(kName, BookmarkLines(env)))
        return CliUsage;

    // Saving happens whatever the outcome, so a script that raised an error still has its earlier
    // changes saved.
    if (save) {
        for (ScriptDocId id : env.Documents()) {
            CZqDocument* doc = env.Find(id);
            // Skips unchanged documents and those with no path name. Documents the script made
            // stay in memory, as the help says.
            if (!doc->IsModified() || doc->GetPathName().isEmpty())
                continue;
            // The first failed save ends the run, and the documents after it are not saved.
            if (!doc->DoSave(doc->GetPathName()))
                return InputError(kName, "cannot write '" + ShownName(PathToBytes(doc->GetPathName()).toStdString()) + "': " +
                                             doc->LastError().toStdString());
        }
    } else if (!outAbsolute.isEmpty()) {
        // The current document at the end of the script, which the script may have switched away
        // from the first FILE.
        const ScriptDocId id = env.ActiveDocument();
        if (id == kNoScriptDoc)
            return InputError(kName, "no document is open at the end of the script: nothing to write to '" +
                                         ShownName(outPath) + "'");
        CZqDocument* doc = env.Find(id);
        if (!doc->DoSave(outAbsolute))
            return InputError(kName, "cannot write '" + ShownName(outPath) + "': " + doc->LastError().toStdString());
    }
    // Status 1 covers every outcome other than Finished, including an error raised by the script.
    return outcome == ScriptOutcome::Finished ? CliOk : CliNothing;
}

const CliRegistration registration(
    kName, "[--python | --js] SCRIPT [FILE...] [--select OFFSET:LENGTH] [--bookmarks] [--save | -o OUT]",
    "Runs a script against the files as open documents; its output to standard output.",
    "The script gets the program's script interface (the module internal, the classes App and Doc\n"
    "of the module app); the first FILE is its current document. Documents the script makes stay\n"
    "in memory. showSimpleDialog reads a line from standard input. The script runs in its own\n"
    "folder, so it imports modules beside it.\n"
    "\n"
    "Options:\n"
    "  --python                 run as Python (the default, unless SCRIPT ends in .js)\n"
    "  --js                     run as JavaScript\n"
    "  --select OFFSET:LENGTH   select these bytes of the first FILE before the script runs\n"
    "  --bookmarks              afterwards, list the bookmarks of every open document, one a line:\n"
    "                           title, offset, length and name, split by tabs\n"
    "  --save                   afterwards, save every changed document back to its file\n"
    "  -o OUT                   afterwards, write the current document to OUT (at most one FILE)\n"
    "  --python-library PATH    the Python runtime to load (default: the one found at build time)\n"
    "\n"
    "Exit status: 0 the script ran to its end; 1 it raised an error or exited with a failure;\n"
    "2 bad arguments, a file that cannot be read or written, or no runtime for the language.\n"
    "\n"
    "Example: orbvane-cli script count.py sample.exe\n"
    "         orbvane-cli script --save patch.py sample.bin\n"
    "         orbvane-cli script plugins/Hashes/main.py sample.exe --select 0x400:0x200\n",
    RunScript);

}  // namespace

}  // namespace orbvane
