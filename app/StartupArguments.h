#pragma once
// Reading the command line: files and folders to open, or a script or project to take.
#include <QStringList>

namespace orbvane {

struct StartupArguments {
    QStringList paths;     // files to open, in order
    QString scriptPath;    // "-run-script PATH": run by the scripting pane after start-up
    QString projectPath;   // "-open-project PATH": accepted and not used
    QStringList notes;     // for the output pane: words taken as files though they spell options
};

// arguments[0] is the program. Paths that do not exist are dropped; a name that does not
// exist is joined with the next argument by one blank; folders add every file below them
// (names beginning with "." skipped).
// Options stand only in argument 1, before any file name, and "--" there ends them. A word
// that names an existing file is a file even when it spells an option: a shell glob over a
// folder of samples ("orbvane *") must never turn a file named "-run-script" into the order
// to run the next file.
StartupArguments ParseStartupArguments(const QStringList& arguments);

}  // namespace orbvane
