#include "app/StartupArguments.h"
#include "tests/support/TempDir.h"

#include <QDir>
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

TEST(StartupArguments, LinkCyclesEnd)
{
    TempDir d;
    QDir().mkpath(d.file("loop"));
    d.write("loop/file", "x");
    QFile::link(d.file("loop"), d.file("loop/again"));
    const StartupArguments r = ParseStartupArguments({"orbvane", d.file("loop")});
    EXPECT_EQ(r.paths, QStringList({d.file("loop/file")}));
}
