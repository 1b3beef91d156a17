#pragma once
// The fatal-signal handler. Everything the handler needs (paths, the reporter's command line)
// is prepared by InstallCrashHandler, so that at the time of a crash only async-signal-safe
// calls run: the dump is written with open/write, the reporter is started with fork/execve,
// and the process then dies of the original signal.
//
// CrashReport.dmp is a text file of our own, one item per line, "key value":
//   OrbvaneCrashDump 1
//   version <program version>
//   signal <number> <name>
//   code <si_code>
//   address 0x<fault address, hex>
//   pid <process id>
//   thread <kernel thread id of the crashing thread>
//   executable <path of the running program>
//   cause terminate                     (only after std::terminate)
//   exception <mangled type name>       (only when an uncaught exception caused it)
//   register <name> 0x<value>           (the crashing thread's general registers)
//   frame 0x<return address>            (innermost first, one line per frame)
//   modules                             (then the process's /proc/self/maps copied verbatim)
// ReadCrashDump (CrashDump.h) reads it back. The map names every file the program had mapped,
// documents included: the dump stays in the user's private folder, and what is sent is
// composed from it by the reporter (CrashReport.h), without those names.
#include <string>
#include <vector>

namespace orbvane {

struct CrashHandlerConfig {
    // The folder that receives CrashReport.dmp; empty: a folder only this user may enter
    // ($XDG_RUNTIME_DIR/orbvane, else orbvane-crash-<uid> in $TMPDIR or /tmp, made 0700).
    std::string tempFolder;
    std::string version;
    // The program started after the dump is written, with the arguments below followed by
    // the dump's path. Empty: no reporter is started.
    std::string reporterProgram;
    std::vector<std::string> reporterArguments;
};

// Installs handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT and a terminate handler,
// remembering what they replace. A second call replaces the configuration.
void InstallCrashHandler(const CrashHandlerConfig& config);
// Puts back the handlers InstallCrashHandler replaced.
void RestoreCrashHandler();
bool CrashHandlerInstalled();

// The path of the running executable (for starting the reporter as the same program).
std::string CurrentExecutablePath();
// "<temp folder>/CrashReport.dmp" as the handler would write it for this configuration.
std::string CrashDumpPath(const CrashHandlerConfig& config);

}  // namespace orbvane
