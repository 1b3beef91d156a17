#pragma once
// Runs the built orbvane-cli as a user would: arguments, standard input from a file or a pipe,
// standard error on a pipe or a terminal, and a time limit, so that a run that hangs fails
// the test instead of stopping it.
#include "tests/support/ScratchDir.h"

#include <string>
#include <vector>

namespace orbvane {

struct CliRun {
    int status = -1;        // exit status; -1 when killed by a signal or the time limit
    int signal = 0;         // the signal that ended it, if any
    bool timedOut = false;
    std::string out, err;
};

struct CliOptions {
    std::string stdinFile = "/dev/null";  // opened as standard input, unless stdinPipe is used
    bool useStdinPipe = false;            // feed stdinBytes through a pipe
    std::string stdinBytes;
    std::string stdoutFile;               // written instead of the captured pipe (e.g. /dev/full)
    bool stderrTerminal = false;          // standard error is a pseudo-terminal
    std::string executable;               // another copy of orbvane-cli; empty for the built one
    int timeoutMs = 30000;
};

CliRun RunCli(const std::vector<std::string>& args, const CliOptions& options = {});

// Exit status, standard output and standard error, for failure messages.
std::string Describe(const CliRun& run);

// The source tree, for the shipped headers and the sample files.
std::string SourcePath(const std::string& relative);

// A file's whole content; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);

// Whether orbvane-cli finds a Python runtime (it is loaded at run time: without one every
// script run ends with status 2). Asked once per test program.
bool CliHasPython();

}  // namespace orbvane
