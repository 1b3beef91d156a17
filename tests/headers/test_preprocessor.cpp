// The header preprocessor: conditional groups, definitions, includes and lines.
#include "headers/HeaderPreprocessor.h"
#include "headers/HeaderPreprocessorDirective.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace orbvane;

namespace fs = std::filesystem;

namespace {

// A scratch folder of headers, removed with the test.
class PreprocessorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "orbvane-pp-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(folder_, error);
    }

    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::string path = (folder_ / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Preprocesses text as the header main.h of a run, with its folder to search.
    std::string Run(const std::string& text, HeaderPreprocessor* preprocessor = nullptr) const
    {
        HeaderPreprocessor local;
        HeaderPreprocessor& pp = preprocessor ? *preprocessor : local;
        pp.AddIncludeFolder(folder_.string());
        std::string output;
        pp.Preprocess(Write("main.h", text), output);
        return output;
    }

    fs::path folder_;
};

}  // namespace

TEST_F(PreprocessorTest, ActsOnDirectivesAndCopiesLines)
{
    const struct {
        const char* input;
        const char* output;
    } cases[] = {
        {"#if 1\nA\n#else\nB\n#endif\n", "A\n"},
        {"#if 0\nA\n#elif 1\nB\n#else\nC\n#endif\n", "B\n"},
        {"#if 0\nA\n#elif 0\nB\n#else\nC\n#endif\n", "C\n"},
        {"#if 1\nA\n#elif 1\nB\n#else\nC\n#endif\n", "A\n"},
        {"#if 0\nA\n#else\nB\n#else\nC\n#endif\n", "B\n"},
        {"#if 0\n#if 1\nA\n#else\nB\n#endif\nC\n#endif\nD\n", "D\n"},
        {"#if 1\n#if 0\nA\n#elif 1\nB\n#endif\n#else\nC\n#endif\n", "B\n"},
        {"#else\n#elif 0\n#endif\nA\n", "A\n"},  // stray directives change nothing
        {"#if 0\nA\n", ""},
        {"#define Z 0\n#ifdef Z\nA\n#endif\n", ""},  // defined as 0 counts as undefined
        {"#define X\n#ifdef X\nA\n#endif\n#ifndef X\nB\n#endif\n", "A\n"},
        {"#define X\n#undef X\n#ifdef X\nA\n#endif\n", ""},
        {"#if 0\n#define X\n#endif\n#ifdef X\nA\n#endif\n", ""},  // the definition was skipped
        {"# define X\n#ifdef X\nA\n#endif\n", ""},  // no space after '#'
        {"#define V 1 + 2\n#if V == 1\nA\n#endif\n", "A\n"},
        {"#if X +\nA\n#endif\n", "A\n"},  // a condition that fails holds
        {"#ifndef )\nA\n#endif\n", "A\n"},
        {"#define FOO_H\n#ifndef FOO_H\nA\n#endif\n", "A\n"},  // 'F' is a number, always 0
        {"#iffy\nA\n#endif\n", ""},  // '#if' with the argument "fy"
        {"#ifdefX\nA\n#endif\n#defineX\n#ifdef X\nB\n#endif\n", "B\n"},
        {"  #pragma pack(1)\n#error stop\n#line 4\n#\nB\n", "B\n"},
        {"int a; // note\n\tint b;\n", "int a; // note\n\tint b;\n"},
        {"A\r\nB\r\n\r\n", "A\nB\n"},
        {"A\rB\n", "A\rB\n"},  // only a CR before a LF ends a line
        {"\n\n  x\n   \n", "  x\n   \n"},
        {"last", "last\n"},
        {"\v#if 0\nA\n", "\v#if 0\nA\n"},  // vertical tab is not leading white space
        {"\f #if 0\nA\n#endif\n", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.input), c.output) << c.input;
}

TEST_F(PreprocessorTest, StoresDefinitionsAsJoinedTokens)
{
    HeaderPreprocessor pp;
    // 'A' to 'F' start numbers, so "#define DEBUG" defines UG; names here start later.
    Run("#define V 1 + 2\n#define X\n#define 1 2 Y 3 4\n#define W 9\n#define W\n#define K 0x10\n"
        "#define L // note\n#undef 5 X Y\n#define\n#undef\n#define DEBUG\n",
        &pp);
    const struct {
        const char* name;
        const char* text;  // nullptr: undefined
        uint32_t value;
    } cases[] = {
        {"V", "1+2", 1},   {"W", "1", 1},     {"K", "0x10", 0},  {"L", "//note", 0},
        {"X", nullptr, 0}, {"Y", "34", 34},   {"Q", nullptr, 0}, {"UG", "1", 1},
        {"DEBUG", nullptr, 0},
    };
    for (const auto& c : cases) {
        const std::string* text = pp.MacroText(c.name);
        if (c.text) {
            ASSERT_TRUE(text) << c.name;
            EXPECT_EQ(*text, c.text) << c.name;
        } else {
            EXPECT_FALSE(text) << c.name;
        }
        uint32_t value = 99;
        EXPECT_TRUE(pp.LookupMacro(c.name, value));
        EXPECT_EQ(value, c.value) << c.name;
    }
    uint32_t value = 0;
    EXPECT_FALSE(pp.LookupMacro("", value));
}

TEST(HeaderPreprocessorKey, HashesNamesWithSignedCharacters)
{
    EXPECT_EQ(HeaderPreprocessor::MacroKey(""), 382424u);
    EXPECT_EQ(HeaderPreprocessor::MacroKey("A"), 382424u * 65u + 10u);
    EXPECT_EQ(HeaderPreprocessor::MacroKey("AB"), (382424u * 65u + 10u) * 66u + 10u);
    EXPECT_EQ(HeaderPreprocessor::MacroKey("\xFF"), 10u - 382424u);  // 0xFF is -1
}

TEST(HeaderPreprocessorDirective, RecognisesWordsAndIncludeNames)
{
    const struct {
        const char* line;
        DirectiveKind kind;
        const char* argument;
    } directives[] = {
        {"#ifndef X", DirectiveKind::Ifndef, " X"}, {"#ifdef X", DirectiveKind::Ifdef, " X"},
        {"#if X", DirectiveKind::If, " X"},         {"#ifX", DirectiveKind::If, "X"},
        {"#else", DirectiveKind::Else, ""},          {"#elsewhere", DirectiveKind::Else, "where"},
        {"#elif 1", DirectiveKind::Elif, " 1"},      {"#endif // x", DirectiveKind::Endif, " // x"},
        {"#define A 1", DirectiveKind::Define, " A 1"}, {"#undef A", DirectiveKind::Undef, " A"},
        {"#include <a.h>", DirectiveKind::Include, " <a.h>"}, {"#pragma once", DirectiveKind::None, ""},
        {"# if 1", DirectiveKind::None, ""},         {"#", DirectiveKind::None, ""},
    };
    for (const auto& d : directives) {
        const HeaderDirective directive = ClassifyDirective(d.line, std::string(d.line).size());
        EXPECT_EQ(directive.kind, d.kind) << d.line;
        EXPECT_EQ(directive.argument, d.argument) << d.line;
    }

    const struct {
        const char* argument;
        const char* name;
    } names[] = {
        {" \"a.h\"", "a.h"}, {" <sys/b.h>", "sys/b.h"}, {"\"a\" \"b\"", "a\" \"b"},
        {"\"lone", ""},      {" >a.h<", ""},            {"<a.h", ""},
        {"", ""},            {"<\"q\">", "q"},
    };
    for (const auto& n : names)
        EXPECT_EQ(IncludeFileName(n.argument), n.name) << n.argument;
}

TEST_F(PreprocessorTest, InsertsIncludedHeadersFromTheFolder)
{
    Write("sub.h", "SUB1\n#include <inner.h>\nSUB2\n");
    Write("inner.h", "INNER\n");
    Write("guarded.h", "#ifndef H\n#define H\nBODY\n#endif\n");
    fs::create_directory(folder_ / "dir.h");

    const struct {
        const char* input;
        const char* output;
    } cases[] = {
        {"A\n#include \"sub.h\"\nB\n", "A\nSUB1\nINNER\nSUB2\nB\n"},
        {"#include \"guarded.h\"\n#include \"guarded.h\"\n", "BODY\n"},
        {"#include \"missing.h\"\n#include\n#include \"dir.h\"\nA\n", "A\n"},
        {"#if 0\n#include \"inner.h\"\n#endif\n", ""},
        {"#include \"main.h\"\nA\n", "A\n"},  // a header that includes itself is read once
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.input), c.output) << c.input;
}

TEST_F(PreprocessorTest, IncludedHeadersShareTheMacroTableButNotTheirGroups)
{
    Write("defs.h", "#define MODE 2\n#if 0\nUNCLOSED\n");
    EXPECT_EQ(Run("#include \"defs.h\"\n#if MODE == 2\nTWO\n#endif\n"), "TWO\n");
}

TEST_F(PreprocessorTest, SearchesTheIncludeFoldersInOrder)
{
    fs::create_directory(folder_ / "first");
    fs::create_directory(folder_ / "second");
    Write("first/x.h", "FIRST\n");
    Write("second/x.h", "SECOND\n");
    Write("second/y.h", "Y\n");
    HeaderPreprocessor pp;
    pp.AddIncludeFolder((folder_ / "first").string());
    pp.AddIncludeFolder((folder_ / "second").string());
    std::string output = "kept\n";
    pp.Preprocess(Write("main.h", "#include \"x.h\"\n#include \"y.h\"\n"), output);
    EXPECT_EQ(output, "kept\nFIRST\nY\n");
}

TEST_F(PreprocessorTest, EndsIncludeCyclesAndBlowUps)
{
    Write("a.h", "A\n#include \"b.h\"\n");
    Write("b.h", "B\n#include \"a.h\"\n");
    EXPECT_EQ(Run("#include \"a.h\"\n"), "A\nB\n");

    // Each level includes the next twice: 2^40 inclusions without a bound.
    const int levels = 40;
    for (int i = 0; i < levels; ++i) {
        const std::string next = "#include \"l" + std::to_string(i + 1) + ".h\"\n";
        Write("l" + std::to_string(i) + ".h", "x\n" + next + next);
    }
    Write("l" + std::to_string(levels) + ".h", "end\n");
    HeaderPreprocessor pp;
    const std::string output = Run("#include \"l0.h\"\n", &pp);
    EXPECT_FALSE(output.empty());
    EXPECT_LT(output.size(), 100000u);
    // Stopped, and said so: the run is short of what the headers asked for.
    EXPECT_NE(pp.LimitReached().find("(more than 10000 files read)"), std::string::npos) << pp.LimitReached();
}

TEST_F(PreprocessorTest, SaysWhichBoundWasReachedWithTheIncludeChain)
{
    // 70 files, each including the next: the 65th is one too deep.
    for (int i = 0; i < 70; ++i)
        Write("d" + std::to_string(i) + ".h", "#include \"d" + std::to_string(i + 1) + ".h\"\n");
    HeaderPreprocessor deep;
    Run("#include \"d0.h\"\n", &deep);
    const std::string& message = deep.LimitReached();
    EXPECT_EQ(message.find("stopped including at '" + (folder_ / "d63.h").string() + "' (includes nested more than 64 deep), "
                           "included from '" + (folder_ / "d62.h").string() + "', included from '"),
              0u)
        << message;
    EXPECT_NE(message.find("d0.h', included from '" + (folder_ / "main.h").string() + "': the structures"), std::string::npos)
        << message;

    // A header of 3 MiB included (without a guard) 4 times: 12 MiB asked for, 8 MiB allowed.
    Write("big.h", std::string(3 << 20, 'x') + "\n");
    std::string includes;
    for (int i = 0; i < 4; ++i)
        includes += "#include \"big.h\"\n";
    HeaderPreprocessor large;
    const std::string output = Run(includes, &large);
    EXPECT_EQ(output.size(), 3u * ((3u << 20) + 1)) << "3 copies make 9 MiB, past the bound; the 4th is not read";
    EXPECT_EQ(large.LimitReached(), "stopped including at '" + (folder_ / "big.h").string() +
                                        "' (more than 8 MiB of headers read), included from '" +
                                        (folder_ / "main.h").string() + "': the structures of the files not read are missing");

    HeaderPreprocessor plain;
    Run("#include \"d69.h\"\n", &plain);
    EXPECT_EQ(plain.LimitReached(), "") << "a run within the bounds says nothing";
}

TEST_F(PreprocessorTest, UnreadablePathsAddNothing)
{
    HeaderPreprocessor pp;
    std::string output = "kept";
    pp.Preprocess((folder_ / "absent.h").string(), output);
    pp.Preprocess(folder_.string(), output);
    pp.Preprocess("/dev/zero", output);
    EXPECT_EQ(output, "kept");
}
