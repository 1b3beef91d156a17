// Replacing a file: the old one stays whole until the new one is complete, the new one keeps
// the old one's owner, group and mode, and a file whose owner cannot be kept is not written.
#include "document/CZqDocument.h"
#include "document/HeadlessByteStore.h"
#include "document/ReplacingFile.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orbvane;

namespace {

// Converts a QString to the file system's byte encoding with QFile::encodeName, so the POSIX calls
// below use the same name that Qt does.
std::string Path(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// The open result is not checked: a missing file reads as an empty string, which every expected
// content then rejects.
std::string Content(const std::string& path)
{
    QFile f(QFile::decodeName(QByteArray::fromStdString(path)));
    f.open(QIODevice::ReadOnly);
    return f.readAll().toStdString();
}

// The struct is zero-filled, so a failed stat returns all zeros and a mode check fails instead of
// reading stray values.
struct stat StatOf(const std::string& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info;
}

// The steps are joined with &&, so a failed Open skips Write and Commit, and error holds the
// message of the first step that failed.
bool Replace(const std::string& path, const std::string& bytes, std::string& error)
{
    ReplacingFile out;
    return out.Open(path, ReplacingFile::Special::Refuse, error) && out.Write(bytes.data(), bytes.size(), error) &&
           out.Commit(error);
}

TEST(ReplacingFile, KeepsTheModeOfTheFileItReplacesAndGivesANewFileTheUsualOne)
{
    TempDir dir;
    // Modes a save must not change, the special bits included (chmod(1) semantics).
    for (const mode_t mode : {mode_t(0600), mode_t(0444), mode_t(0751), mode_t(02755), mode_t(0640)}) {
        // Each round writes a fresh "old" file and unlinks it at the end, so no mode carries over
        // into the next round.
        const std::string path = Path(dir.write("f", "old"));
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        std::string error;
        const bool root = ::geteuid() == 0;
        // Of the five modes, only 0444 lacks the owner's write bit, so only it takes this branch,
        // and only when not running as root.
        if (!root && !(mode & 0200)) {
            // Without root a read-only file is not replaced behind its protection.
            EXPECT_FALSE(Replace(path, "new", error));
            EXPECT_EQ(Content(path), "old");
            ::unlink(path.c_str());
            continue;
        }
        ASSERT_TRUE(Replace(path, "new", error)) << error;
        EXPECT_EQ(Content(path), "new");
        // Masking with 07777 keeps the permission bits plus setuid, setgid and sticky, and drops
        // the file type bits. For 02755 the setgid bit must survive the replacement.
        EXPECT_EQ(StatOf(path).st_mode & 07777, mode) << std::oct << mode;
        ::unlink(path.c_str());
    }
    const std::string fresh = Path(dir.file("fresh"));
    // With umask 027, a new file gets 0666 & ~027, which is 0640. The old mask is restored
    // straight after the call so later code is unaffected.
    const mode_t mask = ::umask(027);
    std::string error;
    const bool made = Replace(fresh, "x", error);
    ::umask(mask);
    ASSERT_TRUE(made) << error;
    EXPECT_EQ(StatOf(fresh).st_mode & 07777, mode_t(0640)) << "0666 less the umask, not the temporary file's 0600";
    // Hidden is included so that a dot-named temporary file would be counted too; only "fresh"
    // should remain.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file is left";
}

TEST(ReplacingFile, KeepsOwnerAndGroupAndFollowsALink)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a file that belongs to another user";
    TempDir dir;
    const std::string path = Path(dir.write("sample.bin", "old"));
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);  // nobody:nogroup
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    const std::string link = Path(dir.file("link"));
    // The replacement goes through the link path: the target must get the new bytes, owner and
    // mode, while the link itself remains a link.
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    std::string error;
    ASSERT_TRUE(Replace(link, "new", error)) << error;
    const struct stat info = StatOf(path);
    EXPECT_EQ(info.st_uid, uid_t(65534));
    EXPECT_EQ(info.st_gid, gid_t(65534));
    EXPECT_EQ(info.st_mode & 07777, mode_t(0600));
    EXPECT_EQ(Content(path), "new");
    struct stat linkInfo {};
    ASSERT_EQ(::lstat(link.c_str(), &linkInfo), 0);
    EXPECT_TRUE(S_ISLNK(linkInfo.st_mode)) << "the link stays a link";
}

TEST(ReplacingFile, AFileWhoseOwnerCannotBeKeptIsNotWritten)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can switch to another user for this";
    // Root's file, writable by all, in a folder all may write: another user may write it but
    // could only replace it by a file of their own. They are refused, and nothing changes.
    TempDir dir;
    // The folder is opened to all users so the unprivileged child could create a temporary file
    // beside the target.
    ASSERT_EQ(::chmod(Path(dir.path()).c_str(), 0777), 0);
    const std::string path = Path(dir.write("shared.txt", "old"));
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    // The pipe carries the child's error text back to the parent, and the exit code carries the
    // outcome: 0 refused, 1 replaced, 3 could not switch user.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        // The group is changed before the user, because once the user is no longer root, setgid is
        // no longer allowed. _exit skips the exit handlers and buffered output the child inherited
        // from the parent.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        std::string error;
        const bool replaced = Replace(path, "new", error);
        (void)!::write(report[1], error.data(), error.size());
        ::_exit(replaced ? 1 : 0);
    }
    ::close(report[1]);
    std::string message;
    char buffer[256];
    // Read reaches end of file only after every write end is closed, which is why the parent
    // closes its own write end before this loop.
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, size_t(n));
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: replaced anyway; 3: could not switch user";
    EXPECT_NE(message.find("owner and group (0:0) cannot be kept"), std::string::npos) << message;
    EXPECT_NE(message.find("nothing was written"), std::string::npos) << message;
    EXPECT_EQ(Content(path), "old");
    EXPECT_EQ(StatOf(path).st_uid, uid_t(0));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file is left";
}

// With WriteInPlace, a device is opened and written as it is rather than replaced. The S_ISCHR
// check confirms /dev/null is still a character device afterwards.
TEST(ReplacingFile, ADeviceIsWrittenInPlaceAndAFullOneFailsWithTheReason)
{
    std::string error;
    ReplacingFile null;
    ASSERT_TRUE(null.Open("/dev/null", ReplacingFile::Special::WriteInPlace, error)) << error;
    EXPECT_TRUE(null.InPlace());
    EXPECT_TRUE(null.Write("x", 1, error) && null.Commit(error)) << error;
    EXPECT_TRUE(S_ISCHR(StatOf("/dev/null").st_mode));

    ReplacingFile full;
    ASSERT_TRUE(full.Open("/dev/full", ReplacingFile::Special::WriteInPlace, error)) << error;
    // Every write to /dev/full fails with ENOSPC, and the error carries exactly the strerror text.
    EXPECT_FALSE(full.Write("x", 1, error));
    EXPECT_EQ(error, std::strerror(ENOSPC));

    ReplacingFile refused;
    // The same device under Refuse fails already at Open.
    EXPECT_FALSE(refused.Open("/dev/null", ReplacingFile::Special::Refuse, error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

TEST(ReplacingFile, SavingADocumentKeepsItsFilesMode)
{
    TempDir dir;
    const QString path = dir.write("doc.bin", "abc");
    // The mode 0604 differs from what a new file would get under common umasks, so the check shows
    // that DoSave kept the mode.
    ASSERT_EQ(::chmod(Path(path).c_str(), 0604), 0);
    CZqDocument document(std::make_unique<HeadlessByteStore>());
    ASSERT_TRUE(document.OnOpenDocument(path));
    document.Store().OverwriteByte(0, 'X');
    ASSERT_TRUE(document.DoSave(path)) << document.LastError().toStdString();
    EXPECT_EQ(Content(Path(path)), "Xbc");
    EXPECT_EQ(StatOf(Path(path)).st_mode & 07777, mode_t(0604));
}

}  // namespace
