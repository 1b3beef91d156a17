#pragma once
// File names are bytes; the program's names are QStrings. A name that is valid UTF-8 becomes
// its text; each byte that breaks UTF-8 (always 0x80 or above) becomes the lone surrogate
// U+DC00 + byte, U+DC80 to U+DCFF (exactly Python's "surrogateescape"), which no real text
// holds, so the bytes come back exactly. Files
// are opened through PathToBytes, never through QFile::encodeName, which turns those bytes
// into U+FFFD and opens another name (or none).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

namespace orbvane {

QString PathFromBytes(const QByteArray& bytes);
QByteArray PathToBytes(const QString& path);
// The words of a command line as names (argv after Qt took its own options).
QStringList PathArguments(int argc, char** argv);
// The name made absolute against the current folder and cleaned, in text only: QFileInfo's
// absoluteFilePath goes through the encoding and loses bytes that are not UTF-8.
QString AbsolutePath(const QString& path);
// stat() of the name's bytes: whether it names anything, and whether that is a folder.
bool PathExists(const QString& path);
bool PathIsFolder(const QString& path);
bool PathIsFile(const QString& path);
// realpath() of the name's bytes; empty when it names nothing.
QString CanonicalPath(const QString& path);
// The last part of a name and the folder it sits in, in text only (QFileInfo goes through the
// encoding).
QString PathFileName(const QString& path);
QString PathFolder(const QString& path);
// The names in a folder (not "." and ".."), read by their bytes. Empty with *error set when
// the folder cannot be read.
QStringList FolderEntryNames(const QString& folder, QString* error = nullptr);

// A name as the user may see it: a byte that is not UTF-8 as \xNN, control characters as \n,
// \t or \xNN, a backslash doubled, and the C1 controls and invisible format characters
// (right-to-left overrides that make "invoice\u202Efdp.exe" look like a PDF, zero-width
// characters) as \uNNNN; so no two names are shown alike. Never used to open.
QString PathForDisplay(const QString& path);
// A message that may carry words from outside (a command line): escaped the same way except
// for backslashes, so nothing in it reaches a terminal as a control sequence.
QString TextForTerminal(const QString& text);
// A name as a settings value: text when it is UTF-8 (as settings files always held it), its
// bytes otherwise (a settings file keeps text as UTF-8 and would turn them into U+FFFD, which
// names another file). PathFromSetting reads both.
QVariant PathToSetting(const QString& path);
QString PathFromSetting(const QVariant& value);
// A file: URL carrying the name's exact bytes, percent-encoded (QUrl::fromLocalFile loses them).
QUrl PathUrl(const QString& path);
// The name a local file: URL carries, by its percent-encoded bytes (QUrl::toLocalFile decodes
// them as text); empty for other URLs.
QString PathFromUrl(const QUrl& url);

// Qt's own file dialog lists names through a text decoding that turns each byte that is not
// UTF-8 into U+FFFD, so the name it returns may not be the file the user picked. The names that
// the shown one may stand for, read from the folders by their bytes: one when the name is
// plain, several when names differ only in such bytes (or one spells U+FFFD itself), none when
// nothing matches. A last part that names nothing yet (a new file to save) is kept as shown.
QStringList NamesShownAs(const QString& shown);
// The one file a name from the dialog stands for; empty when several do (the caller says so,
// AmbiguousName), the name as shown when none does (an error names it).
QString NameShownAs(const QString& shown);
QString AmbiguousName(const QString& shown);

}  // namespace orbvane
