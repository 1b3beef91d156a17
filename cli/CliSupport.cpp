/*
 * Holds the command-line tool's shared helpers: help and usage messages, operand checks, escaped
 * names for messages, offset parsing, reading files and standard input, writing output, UTF-8
 * repair for JSON text, the progress line and the shipped-header lookup. Named files are opened
 * through OpenRegularFile. The standard-input loops retry on EINTR and wait in poll on EAGAIN.
 * LoadedBytes holds either a malloc'd buffer or a document whose store owns the bytes, and data_
 * points into one of them, so each load first calls Release.
 */
#include "cli/CliSupport.h"

#include "document/CZqDocument.h"
#include "document/HeadlessByteStore.h"
#include "document/RegularFile.h"
#include "settings/SettingsStore.h"

#include <QFile>

#include "cli/CliCommand.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbvane {

// ---- Help and usage ----

bool WantsHelp(const std::vector<std::string>& args, size_t end)
{
    // Only arguments before end are scanned, and "--" stops the scan. Example: {"x","--","-h"}
    // gives false.
    for (size_t i = 0; i < args.size() && i < end; ++i) {
        if (args[i] == "--")
            return false;
        if (args[i] == "--help" || args[i] == "-h")
            return true;
    }
    return false;
}

namespace {

void PrintUsageLine(FILE* out, const CliCommand& command)
{
    std::fprintf(out, "usage: orbvane-cli %s %s\n", command.name.c_str(), command.synopsis.c_str());
}

} // namespace

int PrintCommandHelp(const std::string& name)
{
    // An unknown name returns CliUsage without printing anything.
    const CliCommand* command = FindCliCommand(name);
    if (!command)
        return CliUsage;
    PrintUsageLine(stdout, *command);
    // Details are printed as they are, so the text must end with its own line break.
    std::printf("\n%s\n\n%s", command->summary.c_str(), command->details.c_str());
    return CliOk;
}

int CollectFileOperands(const std::string& command, const std::vector<std::string>& args,
                        std::vector<std::string>& files)
{
    bool operandsOnly = false;
    for (const std::string& arg : args) {
        // After "--", every argument is a file, even one starting with '-'. A lone "-" also counts
        // as a file, since only longer dash arguments are options.
        if (!operandsOnly && arg == "--")
            operandsOnly = true;
        else if (!operandsOnly && arg.size() > 1 && arg[0] == '-')
            return UsageError(command, "unknown option '" + arg + "'");
        else
            files.push_back(arg);
    }
    // Having no operand at all is a usage error.
    return files.empty() ? UsageError(command, "missing FILE") : int(CliOk);
}

int UsageError(const std::string& name, const std::string& message)
{
    std::fprintf(stderr, "orbvane-cli %s: %s\n", name.c_str(), message.c_str());
    // The usage line and the hint are added only for a known command name.
    if (const CliCommand* command = FindCliCommand(name)) {
        PrintUsageLine(stderr, *command);
        std::fprintf(stderr, "Try 'orbvane-cli %s --help' for the options and examples.\n", name.c_str());
    }
    return CliUsage;
}

int InputError(const std::string& name, const std::string& message)
{
    // Returns the same exit code as UsageError but prints no usage lines, for input that is wrong
    // rather than syntax.
    std::fprintf(stderr, "orbvane-cli %s: %s\n", name.c_str(), message.c_str());
    return CliUsage;
}

std::string CannotRead(const std::string& path, const std::string& reason)
{
    // The path goes through ShownName, so the message cannot carry control bytes.
    return "cannot read '" + ShownName(path) + "': " + reason;
}

std::string ShownName(const std::string& path)
{
    // A name may hold any byte but '/' and NUL: control bytes and invalid UTF-8 are shown as
    // escapes, so a message never carries a line break or garbage a terminal acts on.
    const std::string valid = ValidUtf8(path);
    // The name is returned as it is only when it is valid UTF-8 with no control byte, DEL or
    // backslash. Backslash is excluded because it starts every escape, so a literal one must be
    // doubled.
    if (valid == path) {
        bool plain = true;
        for (unsigned char c : path)
            plain = plain && c >= 0x20 && c != 0x7F && c != '\\';
        if (plain)
            return path;
    }
    std::string shown;
    size_t i = 0;
    while (i < path.size()) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        size_t length = 1;
        if (c >= 0x80) {
            // Kept when it starts a valid sequence; ValidUtf8 tells by leaving it alone.
            length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            const std::string piece = path.substr(i, length);
            // A sequence cut off by the end of the name fails the size test. Example: a trailing
            // lone 0xE2 is shown as \xE2.
            if (length > 1 && piece.size() == length && ValidUtf8(piece) == piece) {
                shown += piece;
                i += length;
                continue;
            }
            length = 1;
        }
        char escaped[8];
        // Example: a name holding a, a line break and b is shown as a\nb, with the backslash and
        // the n as two plain characters.
        if (c == '\\')
            shown += "\\\\";
        else if (c == '\n')
            shown += "\\n";
        else if (c == '\t')
            shown += "\\t";
        else if (c < 0x20 || c >= 0x7F) {
            // Covers bytes below 0x20, DEL, and any high byte that does not start a valid
            // sequence. Example: 0xFF becomes \xFF.
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        } else
            shown += char(c);
        i += length;
    }
    return shown;
}

bool NameFromBytes(const std::string& path, QString& name)
{
    name = QFile::decodeName(QByteArray::fromStdString(path));
    // True only when the bytes survive decoding and encoding again unchanged, so the QString names
    // the same file.
    return QFile::encodeName(name).toStdString() == path;
}

bool ParseByteOffset(const std::string& text, int64_t& offset)
{
    // "0x" alone is not taken as hex, because the size must exceed 2. It is then read as decimal
    // and fails at 'x'. Example: "0x1F" gives 31.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const size_t start = hex ? 2 : 0;
    if (text.size() <= start)
        return false;
    const uint64_t base = hex ? 16 : 10;
    uint64_t value = 0;
    for (size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        uint64_t digit;
        if (c >= '0' && c <= '9')
            digit = uint64_t(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = uint64_t(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = uint64_t(c - 'A' + 10);
        else
            return false;
        // Rejects before multiplying, so value * base + digit never passes INT64_MAX. Example:
        // "9223372036854775808" fails at its last digit.
        if (value > (uint64_t(INT64_MAX) - digit) / base)
            return false;
        value = value * base + digit;
    }
    offset = int64_t(value);
    return true;
}

// ---- Reading ----

bool ReadFileWindow(const std::string& path, int64_t offset, size_t maxBytes, bool endAllowed,
                    std::vector<uint8_t>& bytes, std::string& error)
{
    struct stat info {};
    const int fd = OpenRegularFile(path, info, error);
    if (fd < 0) {
        error = CannotRead(path, error);
        return false;
    }
    // Example: for a 10-byte file, offset 10 is refused unless endAllowed, in which case it yields
    // an empty vector.
    if (endAllowed ? offset > info.st_size : offset >= info.st_size) {
        ::close(fd);
        error = "OFFSET " + std::to_string(offset) + " is past the end of '" + path + "' (" +
                std::to_string(info.st_size) + (info.st_size == 1 ? " byte)" : " bytes)");
        return false;
    }
    // Asks for no more than the bytes left after the offset, as sized when the file was opened.
    bytes.resize(size_t(std::min<int64_t>(int64_t(maxBytes), info.st_size - offset)));
    size_t got = 0;
    while (got < bytes.size()) {
        // pread reads at an absolute offset, so the loop never depends on the descriptor's
        // position.
        const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, off_t(offset + int64_t(got)));
        if (n > 0) {
            got += size_t(n);
        } else if (n == 0) {
            // A 0 return means the file shrank since the fstat, so bytes is trimmed to what was
            // read.
            break;
        } else if (errno != EINTR) {
            error = CannotRead(path, std::strerror(errno));
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    bytes.resize(got);
    return true;
}

bool ReadFileHead(const std::string& path, size_t count, std::vector<uint8_t>& head, int64_t& length,
                  std::string& error)
{
    struct stat info {};
    const int fd = OpenRegularFile(path, info, error);
    // Unlike ReadFileWindow, the error keeps the bare reason, without the CannotRead prefix.
    if (fd < 0)
        return false;
    head.resize(count);
    size_t got = 0;
    while (got < head.size()) {
        const ssize_t n = ::pread(fd, head.data() + got, head.size() - got, off_t(got));
        if (n > 0) {
            got += size_t(n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            error = std::strerror(errno);
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    head.resize(got);
    // length comes from the fstat at open, so it may disagree with head if the file changed
    // meanwhile.
    length = info.st_size;
    return true;
}

namespace {
// What standard input is; a folder given with "<" cannot be read.
bool StatStandardInput(struct stat& info, std::string& error)
{
    if (::fstat(STDIN_FILENO, &info) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        error = std::strerror(EISDIR);
        return false;
    }
    return true;
}
}  // namespace

bool ReadStandardInputInPieces(const std::function<void(const uint8_t*, size_t)>& take, std::string& error)
{
    struct stat info {};
    if (!StatStandardInput(info, error))
        return false;
    // Small enough to stay in the cache between the read and the work on it.
    std::vector<uint8_t> piece(size_t(256) << 10);
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, piece.data(), piece.size());
        if (n > 0) {
            // The pointer is valid only during take, because the next read reuses the same buffer.
            take(piece.data(), size_t(n));
        } else if (n == 0) {
            return true;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // When standard input is non-blocking, this waits for data instead of spinning.
            pollfd wait{STDIN_FILENO, POLLIN, 0};
            ::poll(&wait, 1, -1);
        } else if (errno != EINTR) {
            error = std::strerror(errno);
            return false;
        }
    }
}

LoadedBytes::LoadedBytes() = default;

LoadedBytes::~LoadedBytes()
{
    Release();
}

void LoadedBytes::Release()
{
    // data_ may point into the document's store rather than into buffer_, so both are dropped
    // together.
    std::free(buffer_);
    buffer_ = nullptr;
    data_ = nullptr;
    size_ = 0;
    document_.reset();
}

namespace {

std::string TooLarge(int64_t maxSize)
{
    return "too large (" + ByteCountText(uint64_t(maxSize) + 1) + " at most)";
}

} // namespace

bool LoadedBytes::LoadFile(const std::string& path, int64_t maxSize, std::string& error)
{
    // Released first, so a failed load leaves the object empty instead of keeping the previous
    // content.
    Release();
    struct stat info {};
    const int fd = OpenRegularFile(path, info, error);
    if (fd < 0)
        return false;
    // Size is checked against the fstat result before any read happens.
    if (info.st_size > maxSize) {
        ::close(fd);
        error = TooLarge(maxSize);
        return false;
    }
    // If the name does not survive the round trip, the open descriptor is read into a buffer
    // instead.
    const QString name = QFile::decodeName(QByteArray::fromStdString(path));
    if (QFile::encodeName(name).toStdString() != path) {
        // A name that is not valid in the file system's encoding has no document path.
        const bool ok = ReadDescriptor(fd, maxSize, error);
        ::close(fd);
        return ok;
    }
    ::close(fd);
    // A file given by path opens as the program opens it: a document on the headless store,
    // read (never mapped, so a file truncated meanwhile cannot fault) in one pass.
    document_ = std::make_unique<CZqDocument>(std::make_unique<HeadlessByteStore>());
    if (!document_->OnOpenDocument(name)) {
        const QString message = document_->LastError();
        // Keeps the text after the first line break. With no break, indexOf gives -1 and mid(0)
        // keeps the whole message.
        error = message.mid(message.indexOf(QLatin1Char('\n')) + 1).toStdString();
        document_.reset();
        return false;
    }
    IByteStore& store = document_->Store();
    data_ = store.LockedBufferPointer();  // one thread here: nobody else edits the store
    size_ = size_t(store.GetLength());
    return true;
}

bool LoadedBytes::LoadStandardInput(int64_t maxSize, std::string& error)
{
    Release();
    struct stat info {};
    if (!StatStandardInput(info, error))
        return false;
    // Only a regular file has a size worth checking. Pipes and terminals are read until they end
    // or pass maxSize.
    if (S_ISREG(info.st_mode)) {
        // The size only refuses what is too large early; the read itself goes to the end as
        // it is then, so a file that shrinks or grows meanwhile gives what was there.
        off_t position = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
        // Standard input may already be partly consumed, so only the rest is counted. Example: a
        // 100-byte file at position 40 counts 60.
        if (position < 0)
            position = 0;
        if (int64_t(info.st_size) - int64_t(position) > maxSize) {
            error = TooLarge(maxSize);
            return false;
        }
    }
    return ReadDescriptor(STDIN_FILENO, maxSize, error);
}

bool LoadedBytes::ReadDescriptor(int fd, int64_t maxSize, std::string& error)
{
    // One buffer grown by doubling; realloc moves large blocks by remapping, not copying.
    size_t capacity = size_t(1) << 20;
    size_t used = 0;
    uint8_t* buffer = static_cast<uint8_t*>(std::malloc(capacity));
    if (!buffer) {
        error = std::strerror(ENOMEM);
        return false;
    }
    for (;;) {
        if (used == capacity) {
            // A full buffer larger than maxSize already proves there is too much. Example: with
            // maxSize 1 MiB, a full 1 MiB buffer grows to 2 MiB, and a full 2 MiB buffer is
            // refused.
            if (int64_t(capacity) > maxSize) {
                std::free(buffer);
                error = TooLarge(maxSize);
                return false;
            }
            uint8_t* grown = static_cast<uint8_t*>(std::realloc(buffer, capacity * 2));
            if (!grown) {
                std::free(buffer);
                error = std::strerror(ENOMEM);
                return false;
            }
            buffer = grown;
            capacity *= 2;
        }
        const ssize_t n = ::read(fd, buffer + used, capacity - used);
        if (n > 0) {
            used += size_t(n);
        } else if (n == 0) {
            break;
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd wait{fd, POLLIN, 0};
            ::poll(&wait, 1, -1);
        } else {
            error = std::strerror(errno);
            std::free(buffer);
            return false;
        }
    }
    // Catches an amount between maxSize and capacity. Example: maxSize 1.5 MiB with 1.8 MiB read
    // into a 2 MiB buffer.
    if (int64_t(used) > maxSize) {
        std::free(buffer);
        error = TooLarge(maxSize);
        return false;
    }
    // Ownership passes to the object, and Release frees the buffer.
    buffer_ = buffer;
    data_ = buffer;
    size_ = used;
    return true;
}

// ---- Writing ----

bool WriteAll(int fd, const void* bytes, size_t size, std::string& error)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n > 0) {
            p += n;
            size -= size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd wait{fd, POLLOUT, 0};
            ::poll(&wait, 1, -1);
        } else {
            // A write of 0 bytes with bytes still pending is a failure, since retrying would loop
            // without progress.
            error = n < 0 ? std::strerror(errno) : "nothing written";
            return false;
        }
    }
    return true;
}

bool WriteStandardOutput(const std::string& command, const void* bytes, size_t size)
{
    std::string error;
    // Flushes stdio first, so text printed earlier through stdout comes before these raw bytes.
    if (std::fflush(stdout) != 0)
        error = std::strerror(errno);
    else if (!WriteAll(STDOUT_FILENO, bytes, size, error))
        ;
    else
        return true;
    std::fprintf(stderr, "orbvane-cli %s: standard output: %s\n", command.c_str(), error.c_str());
    return false;
}

void OutputBuffer::Flush()
{
    // After the first failure, later text is dropped unwritten, so the failure is reported only
    // once.
    if (ok_ && !text_.empty())
        ok_ = WriteStandardOutput(command_, text_);
    text_.clear();
}

// ---- Text for JSON ----

namespace {

void AppendLatin1(std::string& out, unsigned char c)
{
    if (c < 0x80) {
        out += char(c);
    } else {
        // Turns a Latin-1 byte into two UTF-8 bytes. Example: 0xE9 becomes C3 A9.
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    }
}

// Length of the valid UTF-8 sequence at text[i], or 0.
size_t Utf8SequenceLength(const std::string& text, size_t i)
{
    auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    auto continuation = [&](size_t k, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return k < text.size() && at(k) >= low && at(k) <= high;
    };
    const unsigned char c = at(i);
    if (c < 0x80)
        return 1;
    // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms.
    if (c >= 0xC2 && c <= 0xDF)
        return continuation(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned char low = c == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        const unsigned char high = c == 0xED ? 0x9F : 0xBF;  // no surrogates
        // Example: E0 80 80 gives 0, because after E0 the second byte must be at least 0xA0.
        return continuation(i + 1, low, high) && continuation(i + 2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned char low = c == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = c == 0xF4 ? 0x8F : 0xBF;  // nothing past U+10FFFF
        return continuation(i + 1, low, high) && continuation(i + 2) && continuation(i + 3) ? 4 : 0;
    }
    // 0x80 to 0xC1 and 0xF5 to 0xFF never start a sequence.
    return 0;
}

} // namespace

std::string Latin1ToUtf8Text(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size());
    // Every byte is taken as a Latin-1 code point, so the output is valid UTF-8 for any input.
    for (char c : bytes)
        AppendLatin1(out, static_cast<unsigned char>(c));
    return out;
}

std::string ValidUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t length = Utf8SequenceLength(text, i);
        if (length > 0) {
            out.append(text, i, length);
            i += length;
        } else {
            // A byte that starts no valid sequence is kept as its Latin-1 character. Example: a
            // stray 0xFF becomes C3 BF.
            AppendLatin1(out, static_cast<unsigned char>(text[i]));
            ++i;
        }
    }
    return out;
}

// ---- Progress ----

std::string ByteCountText(uint64_t bytes)
{
    char text[32];
    if (bytes < 1024)
        std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    else if (bytes < (uint64_t(1) << 20))
        std::snprintf(text, sizeof text, "%.1f KiB", double(bytes) / 1024);
    else if (bytes < (uint64_t(1) << 30))
        std::snprintf(text, sizeof text, "%.1f MiB", double(bytes) / (1 << 20));
    else
        std::snprintf(text, sizeof text, "%.1f GiB", double(bytes) / (1 << 30));
    return text;
}

ProgressLine::ProgressLine(const std::string& command)
    : command_(command), enabled_(::isatty(STDERR_FILENO) == 1), start_(std::chrono::steady_clock::now())
{
    // Without a terminal there is no thread, and Set returns at once.
    if (enabled_)
        painter_ = std::thread([this] { Run(); });
}

ProgressLine::~ProgressLine()
{
    if (!enabled_)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex, so Run cannot miss it between its test and its wait.
        stopping_ = true;
    }
    wake_.notify_all();
    // Joined before the clear, so no repaint follows it.
    painter_.join();
    if (!painted_.empty()) {
        static const char kClear[] = "\r\033[K";
        std::string ignored;
        WriteAll(STDERR_FILENO, kClear, sizeof kClear - 1, ignored);
    }
}

void ProgressLine::Set(const std::string& text)
{
    if (!enabled_)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    text_ = text;
    // Only the first Set paints at once. Later changes wait for the painter thread's next pass.
    if (painted_.empty())
        PaintLocked();  // at once: what is being done shows even if it is soon done
}

void ProgressLine::PaintLocked()
{
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start_).count();
    std::string line = "orbvane-cli " + command_ + ": " + std::to_string(seconds) + "s " + text_;
    winsize size {};
    // Falls back to 80 columns when the ioctl fails or the width is 1 or less.
    const size_t columns = ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1 ? size.ws_col : 80;
    if (line.size() > columns - 1) {  // a wrapped line could not be rewritten in place
        size_t cut = columns - 1;
        // Steps back over continuation bytes, so the cut at columns - 1 never splits a UTF-8
        // sequence.
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        line.resize(cut);
    }
    if (line == painted_)  // the same line again would only flicker
        return;
    painted_ = line;
    line = "\r" + line + "\033[K";
    std::string ignored;
    WriteAll(STDERR_FILENO, line.data(), line.size(), ignored);
}

void ProgressLine::Run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (!text_.empty())
            PaintLocked();
        // Repaints every 250 ms so the seconds count moves on, and wakes early on the destructor's
        // notify.
        wake_.wait_for(lock, std::chrono::milliseconds(250));
    }
}

// ---- Shipped headers ----

namespace {

std::string ExecutableFolder()
{
    std::vector<char> target(PATH_MAX);
    const ssize_t n = ::readlink("/proc/self/exe", target.data(), target.size());
    // A link that fills the whole buffer may be cut short, so it gives an empty folder.
    if (n <= 0 || size_t(n) >= target.size())
        return std::string();
    const std::string path(target.data(), size_t(n));
    const size_t slash = path.find_last_of('/');
    // A path with no slash yields the current folder.
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

std::string ProgramFolder()
{
    const std::string executable = ExecutableFolder();
    if (executable.empty())
        return executable;
    // Converted through QFile's name encoding both ways around ProgramFolderFor.
    return QFile::encodeName(ProgramFolderFor(QFile::decodeName(executable.c_str()))).toStdString();
}

std::string ShippedTypesHeader(std::string& lookedAt)
{
    const std::string folder = ProgramFolder();
    lookedAt = (folder.empty() ? std::string(".") : folder) + "/structs/Types.h";
    struct stat info {};
    // Only an existing regular file counts. lookedAt still names the path that was tried.
    if (folder.empty() || ::stat(lookedAt.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::string();
    return lookedAt;
}

}  // namespace orbvane
