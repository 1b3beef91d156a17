#pragma once
// File names are bytes; the program's names are QStrings. A name that is valid UTF-8 becomes
// its text; each byte of a name that is not becomes the lone surrogate U+DC80 + byte (as
// Python's "surrogateescape"), which no real text holds, so the bytes come back exactly. Files
// are opened through PathToBytes, never through QFile::encodeName, which turns those bytes
// into U+FFFD and opens another name (or none).
#include <QByteArray>
#include <QString>
#include <QStringList>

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

}  // namespace orbvane
