// Lines that name a place in a file: both spellings, and one link for a line holding both.
#include "document/LineLink.h"

#include <gtest/gtest.h>

using namespace orbvane;

TEST(LineLink, BracketedAndCompilerStyleLines)
{
    struct Case {
        const char* line;
        bool link;
        const char* path;
        int number;
    } cases[] = {
        // "[path:line]": the last '[', ':' and ']' in that order.
        {"[/tmp/a.py:3]", true, "/tmp/a.py", 3},
        {"see [C:\\a b\\c.txt:12] here", true, "C:\\a b\\c.txt", 12},
        {"x: [a.py]", false, "", 0},
        {"[a.py:x]", false, "", 0},
        {"]a.py:3[", false, "", 0},
        {"[:3]", false, "", 0},
        {"", false, "", 0},
        // "path(line): message".
        {"main.py(3): error", true, "main.py", 3},
        {"  C:\\src\\a b.js (120) : warning", true, "C:\\src\\a b.js", 120},
        {"main.py(3) no colon", false, "", 0},
        {"(3): no name", false, "", 0},
        {"main.py(x): not a number", false, "", 0},
        {"plain text", false, "", 0},
        // Both spellings on one line: the bracketed one, once.
        {"main.py(3): see [other.h:7]", true, "other.h", 7},
        {"[/x/a.h:12] parse error (unexpected ')'): here", true, "/x/a.h", 12},
        {"[/x/a.h:3] 'int a[4]' is not understood: skipped", true, "/x/a.h", 3},
    };
    for (const Case& c : cases) {
        const auto link = ParseLineLink(c.line);
        ASSERT_EQ(link.has_value(), c.link) << c.line;
        if (link) {
            EXPECT_EQ(link->path, QByteArray(c.path)) << c.line;
            EXPECT_EQ(link->line, c.number) << c.line;
        }
    }
}

TEST(LineLink, FolderMatchLines)
{
    EXPECT_EQ(ParseFindHitLine("    offset 1234 (4D2h), 1 byte")->offset, 1234);
    EXPECT_EQ(ParseFindHitLine("    offset 1234 (4D2h), 17 bytes, line 9")->length, 17);
    for (const char* no : {"offset 1 (1h), 2 bytes", "    offset x (1h), 2 bytes", "    offset 1 (1h)", "/a/b"})
        EXPECT_FALSE(ParseFindHitLine(no).has_value()) << no;
}
