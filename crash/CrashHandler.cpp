#include "crash/CrashHandler.h"
#include "crash/CrashHandlerTesting.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cxxabi.h>
#include <cstdlib>
#include <cstring>
#include <exception>

extern char** environ;

namespace orbvane {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);
constexpr int kMaxFrames = 128;
constexpr int kMaxArguments = 16;
constexpr size_t kPathMax = 4096;

// Everything the handler touches lives in static storage, filled before any crash.
struct HandlerState {
    char dumpPath[kPathMax];
    char executable[kPathMax];
    char version[128];
    char program[kPathMax];
    char argumentText[kMaxArguments][kPathMax];
    char* argv[kMaxArguments + 2];
    bool startReporter;
    struct sigaction previous[kSignalCount];
    std::terminate_handler previousTerminate;
    bool installed;
};
HandlerState g_state;
alignas(16) char g_altStack[64 * 1024];
std::atomic<long> g_crashingThread{0};
std::atomic<int> g_fromTerminate{0};
char g_exceptionType[256];
void (*g_testHook)() = nullptr;

const char* SignalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

void CopyBounded(char* out, size_t size, const std::string& text)
{
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    memcpy(out, text.data(), n);
    out[n] = '\0';
}

// Small buffered writer: formats without the C library's printf family, which is not
// async-signal-safe.
class SafeWriter {
public:
    explicit SafeWriter(int fd) : fd_(fd) {}
    ~SafeWriter() { Flush(); }
    void Text(const char* text)
    {
        while (*text)
            Char(*text++);
    }
    void Char(char c)
    {
        if (used_ == sizeof(buffer_))
            Flush();
        buffer_[used_++] = c;
    }
    void Decimal(long long value)
    {
        char digits[24];
        int n = 0;
        unsigned long long v = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : value;
        do {
            digits[n++] = char('0' + v % 10);
            v /= 10;
        } while (v);
        if (value < 0)
            Char('-');
        while (n)
            Char(digits[--n]);
    }
    void Hex(unsigned long long value)
    {
        Text("0x");
        for (int shift = 60; shift >= 0; shift -= 4)
            Char("0123456789abcdef"[(value >> shift) & 0xf]);
    }
    void Flush()
    {
        size_t done = 0;
        while (done < used_) {
            const ssize_t n = write(fd_, buffer_ + done, used_ - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        used_ = 0;
    }

private:
    int fd_;
    char buffer_[1024];
    size_t used_ = 0;
};

unsigned long long InstructionPointer(void* context)
{
    if (!context)
        return 0;
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<unsigned long long>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<unsigned long long>(uc->uc_mcontext.pc);
#else
    (void)uc;
    return 0;
#endif
}

// The crashing thread's general registers, "register <name> 0x<value>" a line.
void WriteRegisters(SafeWriter& out, void* context)
{
    if (!context)
        return;
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    static const struct {
        const char* name;
        int index;
    } kRegisters[] = {{"rip", REG_RIP}, {"rsp", REG_RSP}, {"rbp", REG_RBP}, {"rax", REG_RAX}, {"rbx", REG_RBX},
                      {"rcx", REG_RCX}, {"rdx", REG_RDX}, {"rsi", REG_RSI}, {"rdi", REG_RDI}, {"r8", REG_R8},
                      {"r9", REG_R9},   {"r10", REG_R10}, {"r11", REG_R11}, {"r12", REG_R12}, {"r13", REG_R13},
                      {"r14", REG_R14}, {"r15", REG_R15}, {"eflags", REG_EFL}};
    for (const auto& r : kRegisters) {
        out.Text("register ");
        out.Text(r.name);
        out.Char(' ');
        out.Hex(static_cast<unsigned long long>(uc->uc_mcontext.gregs[r.index]));
        out.Char('\n');
    }
#elif defined(__aarch64__)
    for (int i = 0; i < 31; ++i) {
        out.Text("register x");
        out.Decimal(i);
        out.Char(' ');
        out.Hex(uc->uc_mcontext.regs[i]);
        out.Char('\n');
    }
    out.Text("register sp ");
    out.Hex(uc->uc_mcontext.sp);
    out.Text("\nregister pc ");
    out.Hex(uc->uc_mcontext.pc);
    out.Text("\nregister pstate ");
    out.Hex(uc->uc_mcontext.pstate);
    out.Char('\n');
#else
    (void)uc;
#endif
}

void WriteDump(int fd, int sig, const siginfo_t* info, void* context)
{
    SafeWriter out(fd);
    out.Text("OrbvaneCrashDump 1\nversion ");
    out.Text(g_state.version);
    out.Text("\nsignal ");
    out.Decimal(sig);
    out.Char(' ');
    out.Text(SignalName(sig));
    out.Text("\ncode ");
    out.Decimal(info ? info->si_code : 0);
    out.Text("\naddress ");
    out.Hex(info ? reinterpret_cast<unsigned long long>(info->si_addr) : 0);
    out.Text("\npid ");
    out.Decimal(getpid());
    out.Text("\nthread ");
    out.Decimal(syscall(SYS_gettid));
    if (g_state.executable[0]) {
        out.Text("\nexecutable ");
        out.Text(g_state.executable);
    }
    if (g_fromTerminate.load()) {
        out.Text("\ncause terminate");
        if (g_exceptionType[0]) {
            out.Text("\nexception ");
            out.Text(g_exceptionType);
        }
    }
    out.Char('\n');
    WriteRegisters(out, context);

    // The faulting instruction first: the unwinder starts inside this handler and reaches it
    // only through the kernel's signal frame.
    const unsigned long long pc = InstructionPointer(context);
    if (pc) {
        out.Text("frame ");
        out.Hex(pc);
        out.Char('\n');
    }
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    // The handler's own frames and the kernel's trampoline come first; the crashed code
    // resumes where the faulting instruction shows up again.
    int first = 0;
    for (int i = 0; i < count && pc; ++i) {
        if (reinterpret_cast<unsigned long long>(frames[i]) == pc) {
            first = i + 1;
            break;
        }
    }
    for (int i = first; i < count; ++i) {
        out.Text("frame ");
        out.Hex(reinterpret_cast<unsigned long long>(frames[i]));
        out.Char('\n');
    }

    out.Text("modules\n");
    out.Flush();
    const int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps >= 0) {
        char chunk[4096];
        ssize_t n;
        while ((n = read(maps, chunk, sizeof chunk)) > 0) {
            ssize_t done = 0;
            while (done < n) {
                const ssize_t w = write(fd, chunk + done, size_t(n - done));
                if (w <= 0)
                    break;
                done += w;
            }
        }
        close(maps);
    }
}

void StartReporter()
{
    if (!g_state.startReporter)
        return;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    const pid_t pid = _Fork();  // no fork handlers: they may take locks the crash left held
#else
    const pid_t pid = static_cast<pid_t>(syscall(SYS_fork));
#endif
    if (pid == 0) {
        // The reporter must not inherit the blocked crash signal or our handlers' mask.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(g_state.program, g_state.argv, environ);
        _exit(127);
    }
}

void DieOf(int sig)
{
    struct sigaction dfl;
    memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);
}

void OnCrashSignal(int sig, siginfo_t* info, void* context)
{
    const long self = syscall(SYS_gettid);
    long expected = 0;
    if (!g_crashingThread.compare_exchange_strong(expected, self)) {
        // The handler itself crashed: die at once rather than report again.
        if (expected == self)
            DieOf(sig);
        // Another thread is already reporting and will end the process.
        for (;;)
            pause();
    }
    if (g_testHook)
        g_testHook();

    // The temporary folder is shared: never follow a planted link, never write into a file
    // someone else owns.
    int fd = open(g_state.dumpPath, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        struct stat st;
        // One link only: a hard link to another file of ours (root's: any system file) must
        // not be emptied.
        if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
            ftruncate(fd, 0) != 0) {
            close(fd);
            fd = -1;
        }
    }
    if (fd >= 0) {
        WriteDump(fd, sig, info, context);
        close(fd);
        StartReporter();
    }
    DieOf(sig);
}

void OnTerminate()
{
    // Not yet inside a signal handler: the type of the uncaught exception can still be read.
    if (const std::type_info* type = abi::__cxa_current_exception_type()) {
        const char* name = type->name();
        size_t n = 0;
        for (; name[n] && n < sizeof g_exceptionType - 1; ++n)
            g_exceptionType[n] = (name[n] == '\n') ? ' ' : name[n];
        g_exceptionType[n] = '\0';
    }
    g_fromTerminate.store(1);
    abort();
}

}  // namespace

std::string CurrentExecutablePath()
{
    char buffer[kPathMax];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    return std::string(buffer, size_t(n));
}

namespace {

// A folder of ours alone: owned by us, no access for anyone else, not a link.
bool IsPrivateFolder(const std::string& folder)
{
    struct stat st;
    return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// Where the dump goes by default: a folder only this user can enter, so no one else can put a
// link or a file in the dump's place. The session's runtime folder when there is one (it is
// owner-only by definition), else a folder of ours in the temporary folder; should someone
// else hold that name, a fresh folder with a random name.
std::string PrivateCrashFolder()
{
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && IsPrivateFolder(runtime)) {
        const std::string folder = std::string(runtime) + "/orbvane";
        mkdir(folder.c_str(), 0700);
        if (IsPrivateFolder(folder))
            return folder;
    }
    const char* tmp = getenv("TMPDIR");
    std::string base = tmp && *tmp ? tmp : "/tmp";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    const std::string folder = base + "/orbvane-crash-" + std::to_string(geteuid());
    mkdir(folder.c_str(), 0700);
    if (IsPrivateFolder(folder))
        return folder;
    std::string pattern = base + "/orbvane-crash-XXXXXX";
    if (mkdtemp(pattern.data()))
        return pattern;
    return folder;  // nothing better: the checks at the crash still refuse a foreign file
}

}  // namespace

std::string CrashDumpPath(const CrashHandlerConfig& config)
{
    std::string folder = config.tempFolder;
    if (folder.empty())
        folder = PrivateCrashFolder();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder + "/CrashReport.dmp";
}

void InstallCrashHandler(const CrashHandlerConfig& config)
{
    CopyBounded(g_state.dumpPath, sizeof g_state.dumpPath, CrashDumpPath(config));
    CopyBounded(g_state.version, sizeof g_state.version, config.version);
    CopyBounded(g_state.executable, sizeof g_state.executable, CurrentExecutablePath());
    CopyBounded(g_state.program, sizeof g_state.program, config.reporterProgram);
    g_state.startReporter = !config.reporterProgram.empty();
    int argc = 0;
    g_state.argv[argc++] = g_state.program;
    for (const std::string& argument : config.reporterArguments) {
        if (argc > kMaxArguments - 1)
            break;
        CopyBounded(g_state.argumentText[argc], kPathMax, argument);
        g_state.argv[argc] = g_state.argumentText[argc];
        ++argc;
    }
    CopyBounded(g_state.argumentText[argc], kPathMax, g_state.dumpPath);
    g_state.argv[argc] = g_state.argumentText[argc];
    g_state.argv[argc + 1] = nullptr;

    if (g_state.installed)
        return;

    // backtrace() loads the unwinder on its first call, which allocates: do that now.
    void* warm[4];
    backtrace(warm, 4);

    // A stack overflow leaves no stack for the handler on the main thread.
    stack_t alt;
    memset(&alt, 0, sizeof alt);
    alt.ss_sp = g_altStack;
    alt.ss_size = sizeof g_altStack;
    sigaltstack(&alt, nullptr);

    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_sigaction = OnCrashSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals)
        sigaddset(&action.sa_mask, sig);
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &action, &g_state.previous[i]);
    g_state.previousTerminate = std::set_terminate(OnTerminate);
    g_state.installed = true;
}

void RestoreCrashHandler()
{
    if (!g_state.installed)
        return;
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &g_state.previous[i], nullptr);
    std::set_terminate(g_state.previousTerminate);
    g_state.installed = false;
}

bool CrashHandlerInstalled()
{
    return g_state.installed;
}

void SetCrashHandlerTestHook(void (*hook)())
{
    g_testHook = hook;
}

}  // namespace orbvane
