#include "scripting/ScriptInterface.h"

#include "document/ByteSnapshot.h"

#include "decode/DecodeKey.h"
#include "decode/DecodeOperation.h"
#include "decode/RunDecode.h"
#include "document/CZqDocument.h"
#include "document/PathBytes.h"
#include "scripting/ScriptDownloads.h"
#include "scripting/ScriptHost.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace orbvane {

namespace {

QString Wide(const std::string& text) { return QString::fromUtf8(text.data(), int(text.size())); }
// A file name the bridges hand over is its bytes, and one handed back is too: text would
// lose the bytes that are not UTF-8 and name another file, or none.
QString Name(const std::string& bytes) { return PathFromBytes(QByteArray::fromStdString(bytes)); }
std::string NameBytes(const QString& name) { return PathToBytes(name).toStdString(); }

// [offset, offset + length) inside a document of size bytes, without computing a sum that
// could overflow for offsets a script makes up.
bool RangeInside(int64_t offset, int64_t length, int64_t size)
{
    return offset >= 0 && length >= 0 && offset <= size && length <= size - offset;
}

// The bytes as they are now: taken on the user-interface thread (cheap), read on the
// script's thread straight into the answer while the user goes on working.
SnapshotPtr SnapshotOf(CZqDocument& doc)
{
    IByteStore& store = doc.Store();
    std::lock_guard<DocumentLock> guard(store.Lock());
    return store.TakeSnapshot();
}

std::string ReadRange(const ByteSnapshot& snapshot, Offset start, Offset length)
{
    std::string bytes(size_t(std::max<Offset>(std::min(length, snapshot.Length() - start), 0)), '\0');
    bytes.resize(size_t(snapshot.Read(start, Offset(bytes.size()), reinterpret_cast<uint8_t*>(bytes.data()))));
    return bytes;
}

}  // namespace

uint32_t ParseScriptColour(const std::string& text)
{
    unsigned r, g, b;
    char tail;
    if (std::sscanf(text.c_str(), "#%02x%02x%02x%c", &r, &g, &b, &tail) < 3)
        return 0;
    return r | (g << 8) | (b << 16);
}

bool LooksLikeScriptUrl(const std::string& text)
{
    for (const char* scheme : {"http://", "https://", "ftp://"})
        if (text.compare(0, std::strlen(scheme), scheme) == 0)
            return true;
    return false;
}

IScriptEnvironment& ScriptInterface::Env() { return run_.Env(); }
ScriptDocId ScriptInterface::Target() const { return run_.Target(); }
bool ScriptInterface::StopRequested() const { return run_.StopRequested(); }

void ScriptInterface::Write(const std::string& text, bool lineBreak) { run_.Write(text, lineBreak); }

std::string ScriptInterface::OutputLog() { return Env().OutputText(); }

int ScriptInterface::ByteAt(int64_t offset) { return Env().ByteAt(Target(), Offset(offset)); }

bool ScriptInterface::SetByteAt(int64_t offset, uint8_t value)
{
    bool written = false;
    Env().WithDocument(Target(), [&](CZqDocument& doc) {
        IByteStore& store = doc.Store();
        std::lock_guard<DocumentLock> guard(store.Lock());
        if (offset >= 0 && offset < store.GetLength()) {
            store.OverwriteByte(offset, value);
            written = true;
        }
    });
    return written;
}

int64_t ScriptInterface::Length() { return Env().Length(Target()); }

SnapshotPtr ScriptInterface::ContentSnapshot()
{
    SnapshotPtr snapshot = ContentOf(Target());
    if (!snapshot)
        Write("Error: getDocument: there is no current document.", true);
    return snapshot;
}

bool ScriptInterface::SetContent(const std::string* bytes)
{
    const ScriptDocId target = Target();
    bool done = bytes && target != kNoScriptDoc;
    if (done && !bytes->empty()) {
        done = Env().WithDocument(target, [&](CZqDocument& doc) {
            std::lock_guard<DocumentLock> guard(doc.Store().Lock());
            doc.Store().LoadBytes(reinterpret_cast<const uint8_t*>(bytes->data()), Offset(bytes->size()));
        });
        if (done) {
            Env().ContentReplaced(target, QString());
            // Loading makes the content the saved one; a document with no file behind it (one
            // the script made) holds it only here, so closing it must ask and recovery keep it.
            Env().WithDocument(target, [](CZqDocument& doc) {
                if (doc.GetPathName().isEmpty())
                    doc.SetModifiedFlag(true);
            });
        }
    }
    if (!done)
        Write("Error: setDocument: there is no current document, or no content was given.", true);
    return done;
}

std::optional<std::string> ScriptInterface::Selection()
{
    std::optional<std::string> bytes;
    Offset start = 0, length = 0;
    const ScriptDocId target = Target();
    Env().Selection(target, start, length);
    if (length > 0) {
        SnapshotPtr snapshot;
        Env().WithDocument(target, [&](CZqDocument& doc) { snapshot = SnapshotOf(doc); });
        if (snapshot && start >= 0 && start < snapshot->Length())
            bytes = ReadRange(*snapshot, start, length);
    }
    if (!bytes)
        Write("Error: getSelection: there is no current document or selection.", true);
    return bytes;
}

void ScriptInterface::SelectionRange(int64_t& start, int64_t& length)
{
    Offset s = 0, n = 0;
    Env().Selection(Target(), s, n);
    start = s;
    length = n;
}

int ScriptInterface::AddBookmark(int64_t offset, int64_t length, const std::string* name, uint32_t colour)
{
    int index = -1;
    Env().WithDocument(Target(), [&](CZqDocument& doc) {
        if (!RangeInside(offset, length, doc.Store().GetLength()) || offset > int64_t(UINT32_MAX) ||
            length > int64_t(UINT32_MAX) - offset)
            return;
        auto bookmark = std::make_unique<CZqBookmark>();
        bookmark->Offset = uint32_t(offset);
        bookmark->Length = uint32_t(length);
        bookmark->BackColor = colour;
        if (name)
            bookmark->Name = Wide(*name);
        index = doc.AddBookmark(std::move(bookmark));
    });
    return index;
}

void ScriptInterface::GoToBookmark(int index) { Env().GoToBookmark(Target(), index); }

std::string ScriptInterface::DocumentUrl() { return UrlOf(Target()); }

std::string ScriptInterface::DocumentName()
{
    QString title;
    Env().WithDocument(Target(), [&](CZqDocument& doc) { title = doc.GetTitle(); });
    return NameBytes(title);
}

size_t ScriptInterface::DocumentCount() { return Env().Documents().size(); }

void ScriptInterface::ActivateDocumentAt(int index)
{
    Env().ActivateDocument(index);
    run_.SetTarget(Env().ActiveDocument());
}

void ScriptInterface::NewDocument(const std::string& title, bool hexMode)
{
    run_.SetTarget(Env().NewDocument());
    if (!title.empty() && Target() != kNoScriptDoc)
        Env().SetTitleAndHexMode(Target(), Wide(title), hexMode);
}

bool ScriptInterface::CloseCurrent(bool ask)
{
    if (Target() == kNoScriptDoc) {
        Write("Error: closeDocument: there is no current document.", true);
        return false;
    }
    Env().CloseDocument(Target(), ask);
    run_.SetTarget(Env().ActiveDocument());
    return true;
}

void ScriptInterface::OpenFileInTab(const std::string& path, const std::string& title)
{
    Env().OpenFile(Name(path), Wide(title));
}

void ScriptInterface::StartDownload(const ScriptDownload& download) { Env().StartDownload(download); }

std::string ScriptInterface::Prompt(const std::string& prompt)
{
    std::string answer = Env().Prompt(prompt);
    if (answer.size() > 259)
        answer.resize(259);
    return answer;
}

std::vector<uint8_t> ScriptInterface::Decode(const std::string& data, const std::string& method, const std::string& key)
{
    const std::vector<uint8_t> input(data.begin(), data.end());
    return RunDecode(input, ParseDecodeKey(key), DecodeOperationFromName(method));
}

void ScriptInterface::ExitApplication() { Env().CloseApplication(); }

std::vector<ScriptDocId> ScriptInterface::Documents() { return Env().Documents(); }

ScriptDocId ScriptInterface::NewBoundDocument() { return Env().NewDocument(); }

ScriptDocId ScriptInterface::OpenBoundDocument(const std::string& source)
{
    const QString path = Name(source);
    if (PathExists(path))
        return Env().OpenFile(path, QString());
    if (!LooksLikeScriptUrl(source))
        return kNoScriptDoc;
    std::string error;
    const ScriptDocId id = OpenUrlForScript(Env(), source, &run_.StopFlag(), error);
    if (id == kNoScriptDoc)
        Write("Error: " + error, true);
    return id;
}

std::string ScriptInterface::UrlOf(ScriptDocId id)
{
    QString url;
    Env().WithDocument(id, [&](CZqDocument& doc) { url = doc.GetUrl(); });
    return NameBytes(url);
}

void ScriptInterface::AppendTo(ScriptDocId id, const std::string& bytes)
{
    Env().WithDocument(id, [&](CZqDocument& doc) {
        IByteStore& store = doc.Store();
        std::lock_guard<DocumentLock> guard(store.Lock());
        store.InsertBytes(store.GetLength(), reinterpret_cast<const uint8_t*>(bytes.data()), Offset(bytes.size()));
    });
}

void ScriptInterface::Close(ScriptDocId id, bool ask)
{
    if (id == kNoScriptDoc)
        return;
    Env().CloseDocument(id, ask);
    if (Target() == id)
        run_.SetTarget(Env().ActiveDocument());
}

SnapshotPtr ScriptInterface::ContentOf(ScriptDocId id)
{
    SnapshotPtr snapshot;
    Env().WithDocument(id, [&](CZqDocument& doc) { snapshot = SnapshotOf(doc); });
    return snapshot;
}

bool ScriptInterface::SaveAs(ScriptDocId id, const std::string& path)
{
    return id != kNoScriptDoc && Env().SaveDocumentAs(id, Name(path));
}

void ScriptInterface::ReplaceContentOf(ScriptDocId id, const std::string& bytes)
{
    const bool found = Env().WithDocument(id, [&](CZqDocument& doc) {
        IByteStore& store = doc.Store();
        std::lock_guard<DocumentLock> guard(store.Lock());
        store.ReplaceRange(0, store.GetLength(), reinterpret_cast<const uint8_t*>(bytes.data()), Offset(bytes.size()));
    });
    if (found)
        Env().ContentReplaced(id, QString());
}

}  // namespace orbvane
