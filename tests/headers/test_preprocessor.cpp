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
        // mkdtemp replaces the trailing XXXXXX in the buffer with a unique name and creates that
        // folder, so pattern holds the real path afterwards; each test gets its own folder.
        std::string pattern = (fs::temp_directory_path() / "orbvane-pp-XXXXXX").string();
        // A null result means no folder was made, and the assertion ends the test before any file
        // is written.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override
    {
        // The error_code overload reports a failed removal through error instead of throwing out
        // of the teardown.
        std::error_code error;
        fs::remove_all(folder_, error);
    }

    // Writes name inside the scratch folder and returns its full path; this is how tests lay out
    // headers for includes and build expected paths.
    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::string path = (folder_ / name).string();
        // Binary mode writes the bytes unchanged, so CR LF cases reach the preprocessor as
        // written; the temporary stream is flushed and closed at the end of this statement, before
        // the path is used.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Preprocesses text as the header main.h of a run, with its folder to search; the lines
    // that carry text, without the empty lines and "#line" markers that keep line numbers.
    std::string Run(const std::string& text, HeaderPreprocessor* preprocessor = nullptr) const
    {
        return TextLines(RunRaw(text, preprocessor));
    }
    // Preprocesses the text exactly as the preprocessor emits it, with empty lines and line
    // markers kept.
    std::string RunRaw(const std::string& text, HeaderPreprocessor* preprocessor = nullptr) const
    {
        HeaderPreprocessor local;
        // A preprocessor passed in keeps its macros, diagnostics and limit message for the test to
        // inspect; otherwise a fresh one is used and discarded.
        HeaderPreprocessor& pp = preprocessor ? *preprocessor : local;
        // The scratch folder is searched, so an include of any name created with Write is found
        // there.
        pp.AddIncludeFolder(folder_.string());
        std::string output;
        pp.Preprocess(Write("main.h", text), output);
        return output;
    }
    static std::string TextLines(const std::string& output)
    {
        std::string lines;
        size_t start = 0;
        while (start < output.size()) {
            size_t end = output.find('\n', start);
            if (end == std::string::npos)
                end = output.size();
            const std::string line = output.substr(start, end - start);
            // The compare looks at up to six characters, so a line shorter than six is only
            // dropped when empty.
            if (!line.empty() && line.compare(0, 6, "#line ") != 0)
                lines += line + "\n";
            start = end + 1;
        }
        return lines;
    }

    // Set once in SetUp and shared by every helper of the test.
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
        // #ifdef asks only whether the name is defined, whatever its value.
        {"#define Z 0\n#ifdef Z\nA\n#endif\n", "A\n"},
        {"#define ENABLE_LOG 1\n#ifdef ENABLE_LOG\nA\n#else\nB\n#endif\n", "A\n"},
        {"#define X\n#ifdef X\nA\n#endif\n#ifndef X\nB\n#endif\n", "A\n"},
        {"#define X\n#undef X\n#ifdef X\nA\n#endif\n", ""},
        {"#if 0\n#define X\n#endif\n#ifdef X\nA\n#endif\n", ""},  // the definition was skipped
        {"# define X\n#ifdef X\nA\n#endif\n", "A\n"},  // space after '#' is allowed
        {"#define DEBUG 1\n#ifdef UG\nA\n#endif\n#ifdef DEBUG\nB\n#endif\n", "B\n"},
        {"#define V 1 + 2\n#if V == 3\nA\n#endif\n", "A\n"},
        {"#if X +\nA\n#endif\n", ""},  // a condition that cannot be evaluated is not taken
        {"#ifndef )\nA\n#endif\n", "A\n"},
        {"#define FOO_H\n#ifndef FOO_H\nA\n#endif\n", ""},
        {"#iffy\nA\n#endif\n", "A\n"},  // no directive this program knows
        {"#ifdefX\nA\n#endif\n#defineX\n#ifdef X\nB\n#endif\n", "A\n"},
        {"  #pragma pack(1)\n#error stop\n#line 4\n#\nB\n", "#pragma pack(1)\nB\n"},
        {"#if 0\n#pragma pack(1)\n#endif\n", ""},
        {"int a; // note\n\tint b;\n", "int a; // note\n\tint b;\n"},
        {"A\r\nB\r\n\r\n", "A\nB\n"},
        {"A\rB\n", "A\rB\n"},  // only a CR before a LF ends a line
        {"\n\n  x\n   \n", "  x\n   \n"},
        {"last", "last\n"},
        {"\v#if 0\nA\n", "\v#if 0\nA\n"},  // vertical tab is not leading white space
        {"\f #if 0\nA\n#endif\n", ""},
        {"/* a comment\n#if 0\n*/\nA\n", "/* a comment\n#if 0\n*/\nA\n"},  // no directive inside a comment
    };
    // The input is printed with a failure, so the failing case can be found in the table.
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.input), c.output) << c.input;
}

TEST_F(PreprocessorTest, ConditionsFollowC)
{
    const struct {
        const char* input;
        bool holds;
    } cases[] = {
        {"#define X 1\n#if !defined(X)\n", false},
        {"#if !defined(X)\n", true},
        {"#define X 1\n#if defined X && !defined Y\n", true},
        {"#define WINVER 0x0600\n#if WINVER >= 0x0A00\n", false},
        {"#define WINVER 0x0A00\n#if WINVER >= 0x0A00\n", true},
        {"#if 10 - 3 - 2 == 5\n", true},  // left to right
        {"#if 2 + 3 * 4 == 14\n", true},
        {"#if 017 == 15 && 0x1F == 31 && 10UL == 10\n", true},
        {"#if UNKNOWN == 0\n", true},  // names left after substitution are 0
        {"#define A B\n#define B 7\n#if A == 7\n", true},
        {"#define SELF SELF\n#if SELF == 0\n", true},  // no endless substitution
        {"#if (1 ? 2 : 3) == 2 && -1 < 0 && ~0 == -1\n", true},
        {"#if 1 || (1 / 0)\n", false},  // division by zero: reported, not taken
        {"#if 'A' == 65\n", true},
        {"#define F(x) x\n#if defined(F)\n", true},
    };
    for (const auto& c : cases) {
        HeaderPreprocessor pp;
        // YES and the closing #endif follow each condition, so YES appears only when the condition
        // holds; a fresh preprocessor keeps macros from leaking between cases.
        EXPECT_EQ(Run(std::string(c.input) + "YES\n#endif\n", &pp), c.holds ? "YES\n" : "") << c.input;
    }
    HeaderPreprocessor pp;
    Run("\n#if 1 +\n#endif\n", &pp);
    // Exactly one diagnostic is expected for the single bad condition.
    ASSERT_EQ(pp.Diagnostics().size(), 1u);
    EXPECT_EQ(pp.Diagnostics()[0].line, 2);
}

TEST_F(PreprocessorTest, SubstitutesObjectLikeMacros)
{
    // A substitution is padded with a space on each side, so "LEN" becomes " 16 " and M's nested
    // expansion comes out as "( 4 * 4 )"; names inside strings, comments, character literals or
    // longer tokens such as L1 and 0x1L stay as they are.
    const struct {
        const char* input;
        const char* output;
    } cases[] = {
        {"#define LEN 16\nchar name[LEN];\n", "char name[ 16 ];\n"},
        {"#define U unsigned int\nU x; // LEN U\n", " unsigned int  x; // LEN U\n"},
        {"#define N 4\n#define M (N*N)\nint a[M];\n", "int a[ ( 4 * 4 ) ];\n"},
        {"#define F(x) x\nint F(y);\n", "int F(y);\n"},  // function-like: never substituted
        {"#define S x\nchar *s = \"S\"; /* S */ char c = 'S';\n", "char *s = \"S\"; /* S */ char c = 'S';\n"},
        {"#define L 1\nint v = 0x1L + L1;\n", "int v = 0x1L + L1;\n"},
        {"#define A A B\n#define B A\nA;\n", " A  A  ;\n"},  // no name expands inside itself
    };
    // In the last case A expands to "A B"; the inner A is left alone and B expands to A, which is
    // not expanded again inside A.
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.input), c.output) << c.input;

    // Macros that double at every level stop growing at a bound.
    std::string chain;
    // Each M_i names M_{i+1} twice, so unbounded expansion of M0 would produce 2^40 names.
    for (int i = 0; i < 40; ++i)
        chain += "#define M" + std::to_string(i) + " M" + std::to_string(i + 1) + " M" + std::to_string(i + 1) + "\n";
    // Only the size is checked, against 8 MiB, so the exact point where expansion stops is left
    // free.
    EXPECT_LT(Run(chain + "M0\n").size(), size_t(8) << 20);
}

TEST_F(PreprocessorTest, KeepsLineNumbers)
{
    Write("inc.h", "#define Q 1\nINC\n");
    // Every input line maps to one output line: the skipped B, the directives and the #define in
    // inc.h become empty lines.
    const std::string output = RunRaw("A\n#if 0\nB\n#endif\n#include \"inc.h\"\nC\n");
    const std::string inc = (folder_ / "inc.h").string();
    const std::string main = (folder_ / "main.h").string();
    EXPECT_EQ(output, "A\n\n\n\n#line 1 \"" + inc + "\"\n\nINC\n#line 6 \"" + main + "\"\nC\n");
}

TEST_F(PreprocessorTest, StoresDefinitions)
{
    HeaderPreprocessor pp;
    // Definitions are stored after a run: the replacement text is trimmed and comments are
    // dropped; a later #define W replaces 9 with empty text; a definition whose name is not an
    // identifier defines nothing, so Y stays undefined.
    Run("#define V 1 + 2\n#define X\n#define 1 2 Y 3 4\n#define W 9\n#define W\n#define K 0x10\n"
        "#define L // note\n#undef X\n#define\n#undef\n#define DEBUG\n#define T unsigned /* c */  int\n",
        &pp);
    const struct {
        const char* name;
        const char* text;  // nullptr: undefined
        uint32_t value;
    } cases[] = {
        {"V", "1 + 2", 3}, {"W", "", 0},          {"K", "0x10", 16}, {"L", "", 0},
        {"X", nullptr, 0}, {"Y", nullptr, 0},     {"Q", nullptr, 0}, {"UG", nullptr, 0},
        {"DEBUG", "", 0},  {"T", "unsigned int", 0},
    };
    for (const auto& c : cases) {
        const std::string* text = pp.MacroText(c.name);
        if (c.text) {
            ASSERT_TRUE(text) << c.name;
            EXPECT_EQ(*text, c.text) << c.name;
        } else {
            EXPECT_FALSE(text) << c.name;
        }
        // Starting from 99 shows that LookupMacro writes the value even for names never defined.
        uint32_t value = 99;
        // LookupMacro returns true for every name here, defined or not; undefined names give 0 and
        // V's text "1 + 2" gives 3.
        EXPECT_TRUE(pp.LookupMacro(c.name, value));
        EXPECT_EQ(value, c.value) << c.name;
    }
    uint32_t value = 0;
    // The empty name is the case where the lookup returns false.
    EXPECT_FALSE(pp.LookupMacro("", value));
}

TEST(HeaderPreprocessorDirective, RecognisesWordsAndIncludeNames)
{
    // The argument is everything after the directive word, leading blanks included; a word
    // followed by an identifier character, as in "#ifX" or "#elsewhere", is no directive and has
    // an empty argument.
    const struct {
        const char* line;
        DirectiveKind kind;
        const char* argument;
    } directives[] = {
        {"#ifndef X", DirectiveKind::Ifndef, " X"}, {"#ifdef X", DirectiveKind::Ifdef, " X"},
        {"#if X", DirectiveKind::If, " X"},         {"#ifX", DirectiveKind::None, ""},
        {"#else", DirectiveKind::Else, ""},          {"#elsewhere", DirectiveKind::None, ""},
        {"#elif 1", DirectiveKind::Elif, " 1"},      {"#endif // x", DirectiveKind::Endif, " // x"},
        {"#define A 1", DirectiveKind::Define, " A 1"}, {"#undef A", DirectiveKind::Undef, " A"},
        {"#include <a.h>", DirectiveKind::Include, " <a.h>"}, {"#pragma once", DirectiveKind::Pragma, " once"},
        {"# if 1", DirectiveKind::If, " 1"},        {"#if(1)", DirectiveKind::If, "(1)"},         {"#", DirectiveKind::None, ""},
    };
    for (const auto& d : directives) {
        // The length is passed separately, here the whole line.
        const HeaderDirective directive = ClassifyDirective(d.line, std::string(d.line).size());
        EXPECT_EQ(directive.kind, d.kind) << d.line;
        EXPECT_EQ(directive.argument, d.argument) << d.line;
    }

    // The name lies between the first quote and the last one, or inside angle brackets; a missing
    // closer, reversed brackets or an empty argument give an empty name.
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
    // A folder named like a header must be skipped as unreadable.
    fs::create_directory(folder_ / "dir.h");

    // Nested includes are searched in the same folder; a guarded header's body appears once;
    // missing, nameless and folder includes add nothing and do not stop the run; an include in a
    // skipped group is never read.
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
    // The #if 0 left open in defs.h ends with that file, while MODE stays defined for the
    // including file.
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
    // Folders are searched in the order added: x.h comes from first although second also has it,
    // and y.h, only in second, is still found.
    pp.AddIncludeFolder((folder_ / "second").string());
    // Preprocess appends to output, so text already there is kept in front.
    std::string output = "kept\n";
    pp.Preprocess(Write("main.h", "#include \"x.h\"\n#include \"y.h\"\n"), output);
    EXPECT_EQ(TextLines(output), "kept\nFIRST\nY\n");
}

TEST_F(PreprocessorTest, EndsIncludeCyclesAndBlowUps)
{
    Write("a.h", "A\n#include \"b.h\"\n");
    Write("b.h", "B\n#include \"a.h\"\n");
    // a.h and b.h include each other; a header already being read is not read again, so each
    // appears once.
    EXPECT_EQ(Run("#include \"a.h\"\n"), "A\nB\n");

    // Each level includes the next twice: 2^40 inclusions without a bound.
    const int levels = 40;
    // Level i includes level i+1 twice, so without a bound the count doubles at every level.
    for (int i = 0; i < levels; ++i) {
        const std::string next = "#include \"l" + std::to_string(i + 1) + ".h\"\n";
        Write("l" + std::to_string(i) + ".h", "x\n" + next + next);
    }
    Write("l" + std::to_string(levels) + ".h", "end\n");
    HeaderPreprocessor pp;
    // The run stops at the file-count bound, so the output is nonempty yet small.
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
    // d0 to d69 include each other in a chain from main.h; the limit is reached at d63, the 65th
    // file counting main.h.
    HeaderPreprocessor deep;
    Run("#include \"d0.h\"\n", &deep);
    const std::string& message = deep.LimitReached();
    // The message opens with the file not included and the bound reached, then lists each
    // including file back to d62 first.
    EXPECT_EQ(message.find("stopped including at '" + (folder_ / "d63.h").string() + "' (includes nested more than 64 deep), "
                           "included from '" + (folder_ / "d62.h").string() + "', included from '"),
              0u)
        << message;
    // The chain ends with main.h, then the sentence about the missing structures.
    EXPECT_NE(message.find("d0.h', included from '" + (folder_ / "main.h").string() + "': the structures"), std::string::npos)
        << message;

    // A header of 3 MiB included (without a guard) 4 times: 12 MiB asked for, 8 MiB allowed.
    Write("big.h", std::string(3 << 20, 'x') + "\n");
    // Four includes of big.h, which has no guard, ask for 12 MiB.
    std::string includes;
    for (int i = 0; i < 4; ++i)
        includes += "#include \"big.h\"\n";
    HeaderPreprocessor large;
    const std::string output = Run(includes, &large);
    // Only the text lines are counted: three copies of 3 MiB plus an LF each.
    EXPECT_EQ(output.size(), 3u * ((3u << 20) + 1)) << "3 copies make 9 MiB, past the bound; the 4th is not read";
    // The message names the file not read, the byte bound and main.h as its includer.
    EXPECT_EQ(large.LimitReached(), "stopped including at '" + (folder_ / "big.h").string() +
                                        "' (more than 8 MiB of headers read), included from '" +
                                        (folder_ / "main.h").string() + "': the structures of the files not read are missing");

    // d69.h includes a missing d70.h, which adds nothing and reaches no bound.
    HeaderPreprocessor plain;
    Run("#include \"d69.h\"\n", &plain);
    // An empty message means no bound was reached.
    EXPECT_EQ(plain.LimitReached(), "") << "a run within the bounds says nothing";
}

TEST_F(PreprocessorTest, UnreadablePathsAddNothing)
{
    HeaderPreprocessor pp;
    std::string output = "kept";
    // A missing file, a folder and a device each leave output as it was.
    pp.Preprocess((folder_ / "absent.h").string(), output);
    pp.Preprocess(folder_.string(), output);
    pp.Preprocess("/dev/zero", output);
    // Nothing is appended, not even an empty line.
    EXPECT_EQ(output, "kept");
}
