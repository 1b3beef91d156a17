// The YARA scanner over inputs in one piece and in windows: the windowed scan must report what
// one block reports, each match once; cancelling and failed reads must never pass for results.
#include "analysis/YaraFileScan.h"
#include "analysis/YaraScan.h"
#include "document/HeadlessByteStore.h"
#include "tests/support/RequireOnCi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <utility>

using namespace orbvane;

namespace {

#define REQUIRE_YARA()                                                    \
    do {                                                                  \
        if (!YaraAvailable())                                             \
            SKIP_OR_FAIL_ON_CI("built without libyara (libyara-dev)");    \
    } while (0)

// Compiles rule text and shows the first diagnostic on failure; it returns null then, which each
// test checks with ASSERT_TRUE before use.
std::shared_ptr<YaraRules> Rules(const std::string& text)
{
    std::vector<YaraDiagnostic> diagnostics;
    auto rules = YaraRules::CompileText(text, "test.yar", diagnostics);
    EXPECT_TRUE(rules) << (diagnostics.empty() ? "" : diagnostics.front().Text());
    return rules;
}

// This input gives no block, so the scanner must fetch it in windows through the callback; the
// lambda holds a reference, so the string must outlive the scan, and any read past the end fails.
YaraScanInput Windowed(const std::string& bytes)
{
    YaraScanInput input;
    input.length = bytes.size();
    input.read = [&bytes](uint64_t start, size_t count, uint8_t* out) {
        if (start + count > bytes.size())
            return false;
        std::copy_n(bytes.data() + start, count, out);
        return true;
    };
    return input;
}

// The whole input as one block in memory, borrowed from the string, so the string must outlive the
// scan.
YaraScanInput Whole(const std::string& bytes)
{
    YaraScanInput input;
    input.length = bytes.size();
    input.whole = reinterpret_cast<const uint8_t*>(bytes.data());
    return input;
}

// Flattens every string match of every rule into (id, offset) pairs; the multiset keeps
// duplicates, so a match reported twice by two overlapping windows makes the comparison fail.
std::multiset<std::pair<std::string, uint64_t>> Offsets(const YaraScanResult& result)
{
    std::multiset<std::pair<std::string, uint64_t>> offsets;
    for (const YaraRuleMatch& match : result.matches)
        for (const YaraStringMatch& s : match.strings)
            offsets.insert({s.id, s.offset});
    return offsets;
}

// Every place the needle starts, found naively.
std::multiset<std::pair<std::string, uint64_t>> NaiveOffsets(const std::string& haystack, const std::string& needle,
                                                             const std::string& id)
{
    std::multiset<std::pair<std::string, uint64_t>> offsets;
    for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
        offsets.insert({id, at});
    return offsets;
}

// A cancel flag that stays false, for scans that must run to the end.
const std::atomic<bool> kGoOn{false};

TEST(YaraScan, WindowsFindEveryMatchOnceAsOneBlockDoes)
{
    REQUIRE_YARA();
    // Windows of 64 bytes that start every 48: needles right across each window's edge
    // (60, 110), at the first and the last byte, and in the overlap of two windows (100).
    std::string bytes(1000, 'x');
    // With windows [0,64), [48,112), [96,160): the needle at 60 crosses 64, at 110 crosses 112, at
    // 100 lies wholly in both of the last two; the last needle starts at 994.
    for (size_t at : {size_t(0), size_t(60), size_t(100), size_t(110), size_t(500), bytes.size() - 6})
        bytes.replace(at, 6, "needle");
    auto rules = Rules("rule N { strings: $a = \"needle\" $b = /ne+dl/ condition: any of them }");
    ASSERT_TRUE(rules);
    auto expected = NaiveOffsets(bytes, "needle", "$a");
    // /ne+dl/ matches the 5 bytes "needl" at the start of each needle, so every needle gives one
    // $a hit and one $b hit at the same offset.
    for (auto& hit : NaiveOffsets(bytes, "needl", "$b"))
        expected.insert(hit);

    const YaraScanResult whole = ScanWithYara(*rules, Whole(bytes), kGoOn);
    ASSERT_EQ(whole.status, YaraScanStatus::Done) << whole.error;
    EXPECT_EQ(Offsets(whole), expected);

    YaraScanOptions small;
    small.window = 64;
    small.overlap = 16;
    const YaraScanResult windowed = ScanWithYara(*rules, Windowed(bytes), kGoOn, {}, small);
    ASSERT_EQ(windowed.status, YaraScanStatus::Done) << windowed.error;
    EXPECT_TRUE(windowed.windowed);
    EXPECT_EQ(Offsets(windowed), expected);
    // Windowed hits must also keep each match's true length: 6 for the literal, 5 for the regular
    // expression.
    for (const YaraRuleMatch& m : windowed.matches)
        for (const YaraStringMatch& s : m.strings)
            EXPECT_EQ(s.length, s.id == "$a" ? 6u : 5u) << s.offset;
}

TEST(YaraScan, ConditionsReadBytesInAnyWindowAndSeeTheWholeLength)
{
    REQUIRE_YARA();
    std::string bytes(1000, '\0');
    // uint16(63) reads bytes 63 and 64, 'M' then 'Z', little-endian 0x5A4D, so the condition needs
    // bytes from both sides of the first window's edge.
    bytes.replace(63, 2, "MZ");    // across the first window's edge
    bytes.replace(700, 4, "ABCD");  // in a late window
    // filesize must be the whole input's 1000 bytes, not the size of the window being scanned.
    auto rules = Rules("rule R { condition: uint16(63) == 0x5A4D and uint32be(700) == 0x41424344 and "
                       "filesize == 1000 }");
    ASSERT_TRUE(rules);
    YaraScanOptions small;
    small.window = 64;
    small.overlap = 16;
    const YaraScanResult result = ScanWithYara(*rules, Windowed(bytes), kGoOn, {}, small);
    ASSERT_EQ(result.status, YaraScanStatus::Done) << result.error;
    ASSERT_EQ(result.matches.size(), 1u);
    EXPECT_EQ(result.matches[0].rule, "R");
    // A rule that holds by its condition alone carries no string matches.
    EXPECT_TRUE(result.matches[0].strings.empty());
}

TEST(YaraScan, TagsNamespaceAndAnEmptyInput)
{
    REQUIRE_YARA();
    auto rules = Rules("rule Empty : first second { condition: filesize == 0 }\n"
                       "private rule Hidden { condition: true }\n");
    ASSERT_TRUE(rules);
    // An empty input still runs the conditions: filesize == 0 holds for Empty.
    const YaraScanResult empty = ScanWithYara(*rules, Windowed(std::string()), kGoOn);
    ASSERT_EQ(empty.status, YaraScanStatus::Done) << empty.error;
    ASSERT_EQ(empty.matches.size(), 1u);  // a private rule is never reported
    EXPECT_EQ(empty.matches[0].rule, "Empty");
    EXPECT_EQ(empty.matches[0].ruleNamespace, "default");
    EXPECT_EQ(empty.matches[0].tags, (std::vector<std::string>{"first", "second"}));
    // One byte makes filesize 1, so Empty fails and the private rule is not listed: no matches at
    // all.
    EXPECT_TRUE(ScanWithYara(*rules, Whole("x"), kGoOn).matches.empty());
}

TEST(YaraScan, CancelledOrUnreadableScansReportNoMatches)
{
    REQUIRE_YARA();
    std::string bytes(1000, 'a');
    bytes.replace(0, 6, "needle");
    auto rules = Rules("rule N { strings: $a = \"needle\" condition: $a }");
    ASSERT_TRUE(rules);
    YaraScanOptions small;
    small.window = 64;
    small.overlap = 16;

    std::atomic<bool> cancel{false};
    YaraScanInput input = Windowed(bytes);
    int reads = 0;
    auto read = input.read;
    // Wraps the reader to count reads and raise cancel during the third one, then reads normally.
    input.read = [&](uint64_t start, size_t count, uint8_t* out) {
        if (++reads == 3)
            cancel = true;  // the user presses Cancel while the third window is read
        return read(start, count, out);
    };
    YaraScanResult cancelled = ScanWithYara(*rules, input, cancel, {}, small);
    EXPECT_EQ(cancelled.status, YaraScanStatus::Cancelled);
    EXPECT_TRUE(cancelled.matches.empty());
    // Fewer than ten reads shows the scan stopped soon after the cancel, well short of the roughly
    // twenty windows 1000 bytes need at a 48-byte step.
    EXPECT_LT(reads, 10);

    input = Windowed(bytes);
    // Every read that starts at 500 or later fails, so the scan breaks off partway through the
    // input.
    input.read = [&](uint64_t start, size_t count, uint8_t* out) { return start < 500 && read(start, count, out); };
    const YaraScanResult unreadable = ScanWithYara(*rules, input, kGoOn, {}, small);
    EXPECT_EQ(unreadable.status, YaraScanStatus::ReadFailed);
    EXPECT_TRUE(unreadable.matches.empty()) << "the needle at 0 was read, but the scan did not finish";
}

TEST(YaraScan, ProgressGrowsToTheLength)
{
    REQUIRE_YARA();
    const std::string bytes(1000, 'a');
    auto rules = Rules("rule N { strings: $a = \"b\" condition: $a }");
    ASSERT_TRUE(rules);
    YaraScanOptions small;
    small.window = 100;
    small.overlap = 10;
    std::vector<uint64_t> seen;
    // The callback gets bytes done and the total; the total must always be the full length.
    ScanWithYara(*rules, Windowed(bytes), kGoOn, [&](uint64_t done, uint64_t total) {
        EXPECT_EQ(total, 1000u);
        seen.push_back(done);
    }, small);
    ASSERT_FALSE(seen.empty());
    // Progress never goes back, though windows overlap, and ends exactly at the length.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 1000u);
}

TEST(YaraScan, AStoreIsScannedWithItsEdits)
{
    REQUIRE_YARA();
    // 300 bytes of 'a' with "needle" inserted at 250 make 306 bytes; the scan must see the edited
    // bytes, not only the store's starting contents.
    HeadlessByteStore store(std::vector<uint8_t>(300, 'a'));
    const std::string needle = "needle";
    store.InsertBytes(250, reinterpret_cast<const uint8_t*>(needle.data()), Offset(needle.size()));
    auto rules = Rules("rule N { strings: $a = \"needle\" condition: $a }");
    ASSERT_TRUE(rules);
    YaraScanOptions small;
    small.window = 64;
    small.overlap = 16;
    YaraScanResult result = ScanWithYara(*rules, StoreScanInput(store), kGoOn, {}, small);
    ASSERT_EQ(result.status, YaraScanStatus::Done) << result.error;
    EXPECT_EQ(Offsets(result), (std::multiset<std::pair<std::string, uint64_t>>{{"$a", 250}}));
    // After Undo the store is 300 'a' bytes again, and a fresh StoreScanInput must find nothing.
    store.Undo();
    EXPECT_TRUE(ScanWithYara(*rules, StoreScanInput(store), kGoOn, {}, small).matches.empty());
}

TEST(YaraRulesCompile, EveryFileIsCheckedAndErrorsCarryTheirLine)
{
    REQUIRE_YARA();
    const std::string dir = testing::TempDir();
    const std::string good = dir + "good.yar", first = dir + "first.yar", second = dir + "second.yar";
    std::ofstream(good) << "rule Good { condition: true }\n";
    std::ofstream(first) << "rule A {\n  condition:\n    true and and\n}\n";     // line 3
    std::ofstream(second) << "\n\nrule B { condition: true }\nrule B { condition: true }\n";  // line 4
    const std::string absent = dir + "absent.yar";
    std::vector<YaraDiagnostic> diagnostics;
    EXPECT_FALSE(YaraRules::Compile({good, first, absent, second}, diagnostics));
    std::vector<std::pair<std::string, int>> where;
    for (const YaraDiagnostic& d : diagnostics) {
        EXPECT_FALSE(d.warning);
        where.push_back({d.path, d.line});
    }
    EXPECT_EQ(where, (std::vector<std::pair<std::string, int>>{{first, 3}, {absent, 0}, {second, 4}}));
    ASSERT_EQ(diagnostics.size(), 3u);
    // The diagnostic text starts with "path:line: " so it reads like a compiler message.
    EXPECT_EQ(diagnostics[0].Text().rfind(first + ":3: ", 0), 0u) << diagnostics[0].Text();

    diagnostics.clear();
    // The good file alone compiles to one rule with no diagnostics.
    auto rules = YaraRules::Compile({good}, diagnostics);
    ASSERT_TRUE(rules);
    EXPECT_EQ(rules->RuleCount(), 1);
    EXPECT_TRUE(diagnostics.empty());
}

}  // namespace
