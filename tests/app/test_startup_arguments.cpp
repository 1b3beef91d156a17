#include "app/StartupArguments.h"
#include "document/PathBytes.h"
#include "document/RegularFile.h"
#include "tests/support/TempDir.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <sys/stat.h>
#include <gtest/gtest.h>

using namespace orbvane;

TEST(StartupArguments, PathsFoldersAndSwitches)
{
    TempDir d;
    const QString a = d.write("a.bin", "a");
    const QString spaced = d.write("two words.txt", "b");
    QDir().mkpath(d.file("folder/sub"));
    const QString f1 = d.write("folder/one", "1");
    const QString f2 = d.write("folder/sub/two", "2");
    d.write("folder/.hidden", "h");
    QDir().mkpath(d.file("folder/.git"));
    d.write("folder/.git/config", "c");

    const QString prefix = d.file("two");
    auto parse = [](QStringList args) { return ParseStartupArguments(QStringList{"orbvane"} + args); };

    EXPECT_EQ(parse({a, d.file("missing"), a}).paths, QStringList({a}))
        << "a missing name is joined with the next argument, which then names nothing";
    EXPECT_EQ(parse({a, d.file("missing")}).paths, QStringList({a})) << "a missing last path is dropped";
    EXPECT_EQ(parse({prefix, "words.txt"}).paths, QStringList({spaced}));

    QStringList folder = parse({d.file("folder")}).paths;
    folder.sort();
    EXPECT_EQ(folder, QStringList({f1, f2}));

    const StartupArguments script = parse({"-run-script", a});
    EXPECT_EQ(script.scriptPath, a);
    EXPECT_TRUE(script.paths.isEmpty());
    const StartupArguments project = parse({"-open-project", a});
    EXPECT_EQ(project.projectPath, a);
    EXPECT_TRUE(project.paths.isEmpty());

    const StartupArguments lone = parse({"-run-script"});
    EXPECT_TRUE(lone.scriptPath.isEmpty()) << "switches alone do nothing";
    EXPECT_TRUE(parse({}).paths.isEmpty());
}

TEST(StartupArguments, AWordThatNamesAFileIsAFileEvenWhenItSpellsAnOption)
{
    // "orbvane *" in a folder of samples: the shell hands over the names in order, and one of
    // them may be a file called "-run-script". It opens as a file; nothing is run.
    TempDir d;
    d.write("-run-script", "not an option");
    d.write("-open-project", "not an option either");
    const QString script = d.write("aaa.py", "print('ran')");
    const QString sample = d.write("sample.exe", "MZ");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(d.path()));
    const StartupArguments glob = ParseStartupArguments({"orbvane", "-run-script", "aaa.py", "sample.exe"});
    const StartupArguments project = ParseStartupArguments({"orbvane", "-open-project", "aaa.py"});
    const StartupArguments ended = ParseStartupArguments({"orbvane", "--", "-run-script", "aaa.py"});
    QDir::setCurrent(previous);

    EXPECT_TRUE(glob.scriptPath.isEmpty());
    EXPECT_EQ(glob.paths, QStringList({"-run-script", "aaa.py", "sample.exe"}));
    ASSERT_EQ(glob.notes.size(), 1);
    EXPECT_TRUE(glob.notes[0].contains("'-run-script' names a file")) << glob.notes[0].toStdString();
    EXPECT_TRUE(project.projectPath.isEmpty());
    EXPECT_EQ(project.paths, QStringList({"-open-project", "aaa.py"}));

    // After "--" nothing is an option, whether or not it names a file.
    EXPECT_TRUE(ended.scriptPath.isEmpty());
    EXPECT_EQ(ended.paths, QStringList({"-run-script", "aaa.py"}));
    EXPECT_TRUE(ended.notes.isEmpty());
    const StartupArguments endedMissing = ParseStartupArguments({"orbvane", "--", "-run-script", script});
    EXPECT_TRUE(endedMissing.scriptPath.isEmpty());
    EXPECT_TRUE(endedMissing.paths.isEmpty()) << "'-run-script' names nothing here, and joined with the next neither";

    // Options stand only before the first file name.
    const StartupArguments late = ParseStartupArguments({"orbvane", sample, "-run-script", script});
    EXPECT_TRUE(late.scriptPath.isEmpty());
    EXPECT_EQ(late.paths, QStringList({sample}));
    // Typed as an option (no such file here), it still works.
    const StartupArguments typed = ParseStartupArguments({"orbvane", "-run-script", script});
    EXPECT_EQ(typed.scriptPath, script);
    EXPECT_TRUE(typed.paths.isEmpty());
    EXPECT_FALSE(QFileInfo::exists("-run-script")) << "the test runs outside the sample folder";
}

TEST(StartupArguments, LinkCyclesEnd)
{
    TempDir d;
    QDir().mkpath(d.file("loop"));
    d.write("loop/file", "x");
    QFile::link(d.file("loop"), d.file("loop/again"));
    const StartupArguments r = ParseStartupArguments({"orbvane", d.file("loop")});
    EXPECT_EQ(r.paths, QStringList({d.file("loop/file")}));
}

// A name that is not UTF-8, given on the command line, names the file it names: its bytes go
// from argv to the open unchanged (the text of arguments() holds U+FFFD in their place).
TEST(StartupArguments, NamesThatAreNotUtf8OpenTheirFile)
{
    TempDir d;
    const QByteArray name = d.writeByName("we\nird\xff\xfe.exe", "sample");
    d.writeByName("we\nird\xef\xbf\xbd\xef\xbf\xbd.exe", "other");  // the U+FFFD spelling
    QByteArray program("orbvane");
    QByteArray word = name;
    char* argv[] = {program.data(), word.data(), nullptr};
    const StartupArguments args = ParseStartupArguments(PathArguments(2, argv));
    ASSERT_EQ(args.paths.size(), 1);
    EXPECT_EQ(PathToBytes(args.paths[0]), name);

    RegularFile file;
    QString error;
    ASSERT_TRUE(file.Open(args.paths[0], 1 << 20, &error)) << error.toStdString();
    uint8_t head[16];
    const Offset n = file.Read(head, sizeof head, &error);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(head), int(n)), QByteArray("sample"));
}

// Every byte string comes back as it went; valid UTF-8 is plain text.
TEST(PathBytes, RoundTripsAnyBytes)
{
    const QByteArray cases[] = {
        "plain.exe", "Gr\xc3\xbc\xc3\x9f" "e.txt", "\xff\xfe", "we\nird\xff\xfe.exe",
        "\xed\xb2\x80",          // an encoded surrogate: not UTF-8
        "\xc0\xaf",              // an overlong "/"
        "\xf4\x90\x80\x80",      // past U+10FFFF
        "\xe2\x82",              // cut short
        "\xf0\x9f\x98\x80 ok",   // U+1F600, a surrogate pair in the QString
    };
    for (const QByteArray& bytes : cases)
        EXPECT_EQ(PathToBytes(PathFromBytes(bytes)), bytes) << bytes.toHex().constData();
    EXPECT_EQ(PathFromBytes("Gr\xc3\xbc\xc3\x9f" "e"), QString::fromUtf8("Gr\xc3\xbc\xc3\x9f" "e"));
    EXPECT_EQ(PathFromBytes("\xf0\x9f\x98\x80"), QString::fromUtf8("\xf0\x9f\x98\x80"));
    EXPECT_EQ(PathFromBytes("a\xff").size(), 2);
    EXPECT_NE(PathFromBytes("\xff"), PathFromBytes("\xef\xbf\xbd"));
    // Python: b'a\xff\x80'.decode('utf-8', 'surrogateescape') == 'a\udcff\udc80', so names pass
    // to scripts as they are; a lone U+DC80 is the byte 0x80, never a NUL.
    EXPECT_EQ(PathFromBytes("a\xff\x80"), QStringLiteral("a") + QChar(0xDCFF) + QChar(0xDC80));
    EXPECT_EQ(PathToBytes(QString(QChar(0xDC80))), QByteArray("\x80"));
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        all += char(b);
    EXPECT_EQ(PathToBytes(PathFromBytes(all)), all);
}

namespace {

QSet<QByteArray> BytesOf(const QStringList& paths)
{
    QSet<QByteArray> out;
    for (const QString& path : paths)
        out.insert(PathToBytes(path));
    return out;
}

}  // namespace

// A folder on the command line is listed by its names' bytes: each file inside opens as itself,
// the one whose name spells U+FFFD included, and a folder that is not UTF-8 is entered.
TEST(StartupArguments, AFolderGivenListsNamesThatAreNotUtf8AsThemselves)
{
    TempDir d;
    d.makeFolderByName("d\xfe");
    const QByteArray files[] = {d.writeByName("we\xff.exe", "x"), d.writeByName("we\xef\xbf\xbd.exe", "x"),
                                d.writeByName("d\xfe/x\x80", "x")};
    const StartupArguments args = ParseStartupArguments({"orbvane", d.path()});
    EXPECT_EQ(BytesOf(args.paths), QSet<QByteArray>(std::begin(files), std::end(files)));
}

TEST(PathBytes, DisplayEscapesWhatCannotBeShown)
{
    const struct {
        QByteArray bytes;
        const char* shown;
    } cases[] = {
        {"plain.exe", "plain.exe"},
        {"we\nird\xff\xfe.exe", "we\\nird\\xff\\xfe.exe"},
        {"tab\there\r\x01\x7f", "tab\\there\\r\\x01\\x7f"},
        {"a\\xff", "a\\\\xff"},                        // a real backslash, doubled: not the byte
        {"c1\xc2\x85", "c1\\u0085"},                     // U+0085, a C1 control: not the byte 0x85
        {"invoice\xe2\x80\xae" "fdp.exe", "invoice\\u202Efdp.exe"},  // U+202E RIGHT-TO-LEFT OVERRIDE
        {"zero\xe2\x80\x8bwidth", "zero\\u200Bwidth"},                // U+200B ZERO WIDTH SPACE
        {"Gr\xc3\xbc\xc3\x9f" "e \xf0\x9f\x98\x80", "Gr\xc3\xbc\xc3\x9f" "e \xf0\x9f\x98\x80"},
        {"\xef\xbf\xbd", "\xef\xbf\xbd"},  // a real U+FFFD is text and shows as itself
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathForDisplay(PathFromBytes(c.bytes)), QString::fromUtf8(c.shown)) << c.bytes.toHex().constData();
}

// The file dialog hands back names through a lossy decoding; the names it may stand for are
// found again by their bytes, every lookalike among them, and a plain or new name stays as is.
TEST(PathBytes, NamesShownAsFindsEveryFileTheDialogShowsThatWay)
{
    TempDir d;
    const QByteArray folder = QFile::encodeName(d.path());
    const QByteArray inner = d.makeFolderByName("d\xff");
    const QByteArray lookalikes[] = {d.writeByName("a\xff", "x"), d.writeByName("a\xfe", "x"),
                                     d.writeByName("a\xef\xbf\xbd", "x")};
    d.writeByName("ab", "x");
    d.writeByName("d\xff/x.bin", "x");

    // What the dialog returns: the bytes decoded the way Qt lists a folder.
    const auto shown = [](const QByteArray& bytes) { return QFile::decodeName(bytes); };
    EXPECT_TRUE(shown(folder + "/a\xff").contains(QChar(QChar::ReplacementCharacter)));
    EXPECT_EQ(BytesOf(NamesShownAs(shown(folder + "/a\xff"))),
              QSet<QByteArray>(std::begin(lookalikes), std::end(lookalikes)));
    EXPECT_EQ(BytesOf(NamesShownAs(shown(inner + "/x.bin"))), QSet<QByteArray>{inner + "/x.bin"});
    EXPECT_EQ(BytesOf(NamesShownAs(shown(inner + "/new.bin"))), QSet<QByteArray>{inner + "/new.bin"});
    EXPECT_EQ(NamesShownAs(d.file("ab")), QStringList{d.file("ab")});
    EXPECT_TRUE(NamesShownAs(shown(folder + "/gone\xff/x")).isEmpty());

    // File URLs carry the bytes percent-encoded (as file managers write them).
    const QUrl url = PathUrl(PathFromBytes(inner + "/x\n.bin"));
    EXPECT_EQ(url.toEncoded(), "file://" + folder.toPercentEncoding("/") + "/d%FF/x%0A.bin");
    EXPECT_EQ(PathToBytes(PathFromUrl(url)), inner + "/x\n.bin");
    EXPECT_TRUE(PathFromUrl(QUrl(QStringLiteral("https://example.com/a"))).isEmpty());

    QString error;
    EXPECT_EQ(BytesOf(FolderEntryNames(PathFromBytes(inner), &error)), QSet<QByteArray>{"x.bin"});
    EXPECT_TRUE(FolderEntryNames(d.file("missing"), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}
