#include "app/StartupArguments.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFileInfo>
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
