/*
 * Converts file names between raw bytes and QStrings by escaping each byte outside valid UTF-8 as
 * a lone low surrogate, so a name read from the system turns back into the same bytes. The system
 * calls here (stat, realpath, opendir) take their bytes from PathToBytes, and the text-only
 * helpers work on the QString without going through Qt's encoding. Escaped builds the shown form
 * of a name, and NamesShownAs maps a name mangled by Qt's file dialog back to real entries by
 * listing each folder.
 */
#include "document/PathBytes.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <memory>

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace orbvane {

namespace {

// A byte that breaks UTF-8 is always 0x80 or above; byte b becomes U+DC00 + b (U+DC80 to
// U+DCFF), exactly as Python's "surrogateescape" has it, so names pass to scripts unchanged.
constexpr char16_t kByteEscapeBase = 0xDC00;

// Whether the unit at i is a byte escape: a lone low surrogate in U+DC80..U+DCFF (one after a
// high surrogate is half of a real character).
bool IsByteEscape(const QString& s, qsizetype i)
{
    const char16_t c = s[i].unicode();
    return c >= 0xDC80 && c <= 0xDCFF && !(i > 0 && QChar::isHighSurrogate(s[i - 1].unicode()));
}

// Length of the valid UTF-8 sequence at data[i], 0 when there is none (overlong forms,
// surrogates and code points past U+10FFFF are not valid).
int ValidSequence(const unsigned char* data, qsizetype size, qsizetype i)
{
    const unsigned char c = data[i];
    if (c < 0x80)
        return 1;
    int length = 0;
    char32_t min = 0, value = 0;
    // The lead byte sets the length and the smallest value that length may carry: C0 80 decodes to
    // 0, below 0x80, so this overlong form is refused.
    if ((c & 0xE0) == 0xC0) {
        length = 2, min = 0x80, value = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3, min = 0x800, value = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, value = c & 0x07;
    } else {
        // Continuation bytes 0x80 to 0xBF and leads from F8 up start no sequence.
        return 0;
    }
    if (i + length > size)
        return 0;
    for (int k = 1; k < length; ++k) {
        if ((data[i + k] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (data[i + k] & 0x3F);
    }
    // ED A0 80 decodes to U+D800 and F4 90 80 80 to U+110000; both are refused here.
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

}  // namespace

QString PathFromBytes(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    QString out;
    out.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        const int length = ValidSequence(data, bytes.size(), i);
        // Only the first byte of a bad sequence is escaped and decoding resumes at the next one:
        // "a\xFFb" becomes 'a', U+DCFF, 'b'.
        if (length == 0) {
            out += QChar(char16_t(kByteEscapeBase + data[i]));
            ++i;
        } else {
            out += QString::fromUtf8(bytes.constData() + i, length);
            i += length;
        }
    }
    return out;
}

QByteArray PathToBytes(const QString& path)
{
    QByteArray out;
    out.reserve(path.size());
    qsizetype i = 0;
    while (i < path.size()) {
        if (IsByteEscape(path, i)) {
            out += char(path[i].unicode() - kByteEscapeBase);
            ++i;
            continue;
        }
        // Everything up to the next escape is encoded in one piece, so a surrogate pair stays
        // together for toUtf8.
        qsizetype end = i + 1;
        while (end < path.size() && !IsByteEscape(path, end))
            ++end;
        out += path.mid(i, end - i).toUtf8();
        i = end;
    }
    return out;
}

QStringList PathArguments(int argc, char** argv)
{
    QStringList words;
    for (int i = 0; i < argc && argv[i]; ++i)
        words << PathFromBytes(QByteArray(argv[i]));
    return words;
}

QString AbsolutePath(const QString& path)
{
    if (path.isEmpty())
        return path;
    if (path.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(path);
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer))
        return QDir::cleanPath(path);
    return QDir::cleanPath(PathFromBytes(QByteArray(buffer)) + QLatin1Char('/') + path);
}

bool PathExists(const QString& path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(PathToBytes(path).constData(), &st) == 0;
}

bool PathIsFolder(const QString& path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(PathToBytes(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PathIsFile(const QString& path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(PathToBytes(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QString CanonicalPath(const QString& path)
{
    if (path.isEmpty())
        return QString();
    // realpath allocates the result with malloc when given no buffer; the unique_ptr frees it on
    // every return.
    std::unique_ptr<char, decltype(&::free)> resolved(::realpath(PathToBytes(path).constData(), nullptr), &::free);
    return resolved ? PathFromBytes(QByteArray(resolved.get())) : QString();
}

QString PathFileName(const QString& path)
{
    // With no '/' lastIndexOf gives -1 and the whole name is returned; a name ending in '/' gives
    // an empty one.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString PathFolder(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QStringList FolderEntryNames(const QString& folder, QString* error)
{
    QStringList names;
    struct CloseDir {
        void operator()(DIR* d) const { ::closedir(d); }
    };
    std::unique_ptr<DIR, CloseDir> dir(::opendir(PathToBytes(folder).constData()));
    if (!dir) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return names;
    }
    // errno is cleared before each readdir, because a null return means either the end or a
    // failure and only errno tells them apart; on a failure the names read so far are still
    // returned.
    errno = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << PathFromBytes(name);
        errno = 0;
    }
    if (errno != 0 && error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return names;
}

namespace {

QString Escaped(const QString& path, bool doubleBackslash)
{
    QString out;
    out.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path[i].unicode();
        if (IsByteEscape(path, i)) {
            out += QStringLiteral("\\x%1").arg(unsigned(c - kByteEscapeBase), 2, 16, QLatin1Char('0'));
        } else if (c == u'\\' && doubleBackslash) {
            out += QStringLiteral("\\\\");  // doubled, so no name reads as another's escape
        } else if (c == u'\n') {
            out += QStringLiteral("\\n");
        } else if (c == u'\t') {
            out += QStringLiteral("\\t");
        } else if (c == u'\r') {
            out += QStringLiteral("\\r");
        } else if (c < 0x20 || c == 0x7F) {
            out += QStringLiteral("\\x%1").arg(unsigned(c), 2, 16, QLatin1Char('0'));
        } else if ((c >= 0x80 && c < 0xA0) || QChar::category(char32_t(c)) == QChar::Other_Format || c == 0x2028 ||
                   c == 0x2029) {
            // The C1 controls as characters, unlike the bytes 0x80-0x9F shown as \xNN above.
            out += QStringLiteral("\\u") + QString::number(unsigned(c), 16).toUpper().rightJustified(4, QLatin1Char('0'));
        } else {
            out += QChar(c);
        }
    }
    return out;
}

}  // namespace

QString PathForDisplay(const QString& path)
{
    return Escaped(path, true);
}

QString TextForTerminal(const QString& text)
{
    return Escaped(text, false);
}

QVariant PathToSetting(const QString& path)
{
    const QByteArray bytes = PathToBytes(path);
    // A name holding no byte escape encodes the same both ways and is stored as text; one that
    // does is stored as a QByteArray.
    if (bytes == path.toUtf8())
        return path;
    return bytes;
}

QString PathFromSetting(const QVariant& value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return PathFromBytes(value.toByteArray());
    return value.toString();
}

QUrl PathUrl(const QString& path)
{
    // toPercentEncoding leaves '/' and the unreserved characters as they are and encodes every
    // other byte, escaped ones included, so the URL holds the name's exact bytes.
    return QUrl::fromEncoded("file://" + PathToBytes(AbsolutePath(path)).toPercentEncoding("/"), QUrl::StrictMode);
}

QString PathFromUrl(const QUrl& url)
{
    if (!url.isLocalFile())
        return QString();
    // FullyEncoded keeps the percent escapes, so the path is ASCII and toLatin1 loses nothing
    // before the bytes are decoded.
    return PathFromBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

QStringList NamesShownAs(const QString& shown)
{
    constexpr qsizetype kMostCandidates = 64;
    // A name without U+FFFD needs no lookup and stands for itself.
    if (!shown.contains(QChar(QChar::ReplacementCharacter)))
        return {shown};
    const QStringList parts = shown.split(QLatin1Char('/'));
    QStringList prefixes{parts.first()};  // "" for an absolute name
    for (qsizetype p = 1; p < parts.size(); ++p) {
        const QString& part = parts[p];
        QStringList next;
        for (const QString& prefix : std::as_const(prefixes)) {
            const QString folder = prefix.isEmpty() ? QStringLiteral("/") : prefix;
            if (!part.contains(QChar(QChar::ReplacementCharacter))) {
                next << prefix + QLatin1Char('/') + part;
                continue;
            }
            // The dialog's own decoding, applied to each real name: those it shows as this part.
            for (const QString& name : FolderEntryNames(folder)) {
                // Each real name is decoded the way the dialog decodes it; every entry whose
                // decoding equals the shown part is a candidate, so two names that differ only in
                // undecodable bytes both match, up to 64 for each part.
                if (QFile::decodeName(PathToBytes(name)) == part && next.size() < kMostCandidates)
                    next << prefix + QLatin1Char('/') + name;
            }
        }
        // Only the last part may name nothing yet; an earlier part with U+FFFD that matches no
        // entry leaves the list empty, and every later part then adds nothing.
        if (next.isEmpty() && p + 1 == parts.size()) {
            for (const QString& prefix : std::as_const(prefixes))
                next << prefix + QLatin1Char('/') + part;  // a new name, taken as typed
        }
        prefixes = next;
    }
    if (parts.size() == 1)
        return {};  // a bare name with U+FFFD: nothing to resolve it against
    return prefixes;
}

QString NameShownAs(const QString& shown)
{
    const QStringList names = NamesShownAs(shown);
    // Several names give an empty string, none gives the shown name back through value's default,
    // one gives that name.
    if (names.size() > 1)
        return QString();
    return names.value(0, shown);
}

QString AmbiguousName(const QString& shown)
{
    return QStringLiteral("'%1' stands for several files whose names differ only in bytes that are not text; "
                          "rename them or give the one you mean on the command line.")
        .arg(PathForDisplay(shown));
}

}  // namespace orbvane
