#pragma once
// Reading the command line: files and folders to open, or a script or project to take.
#include <QStringList>

namespace orbvane {

struct StartupArguments {
    QStringList paths;     // files to open, in order
    QString scriptPath;    // "-run-script PATH": run by the scripting pane after start-up
    QString projectPath;   // "-open-project PATH": accepted and not used
};

// arguments[0] is the program. Paths that do not exist are dropped; a name that does not
// exist is joined with the next argument by one blank; folders add every file below them
// (names beginning with "." skipped).
StartupArguments ParseStartupArguments(const QStringList& arguments);

}  // namespace orbvane
