/*
 * Runs the orbvane-cli binary as a child process with chosen arguments and standard streams, and
 * gathers what it wrote, its exit status, any killing signal and whether it ran out of time into a
 * CliRun. RunCli makes pipes (or a pseudo-terminal for standard error), forks, points descriptors
 * 0 to 2 of the child at them and execs the binary. The parent then polls standard output,
 * standard error and an optional input pipe until both outputs close or the deadline passes, and
 * reaps the child. The other helpers build failure messages, fixture paths and file contents, and
 * CliHasPython checks once whether the script subcommand runs.
 */
#include "tests/cli/CliRunner.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace orbvane {

namespace {

// Used only in the forked child: it writes with raw write and leaves with _exit(127), so no stdio
// buffers or exit handlers copied from the parent run twice.
void ChildFail(const char* what)
{
    const std::string text = std::string("orbvane-cli test runner: ") + what + ": " + std::strerror(errno) + "\n";
    (void)!::write(2, text.data(), text.size());
    ::_exit(127);
}

// Appends what the descriptor has; false at its end (or, for a terminal, once it is closed).
bool Drain(int fd, std::string& into)
{
    char buffer[65536];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
        into.append(buffer, size_t(n));
        return true;
    }
    // EINTR keeps the stream counted as open so the next poll retries; zero bytes or any other
    // error ends it.
    return n < 0 && errno == EINTR;
}

} // namespace

CliRun RunCli(const std::vector<std::string>& args, const CliOptions& options)
{
    std::signal(SIGPIPE, SIG_IGN);  // a run that stops reading its input must not end the test
    int outPipe[2], errPipe[2] = {-1, -1}, inPipe[2] = {-1, -1};
    // O_CLOEXEC keeps the parent's ends out of the exec'd program; the copies dup2 makes on 0 to 2
    // lose the flag, so they survive exec.
    if (::pipe2(outPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    int errMaster = -1;
    std::string errSlave;
    if (options.stderrTerminal) {
        // The child opens the slave side by its ptsname path, so the program sees a terminal on
        // standard error, and the parent reads what it writes from the master side.
        errMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (errMaster < 0 || ::grantpt(errMaster) != 0 || ::unlockpt(errMaster) != 0)
            throw std::runtime_error("pseudo-terminal");
        errSlave = ::ptsname(errMaster);
    } else if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe");
    }
    if (options.useStdinPipe && ::pipe2(inPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");

    const std::string executable = options.executable.empty() ? std::string(ORBVANE_CLI) : options.executable;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork");
    if (pid == 0) {
        // O_NONBLOCK lets the open of a named pipe return at once instead of waiting for a writer;
        // the flag is cleared right after, so the program's reads block as usual.
        const int in = options.useStdinPipe ? inPipe[0] : ::open(options.stdinFile.c_str(), O_RDONLY | O_NONBLOCK);
        if (in < 0)
            ChildFail("standard input");
        if (!options.useStdinPipe)
            ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) & ~O_NONBLOCK);
        // The file is opened write-only, neither created nor truncated, so a device such as
        // /dev/full can stand in as standard output.
        const int out = options.stdoutFile.empty() ? outPipe[1] : ::open(options.stdoutFile.c_str(), O_WRONLY);
        const int err = options.stderrTerminal ? ::open(errSlave.c_str(), O_RDWR | O_NOCTTY) : errPipe[1];
        if (out < 0 || err < 0)
            ChildFail("output");
        if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
            ChildFail("dup2");
        ::execv(executable.c_str(), argv.data());
        ChildFail("exec");
    }

    ::close(outPipe[1]);
    if (errPipe[1] >= 0)
        ::close(errPipe[1]);
    if (inPipe[0] >= 0)
        ::close(inPipe[0]);
    const int errFd = options.stderrTerminal ? errMaster : errPipe[0];
    int inFd = inPipe[1];
    if (inFd >= 0)
        ::fcntl(inFd, F_SETFL, ::fcntl(inFd, F_GETFL) | O_NONBLOCK);
    size_t fed = 0;
    // With no bytes to feed, closing at once gives the child an immediate end of input.
    if (inFd >= 0 && options.stdinBytes.empty()) {
        ::close(inFd);
        inFd = -1;
    }

    CliRun run;
    bool outOpen = true, errOpen = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeoutMs);
    while (outOpen || errOpen) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        // After SIGKILL, status keeps its default and only timedOut and the signal tell what
        // happened.
        if (left <= 0) {
            run.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd fds[3];
        int count = 0;
        if (outOpen)
            fds[count++] = {outPipe[0], POLLIN, 0};
        if (errOpen)
            fds[count++] = {errFd, POLLIN, 0};
        if (inFd >= 0)
            fds[count++] = {inFd, POLLOUT, 0};
        // The wait is capped at 1000 ms so the deadline is checked again even while nothing
        // arrives.
        if (::poll(fds, nfds_t(count), int(std::min<long long>(left, 1000))) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < count; ++i) {
            if (!fds[i].revents)
                continue;
            if (fds[i].fd == outPipe[0])
                outOpen = Drain(outPipe[0], run.out);
            else if (fds[i].fd == errFd)
                errOpen = Drain(errFd, run.err);
            else {
                // A partial write only advances fed; the rest goes out when poll next reports
                // room.
                const ssize_t n = ::write(inFd, options.stdinBytes.data() + fed, options.stdinBytes.size() - fed);
                if (n > 0)
                    fed += size_t(n);
                // With SIGPIPE ignored, a child that stops reading gives EPIPE here, which closes
                // the pipe rather than ending the test.
                if ((n < 0 && errno != EAGAIN && errno != EINTR) || fed == options.stdinBytes.size()) {
                    ::close(inFd);
                    inFd = -1;
                }
            }
        }
    }
    if (inFd >= 0)
        ::close(inFd);
    ::close(outPipe[0]);
    ::close(errFd);
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    // For example, after a timeout raw holds signal 9, so status is left alone and signal becomes
    // 9.
    if (WIFEXITED(raw) && !run.timedOut)
        run.status = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw))
        run.signal = WTERMSIG(raw);
    return run;
}

std::string Describe(const CliRun& run)
{
    std::string text = "status " + std::to_string(run.status);
    if (run.signal)
        text += ", signal " + std::to_string(run.signal);
    if (run.timedOut)
        text += ", timed out";
    // Each stream is cut to 2000 characters so a failure message stays readable.
    return text + "\n--- stdout:\n" + run.out.substr(0, 2000) + "\n--- stderr:\n" + run.err.substr(0, 2000);
}

std::string SourcePath(const std::string& relative)
{
    return std::string(ORBVANE_SOURCE_DIR) + "/" + relative;
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool CliHasPython()
{
    // The static lambda runs once per test process: it runs a one-line script that only says pass,
    // and the answer is cached.
    static const bool present = [] {
        ScratchDir dir;
        return RunCli({"script", dir.write("p.py", "pass\n")}).status == 0;
    }();
    return present;
}

}  // namespace orbvane
