#pragma once
// The script interface as scripts see it, whatever their language: one place for its rules
// (which document a call reaches, what an offset outside it does, what a closed document
// answers, how a bookmark's colour is spelt). The Python and JavaScript bridges only turn
// their values into these calls and the answers back. Offsets are 64-bit everywhere.
//
// Every call runs on the script's worker thread and may wait for the program (the frame
// carries document work to its UI thread): a bridge lets go of its interpreter around it.
#include "document/ByteSnapshot.h"
#include "scripting/ScriptEnvironment.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orbvane {

class ScriptRun;

// The most bytes one disassemble() call decodes: the answer is a list a script holds whole.
constexpr int64_t kScriptDisassemblyLimit = int64_t(1) << 20;

// The colour of a bookmark a script sets without naming one.
constexpr uint32_t kScriptBookmarkColour = 0x9D4215;
// "#rrggbb" as a bookmark colour (red in the low byte); anything else is black.
uint32_t ParseScriptColour(const std::string& text);
// Whether text starts with a scheme `Doc(...)` fetches instead of opening as a path.
bool LooksLikeScriptUrl(const std::string& text);

class ScriptInterface {
public:
    explicit ScriptInterface(ScriptRun& run) : run_(run) {}

    // ---- Output ----
    void Write(const std::string& text, bool lineBreak);
    std::string OutputLog();

    // ---- The current document (the run's target) ----
    // The byte at offset; -1 without a document or outside it.
    int ByteAt(int64_t offset);
    // Overwrites one byte; false (nothing written) without a document or outside it.
    bool SetByteAt(int64_t offset, uint8_t value);
    // -1 without a document.
    int64_t Length();
    // The whole content as it is now, to be read in place (getDocument reads it straight into
    // the script's own bytes object); none without a document (the error line is written).
    SnapshotPtr ContentSnapshot();
    // Replaces the whole content of the current document; an empty value changes nothing.
    // False, with the error line written, without a document or without a value (null).
    bool SetContent(const std::string* bytes);
    // The selected bytes; none (error line written) without a document or selection.
    std::optional<std::string> Selection();
    void SelectionRange(int64_t& start, int64_t& length);
    // A bookmark over [offset, offset + length) of the document; its index, or -1 when there
    // is no document or the range does not lie inside it (and inside 4 GiB, where bookmarks
    // end). name null: unnamed.
    int AddBookmark(int64_t offset, int64_t length, const std::string* name, uint32_t colour);
    void GoToBookmark(int index);
    std::string DocumentUrl();
    std::string DocumentName();

    // ---- Documents ----
    size_t DocumentCount();
    // Makes the document at index (of the open documents, in order) active and current.
    void ActivateDocumentAt(int index);
    // A new empty document becomes current; a non-empty title is given to it, and hexMode
    // shows it as bytes.
    void NewDocument(const std::string& title, bool hexMode);
    // Closes the current document (ask: the usual question about unsaved changes); the
    // active one becomes current. False without a document (the error line is written).
    bool CloseCurrent(bool ask);
    void OpenFileInTab(const std::string& path, const std::string& title);
    void StartDownload(const ScriptDownload& download);
    // The prompt dialog's answer, at most 259 bytes; empty when cancelled.
    std::string Prompt(const std::string& prompt);
    std::vector<uint8_t> Decode(const std::string& data, const std::string& method, const std::string& key);
    void ExitApplication();

    // ---- Documents named by id (App and Doc objects) ----
    std::vector<ScriptDocId> Documents();
    // `Doc()`: a new empty document; none when it cannot be made.
    ScriptDocId NewBoundDocument();
    // `Doc(source)`: an existing file opens; an http, https or ftp address is fetched and
    // opens only on an answer of 200 (anything else writes the reason); otherwise none.
    ScriptDocId OpenBoundDocument(const std::string& source);
    std::string UrlOf(ScriptDocId id);
    void AppendTo(ScriptDocId id, const std::string& bytes);
    void Close(ScriptDocId id, bool ask);
    // The whole content; none when the id names no open document.
    SnapshotPtr ContentOf(ScriptDocId id);
    bool SaveAs(ScriptDocId id, const std::string& path);
    void ReplaceContentOf(ScriptDocId id, const std::string& bytes);

    // ---- Analysis (ScriptAnalysis.cpp) ----
    // YARA rules from a file over the current document (its edits included, read in
    // windows): a JSON array of {rule, namespace, tags, strings: [{id, offset, length}]}, the
    // form both bridges turn into their own lists. None when there is no document, the
    // rules do not compile (each error written as "[path:line] message"), or the scan
    // failed or was stopped (the reason written).
    std::optional<std::string> YaraScanJson(const std::string& rulesPath);
    // Instructions of [offset, offset + length) of the current document: a JSON array of
    // {address, offset, bytes ("55 8b ec"), mnemonic, operands, target (null unless a direct
    // branch)}. The architecture is arch (x86, x64, arm64) or else the PE's machine, the
    // addresses virtual addresses in a PE, else file offsets. At most kScriptDisassemblyLimit
    // bytes. None (reason written) without a document, architecture or Capstone.
    std::optional<std::string> DisassembleJson(int64_t offset, int64_t length, const std::string& arch);

    bool StopRequested() const;

private:
    IScriptEnvironment& Env();
    ScriptDocId Target() const;

    ScriptRun& run_;
};

}  // namespace orbvane
