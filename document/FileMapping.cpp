#include "document/FileMapping.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbvane {

namespace {

// The signal handler reads these without a lock: a slot is published by storing its end
// last and withdrawn by clearing its end first.
constexpr int kSlots = 256;
struct Slot {
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<bool> lost{false};
};
Slot g_slots[kSlots];
std::mutex g_slotsMutex;
struct sigaction g_previous;
bool g_installed = false;

void PassOn(int signal, siginfo_t* info, void* context)
{
    if (g_previous.sa_flags & SA_SIGINFO) {
        if (g_previous.sa_sigaction)
            g_previous.sa_sigaction(signal, info, context);
        return;
    }
    if (g_previous.sa_handler == SIG_DFL || g_previous.sa_handler == SIG_IGN) {
        // Back to the default action: the faulting read runs again and ends the process.
        ::signal(signal, SIG_DFL);
        return;
    }
    g_previous.sa_handler(signal);
}

void OnBusError(int signal, siginfo_t* info, void* context)
{
    const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
    for (Slot& slot : g_slots) {
        const uintptr_t end = slot.end.load(std::memory_order_acquire);
        if (end == 0 || address < slot.begin.load(std::memory_order_relaxed) || address >= end)
            continue;
        const uintptr_t page = address & ~(uintptr_t(::sysconf(_SC_PAGESIZE)) - 1);
        void* zeros = ::mmap(reinterpret_cast<void*>(page), size_t(::sysconf(_SC_PAGESIZE)), PROT_READ,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros != MAP_FAILED) {
            slot.lost.store(true, std::memory_order_relaxed);
            return;  // the read is retried and finds zeros
        }
        break;
    }
    PassOn(signal, info, context);
}

int Register(const uint8_t* data, Offset length)
{
    std::lock_guard<std::mutex> guard(g_slotsMutex);
    if (!g_installed) {
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        if (::sigaction(SIGBUS, &action, &g_previous) != 0)
            return -1;
        g_installed = true;
    }
    for (int i = 0; i < kSlots; ++i) {
        if (g_slots[i].end.load(std::memory_order_relaxed) != 0)
            continue;
        g_slots[i].lost.store(false, std::memory_order_relaxed);
        g_slots[i].begin.store(reinterpret_cast<uintptr_t>(data), std::memory_order_relaxed);
        g_slots[i].end.store(reinterpret_cast<uintptr_t>(data) + uintptr_t(length), std::memory_order_release);
        return i;
    }
    return -1;
}

}  // namespace

std::shared_ptr<FileMapping> FileMapping::Map(int fd, Offset length, std::string* error)
{
    if (length <= 0) {
        *error = "Nothing to map";
        return nullptr;
    }
    void* data = ::mmap(nullptr, size_t(length), PROT_READ, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        *error = std::strerror(errno);
        return nullptr;
    }
    const int slot = Register(static_cast<uint8_t*>(data), length);
    if (slot < 0) {
        // Without the guard a truncated file would end the program: refuse instead.
        ::munmap(data, size_t(length));
        *error = "Too many files are mapped at once";
        return nullptr;
    }
    return std::shared_ptr<FileMapping>(
        new FileMapping(static_cast<uint8_t*>(data), length, slot, ::fcntl(fd, F_DUPFD_CLOEXEC, 0)));
}

FileMapping::~FileMapping()
{
    {
        std::lock_guard<std::mutex> guard(g_slotsMutex);
        g_slots[slot_].end.store(0, std::memory_order_release);
    }
    ::munmap(data_, size_t(length_));
    if (fd_ >= 0)
        ::close(fd_);
}

Offset FileMapping::NextData(Offset offset) const
{
    if (offset >= length_)
        return length_;
    if (fd_ < 0)
        return offset;
    const off_t at = ::lseek(fd_, off_t(offset), SEEK_DATA);
    if (at >= 0)
        return std::min<Offset>(Offset(at), length_);
    // No data after offset (ENXIO), or no answer: treat as data unless the file says hole.
    return errno == ENXIO ? length_ : offset;
}

Offset FileMapping::DataEnd(Offset offset) const
{
    if (offset >= length_ || fd_ < 0)
        return length_;
    const off_t at = ::lseek(fd_, off_t(offset), SEEK_HOLE);
    return at > offset ? std::min<Offset>(Offset(at), length_) : length_;
}

bool FileMapping::LostPages() const
{
    if (g_slots[slot_].lost.load(std::memory_order_relaxed))
        return true;
    struct stat st {};
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 && Offset(st.st_size) < length_;
}

}  // namespace orbvane
