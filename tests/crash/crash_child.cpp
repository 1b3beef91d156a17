// Crashes in the way its first argument names, with the crash handler installed.
//   crash_child MODE TEMPFOLDER       MODE: segv, abort, terminate, thread, fpe, handler, mapped, none
//                                     (mapped: maps TEMPFOLDER/cases/acme/big_suspicious_sample.exe
//                                     as a document would be, then faults)
//   crash_child --report MARKER DUMP  the reporter: writes DUMP's path into MARKER
// A third argument to a crash mode names another reporter program to start instead (used
// to bring up the real crash dialog from a real crash).
#include "crash/CrashHandler.h"
#include "crash/CrashHandlerTesting.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

using namespace orbvane;

namespace {

volatile int* g_null = nullptr;

// The sanitizer would stop at the null store before the fault reaches the handler under test.
[[gnu::noinline]] __attribute__((no_sanitize("undefined"))) void Fault()
{
    *g_null = 42;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && strcmp(argv[1], "--report") == 0) {
        FILE* f = fopen(argv[2], "w");
        if (!f)
            return 1;
        fputs(argv[3], f);
        fclose(f);
        return 0;
    }
    if (argc < 3)
        return 2;
    const std::string mode = argv[1];
    CrashHandlerConfig config;
    config.tempFolder = argv[2];
    config.version = "0.1.0-test";
    if (argc >= 4) {
        config.reporterProgram = argv[3];
        config.reporterArguments = {"--crash-report"};
    }
    else {
        config.reporterProgram = CurrentExecutablePath();
        config.reporterArguments = {"--report", std::string(argv[2]) + "/reporter.started"};
    }
    InstallCrashHandler(config);

    if (mode == "segv") {
        Fault();
    }
    else if (mode == "abort") {
        std::abort();
    }
    else if (mode == "terminate") {
        throw std::runtime_error("nobody catches this");
    }
    else if (mode == "thread") {
        std::thread worker(Fault);
        worker.join();
    }
    else if (mode == "fpe") {
        raise(SIGFPE);
    }
    else if (mode == "handler") {
        SetCrashHandlerTestHook(Fault);
        Fault();
    }
    else if (mode == "mapped") {
        const std::string folder = std::string(argv[2]) + "/cases";
        mkdir(folder.c_str(), 0700);
        mkdir((folder + "/acme").c_str(), 0700);
        const std::string sample = folder + "/acme/big_suspicious_sample.exe";
        const int fd = open(sample.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || write(fd, "MZ", 2) != 2)
            return 3;
        if (mmap(nullptr, 2, PROT_READ, MAP_SHARED, fd, 0) == MAP_FAILED)
            return 3;
        Fault();
    }
    else if (mode == "restored") {
        RestoreCrashHandler();
        Fault();
    }
    return 0;
}
