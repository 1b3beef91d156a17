// Find in folders over a scratch tree: the matching rules, the walk, the results text,
// the files to open, the worker thread.
#include "document/find/FileLoader.h"
#include "document/find/FolderPattern.h"
#include "document/find/FolderResultsShown.h"
#include "document/find/FolderSearchJob.h"
#include "document/PathBytes.h"

#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

using namespace orbvane;

namespace {

class FolderSearchTest : public ::testing::Test {
protected:
    std::string Write(const QString& relative, const QByteArray& bytes)
    {
        const QString path = dir_.file(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path.toStdString();
    }

    FolderSearchResult Search(const std::string& text, bool matchCase = false, bool matchWord = false,
                              bool open = false)
    {
        const FolderPattern p = ReadFolderPattern(text);
        EXPECT_TRUE(p.error.empty()) << p.error;
        FolderSearchRequest r{root(), p.bytes, p.isHex, matchCase, matchWord, open};
        const std::atomic<bool> cancel{false};
        return SearchFolder(r, cancel);
    }

    std::string root() const { return dir_.path().toStdString(); }
    std::string Results(std::initializer_list<std::string> paths) const
    {
        std::string text = "Results:\n";
        for (const std::string& p : paths) text += root() + "/" + p + "\n";
        return text;
    }

    TempDir dir_;
};

const QByteArray Executable = QByteArray("MZ\x90\x00\x03\x00\x00\x00", 8) + QByteArray(200, '\0');

TEST_F(FolderSearchTest, MatchingRules)
{
    Write("a.exe", Executable);
    Write("sub/b.dll", Executable);
    Write("sub/deeper/c.sys", QByteArray("xxMZ\x90", 5));
    Write("notes.txt", "no marks here, only mz in lower case");
    Write("aab.txt", "aab");
    Write("word.txt", "x_ab_y");
    Write("glued.txt", "xab ab9");
    Write("empty.bin", "");
    Write("sub/high.txt", "caf\xc3\xa9");

    EXPECT_EQ(Search("MZ", true).resultsText, Results({"a.exe", "sub/b.dll", "sub/deeper/c.sys"}));
    EXPECT_EQ(Search("mz").resultsText, Results({"a.exe", "notes.txt", "sub/b.dll", "sub/deeper/c.sys"}));
    EXPECT_EQ(Search("0x4D5A90").resultsText, Results({"a.exe", "sub/b.dll", "sub/deeper/c.sys"}));
    EXPECT_EQ(Search("0x4d5a90").matchCount, 3u);  // bytes compare as unsigned values, 0x90 included
    EXPECT_EQ(Search("ab").resultsText, Results({"aab.txt", "glued.txt", "word.txt"}));
    // '_' is no letter or digit, so it bounds a word here; the file's start and end do too.
    EXPECT_EQ(Search("ab", true, true).resultsText, Results({"word.txt"}));
    EXPECT_EQ(Search("aab", true, true).resultsText, Results({"aab.txt"}));
    EXPECT_EQ(Search("CAF\xc3\xa9").resultsText, Results({"sub/high.txt"}));  // UTF-8 bytes, ASCII folded
    EXPECT_EQ(Search("CAF\xc3\x89").matchCount, 0u);                           // no folding beyond ASCII
    EXPECT_EQ(Search("zebra").resultsText, "Results:\nnothing found");
}

TEST_F(FolderSearchTest, ListsEveryMatchAndOpensTheFirstFifty)
{
    for (int i = 0; i < 60; ++i) Write(QString("f%1.bin").arg(i, 2, 10, QLatin1Char('0')), Executable);
    const FolderSearchResult r = Search("MZ", true, false, true);
    EXPECT_EQ(r.matchCount, 60u);
    EXPECT_EQ(std::count(r.resultsText.begin(), r.resultsText.end(), '\n'), 61);
    ASSERT_EQ(r.filesToOpen.size(), 50u);
    EXPECT_EQ(r.filesToOpen.front(), root() + "/f00.bin");
    EXPECT_EQ(r.filesToOpen.back(), root() + "/f49.bin");
    EXPECT_TRUE(Search("MZ", true, false, false).filesToOpen.empty());
}

TEST_F(FolderSearchTest, FindsMatchesAcrossTheChunksOfALargeFile)
{
    QByteArray big(20 << 20, 'a');
    const int boundary = 8 << 20;
    big.replace(boundary - 2, 4, "WXYZ");
    big.replace(16 << 20, 3, "0AB");
    Write("big.bin", big);
    EXPECT_EQ(Search("wxyz").matchCount, 1u);
    EXPECT_EQ(Search("0x0AB0", false, false).matchCount, 0u);
    EXPECT_EQ(Search("0AB", true, false).matchCount, 1u);
    EXPECT_EQ(Search("0AB", true, true).matchCount, 0u);  // 'a' on both sides
}

// Every match with its offset, as `grep -boa MZ a.bin notes.txt` prints them (recorded):
//   a.bin:2:MZ  a.bin:7:MZ  a.bin:11:MZ  notes.txt:9:MZ  notes.txt:22:MZ  notes.txt:31:MZ
// and lines (counted by hand) in the file that reads as text.
TEST_F(FolderSearchTest, ListsEveryMatchWithItsOffsetAndLine)
{
    Write("a.bin", QByteArray("xxMZ\x90\x00\x00MZ\x00\xffMZ", 13));
    Write("notes.txt", "line one\nMZ here\n\nand MZ again MZ\n");
    FolderSearchRequest r{root(), "MZ", false, true, false, true, true};
    const std::atomic<bool> cancel{false};
    const FolderSearchResult result = SearchFolder(r, cancel);
    ASSERT_EQ(result.matches.size(), 2u);
    std::vector<std::pair<uint64_t, uint64_t>> a, notes;
    for (const FolderHit& h : result.matches[0].hits) a.push_back({h.offset, h.line});
    for (const FolderHit& h : result.matches[1].hits) notes.push_back({h.offset, h.line});
    EXPECT_EQ(a, (std::vector<std::pair<uint64_t, uint64_t>>{{2, 0}, {7, 0}, {11, 0}}));
    EXPECT_EQ(notes, (std::vector<std::pair<uint64_t, uint64_t>>{{9, 2}, {22, 4}, {31, 4}}));
    EXPECT_EQ(result.resultsText, "Results:\n" + root() + "/a.bin\n"
                                  "    offset 2 (2h), 2 bytes\n"
                                  "    offset 7 (7h), 2 bytes\n"
                                  "    offset 11 (Bh), 2 bytes\n" +
                                  root() + "/notes.txt\n"
                                  "    offset 9 (9h), 2 bytes, line 2\n"
                                  "    offset 22 (16h), 2 bytes, line 4\n"
                                  "    offset 31 (1Fh), 2 bytes, line 4\n");
    ASSERT_EQ(result.firstHitsToOpen.size(), 2u);
    EXPECT_EQ(result.firstHitsToOpen[1].offset, 9u);

    // Capped: the first ones, and a line saying more were left out.
    r.maxHitsPerFile = 2;
    const FolderSearchResult capped = SearchFolder(r, cancel);
    EXPECT_TRUE(capped.matches[0].moreHits);
    EXPECT_EQ(capped.matches[0].hits.size(), 2u);
    EXPECT_NE(capped.resultsText.find("    ... more matches; the first 2 are listed\n"), std::string::npos);
}

// Offsets and lines across the seams of the 4 MiB reads: a match on every side of a seam,
// each reported once, with the line breaks of every read counted.
TEST_F(FolderSearchTest, OffsetsAndLinesAcrossTheReadsOfALargeFile)
{
    const int seam = 4 << 20;
    QByteArray big(3 * seam, 'a');
    for (int i = 100; i < big.size(); i += 1000) big[i] = '\n';   // lines of 1000 bytes
    std::vector<uint64_t> expected;
    // Four bytes apart (the pattern cannot overlap itself), around the end of the first read,
    // which holds 4 MiB and a few bytes.
    for (int at : {5, seam - 8, seam - 4, seam, seam + 4, seam + 8, seam + 12, 2 * seam + 2, 3 * seam - 4}) {
        big.replace(at, 4, "WXYZ");
        expected.push_back(uint64_t(at));
    }
    Write("big.txt", big);
    FolderSearchRequest r{root(), "WXYZ", false, true, false, false, true};
    const std::atomic<bool> cancel{false};
    const FolderSearchResult result = SearchFolder(r, cancel);
    ASSERT_EQ(result.matches.size(), 1u);
    std::vector<uint64_t> offsets, lines, expectedLines;
    for (const FolderHit& h : result.matches[0].hits) {
        offsets.push_back(h.offset);
        lines.push_back(h.line);
    }
    for (uint64_t at : expected) expectedLines.push_back(uint64_t(std::count(big.begin(), big.begin() + at, '\n')) + 1);
    EXPECT_EQ(offsets, expected);
    EXPECT_EQ(lines, expectedLines);
}

TEST_F(FolderSearchTest, WholeWordsAtTheSeamOfTwoReadsKeepTheirNeighbours)
{
    // Files are read 4 MiB (and a few bytes) at a time: every placement of the word around
    // that seam must be judged with the bytes on both sides of it.
    const int seam = 4 << 20;
    for (int at = seam - 3; at <= seam + 8; ++at) {
        for (const char after : {' ', 'x'}) {
            QByteArray big(seam + 64, 'a');
            big[at - 1] = ' ';
            big.replace(at, 4, "word");
            big[at + 4] = after;
            Write("seam.bin", big);
            EXPECT_EQ(Search("word", false, true).matchCount, after == ' ' ? 1u : 0u) << at << after;
            EXPECT_EQ(Search("word").matchCount, 1u) << at;
        }
    }
}

TEST(FileLoaderTest, AFileTruncatedWhileReadEndsEarlyInsteadOfFaulting)
{
    TempDir dir;
    const QString path = dir.write("shrinking.bin", QByteArray(3 << 20, 'q'));
    FileLoader loader;
    ASSERT_TRUE(loader.Open(path.toStdString()));
    ASSERT_TRUE(loader.NextWindow(0, 1 << 20));
    ASSERT_EQ(truncate(QFile::encodeName(path).constData(), 100), 0);
    EXPECT_FALSE(loader.NextWindow(0, 1 << 20)) << "nothing left to read, and no SIGBUS";
    EXPECT_TRUE(loader.atEnd());
    EXPECT_EQ(loader.bytesRead(), uint64_t(1 << 20));
}

TEST_F(FolderSearchTest, PassesOverWhatCannotBeSearchedWithoutHanging)
{
    Write("real/MZ.exe", Executable);
    ASSERT_EQ(::mkfifo(dir_.file("real/pipe").toLocal8Bit().constData(), 0600), 0);
    ASSERT_EQ(::symlink(root().c_str(), dir_.file("real/loop").toLocal8Bit().constData()), 0);
    ASSERT_EQ(::symlink((root() + "/real/MZ.exe").c_str(), dir_.file("link.exe").toLocal8Bit().constData()), 0);
    ASSERT_EQ(::symlink("/nonexistent/x", dir_.file("dangling").toLocal8Bit().constData()), 0);
    EXPECT_EQ(Search("MZ", true).resultsText, Results({"link.exe", "real/MZ.exe"}));

    FolderSearchRequest missing{root() + "/none", "MZ", false, false, false, false};
    const std::atomic<bool> cancel{false};
    EXPECT_EQ(SearchFolder(missing, cancel).resultsText, "Results:\nnothing found");
}

class RecordingListener : public FolderSearchListener {
public:
    void SearchStarted() override { started = true; }
    void SearchProgress(const FolderSearchProgress& p) override
    {
        last = p;
        reports.push_back(p.newMatches);
    }
    void SearchFinished(const FolderSearchResult& r) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        result = r;
        finished = true;
        done.notify_all();
    }
    FolderSearchResult Wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [&] { return finished; });
        return result;
    }

    bool started = false;
    bool finished = false;
    std::vector<std::vector<FolderMatch>> reports;  // the new matches of each report
    FolderSearchProgress last;
    FolderSearchResult result;
    std::mutex mutex;
    std::condition_variable done;
};

TEST_F(FolderSearchTest, RunsOnWorkerThreadsThatShareNothing)
{
    for (int i = 0; i < 20; ++i) Write(QString("d%1/x.bin").arg(i), i % 2 ? QByteArray("odd") : QByteArray("even"));
    RecordingListener odd, even;
    FolderSearchJob oddJob(std::chrono::milliseconds(0)), evenJob;
    ASSERT_TRUE(oddJob.Start({root(), "odd", false, true, false, true}, odd));
    ASSERT_TRUE(evenJob.Start({root(), "even", false, true, false, false}, even));
    EXPECT_EQ(odd.Wait().matchCount, 10u);
    EXPECT_EQ(even.Wait().matchCount, 10u);
    oddJob.Wait();
    EXPECT_TRUE(odd.started);
    EXPECT_EQ(odd.last.filesSearched, 20u);
    EXPECT_EQ(odd.result.filesToOpen.size(), 10u);
    EXPECT_TRUE(even.result.filesToOpen.empty());
}

TEST_F(FolderSearchTest, AJobReportsEachMatchOnceTheFirstAtOnce)
{
    for (int i = 0; i < 40; ++i) Write(QString("d%1/x.bin").arg(i, 2, 10, QChar('0')), i % 3 ? "no" : "yes");
    RecordingListener listener;
    FolderSearchJob job(std::chrono::hours(1));  // no report is due by the clock
    ASSERT_TRUE(job.Start({root(), "yes", false, true, false, false}, listener));
    const FolderSearchResult result = listener.Wait();
    job.Wait();
    ASSERT_EQ(listener.reports.size(), 2u) << "the first match, then the rest at the end";
    EXPECT_EQ(listener.reports[0].size(), 1u);
    std::string streamed = "Results:\n";
    for (const auto& report : listener.reports)
        for (const FolderMatch& match : report) streamed += match.path + "\n";
    EXPECT_EQ(streamed, result.resultsText);
}

TEST_F(FolderSearchTest, ACancelledSearchStopsAndSaysSo)
{
    for (int i = 0; i < 30; ++i) Write(QString("f%1").arg(i), "data");
    FolderSearchRequest r{root(), "data", false, true, false, false};
    std::atomic<bool> cancel{false};
    int seen = 0;
    const FolderSearchResult result = SearchFolder(r, cancel, [&](const FolderSearchProgress&) {
        if (++seen == 5) cancel = true;
    });
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.matchCount, 5u);

    RecordingListener listener;  // outlives the job
    FolderSearchJob job;
    ASSERT_TRUE(job.Start(r, listener));
    job.Cancel();
    listener.Wait();
    job.Wait();
    EXPECT_TRUE(job.Start(r, listener));  // a finished job can run again
    job.Wait();
    EXPECT_EQ(listener.result.matchCount, 30u);
}

// Names are bytes: a name that is not UTF-8 is found and kept as it is, beside a decoy whose
// name spells those bytes as U+FFFD (what a text decoding would turn them into). Each file holds
// the match at its own offset, so a mixed-up name shows in the offsets too.
TEST_F(FolderSearchTest, NamesThatAreNotTextAreFoundAndKeptAsTheirBytes)
{
    const std::string folder = root();
    ASSERT_EQ(::mkdir((folder + "/\x80" "dir").c_str(), 0700), 0);
    const struct {
        std::string name;
        int offset;
        const char* shown;  // as PathForDisplay writes it (by hand)
    } files[] = {
        // In byte order, the order of the walk: 0xEF < 0xFF, 'w' < 0x80.
        {"a\xef\xbf\xbd.bin", 0, "a\xef\xbf\xbd.bin"},
        {"a\xff.bin", 1, "a\\xff.bin"},
        {"we\nird\xff\xfe.exe", 2, "we\\nird\\xff\\xfe.exe"},
        {"\x80" "dir/x\xc3", 3, "\\x80dir/x\\xc3"},
    };
    for (const auto& f : files) {
        const std::string path = folder + "/" + f.name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0) << f.shown;
        const std::string bytes = std::string(size_t(f.offset), '.') + "MZ";
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        ::close(fd);
    }
    FolderSearchRequest r{folder, "MZ", false, true, false, true, true};
    const std::atomic<bool> cancel{false};
    const FolderSearchResult result = SearchFolder(r, cancel);
    ASSERT_EQ(result.matches.size(), 4u) << result.resultsText;
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(result.matches[i].path, folder + "/" + files[i].name) << files[i].shown;
        EXPECT_EQ(result.matches[i].hits.front().offset, uint64_t(files[i].offset)) << files[i].shown;
        EXPECT_EQ(result.filesToOpen[i], folder + "/" + files[i].name) << files[i].shown;
    }

    // As the Output pane shows them: one line per name, escaped, each linked to its bytes.
    const ShownFolderResults shown = ShowFolderResult(result, 2);
    const QStringList lines = shown.text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), shown.linePaths.size());
    QStringList expected{"Results:"};
    QStringList linked{QString()};
    for (const auto& f : files) {
        expected << QString::fromStdString(folder + "/") + QString::fromUtf8(f.shown)
                 << QStringLiteral("    offset %1 (%1h), 2 bytes, line 1").arg(f.offset);  // text files
        linked << QString::fromStdString(folder + "/") + PathFromBytes(QByteArray::fromStdString(f.name)) << QString();
    }
    expected << QString();  // after the last line break
    linked << QString();
    EXPECT_EQ(lines.join('|').toStdString(), expected.join('|').toStdString());
    EXPECT_EQ(shown.linePaths, linked);
    for (qsizetype i = 0; i < shown.linePaths.size(); ++i)
        if (!shown.linePaths[i].isEmpty())
            EXPECT_EQ(PathToBytes(shown.linePaths[i]).toStdString(), folder + "/" + files[(i - 1) / 2].name);

    // The same lines as they are found, a file at a time.
    ShownFolderResults grown;
    grown.Append({QStringLiteral("Results:\n"), {QString(), QString()}});
    for (const FolderMatch& m : result.matches)
        grown.Append(ShowFolderMatches({m}, 2, true));
    EXPECT_EQ(grown.text, shown.text);
    EXPECT_EQ(grown.linePaths, shown.linePaths);
}

}  // namespace
