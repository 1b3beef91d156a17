#pragma once
// "StartUp"/"Succeeded": a start that dies before it completes (typically while reopening
// the previous run's files) makes the next start skip the reopening.
#include <QSettings>
#include <QStringList>

namespace orbvane {

// Reads the flag (default 1) and writes 0 at once; returns whether to reopen files.
bool BeginStartup(QSettings& store);
void EndStartup(QSettings& store);

// "Open File List"/"File%d" for 0..99, up to the first empty value.
QStringList ReadOpenFileList(QSettings& store);
void WriteOpenFileList(QSettings& store, const QStringList& paths);

}  // namespace orbvane
