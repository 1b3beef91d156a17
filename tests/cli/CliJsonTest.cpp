// Every --json output is valid UTF-8 JSON whatever bytes the inputs hold: raw bytes of
// headers and data become their Latin-1 characters, UTF-8 stays as it is.
#include "tests/cli/CliRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

using namespace orbvane;

namespace {

nlohmann::json Parse(const CliRun& run)
{
    try {
        return nlohmann::json::parse(run.out);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what() << "\n" << Describe(run);
        return nullptr;
    }
}

TEST(CliJson, HeaderBytesBecomeLatin1Characters)
{
    ScratchDir dir;
    const struct {
        const char* name;
        std::string text;
    } headers[] = {
        {"ff.h", "\xFF"},
        {"e9.h", "struct S { int a; };\n\xE9\n"},
        {"utf8.h", "struct T { int \xC3\xA9; };\n"},
        {"nul.h", std::string("struct U { int a; }; \0 \x80", 25)},
    };
    for (const auto& h : headers) {
        const CliRun run = RunCli({"headers", "--json", dir.write(h.name, h.text)});
        EXPECT_NE(run.status, 134) << h.name;
        const nlohmann::json j = Parse(run);
        ASSERT_TRUE(j.is_object()) << h.name;
        ASSERT_FALSE(j["errors"].empty()) << h.name << Describe(run);
        EXPECT_EQ(j["errors"][0]["file"], dir.file(h.name));
        EXPECT_EQ(run.status, 1) << h.name;
    }
    const nlohmann::json ff = Parse(RunCli({"headers", "--json", dir.file("ff.h")}));
    EXPECT_NE(ff["errors"][0]["message"].get<std::string>().find("the byte FFh"), std::string::npos) << ff.dump();
    EXPECT_EQ(ff["errors"][0]["line"], 1);
    // The stray byte costs its own declaration only: S before it is delivered.
    const nlohmann::json e9 = Parse(RunCli({"headers", "--json", dir.file("e9.h")}));
    ASSERT_EQ(e9["types"].size(), 1u) << e9.dump();
    EXPECT_EQ(e9["types"][0]["name"], "S");
    EXPECT_EQ(e9["errors"][0]["line"], 2);
}

// Names keep their UTF-8; their bytes that are not UTF-8 are escaped, so the JSON stays
// UTF-8 and no name reads as another (as Latin-1, 0xFF would read as the name "\xC3\xBF").
TEST(CliJson, FileNamesKeepTheirUtf8AndRawBytesAreEscaped)
{
    ScratchDir dir;
    const struct {
        std::string name, label;
    } files[] = {
        {"\xFF.html", "\\xff.html"},
        {"caf\xC3\xA9.html", "caf\xC3\xA9.html"},
        {"half\xC3.html", "half\\xc3.html"},
        {"we\nird\xFF\xFE.html", "we\\nird\\xff\\xfe.html"},
    };
    for (const auto& f : files) {
        const std::string path = dir.write(f.name, "<html><script>\xFF\xE9</script></html>");
        const CliRun run = RunCli({"summary", "--json", path});
        EXPECT_EQ(run.status, 0) << Describe(run);
        const nlohmann::json j = Parse(run);
        ASSERT_TRUE(j.is_object());
        const nlohmann::json& root = j["items"].at(0);
        EXPECT_EQ(root["label"], f.label);
        EXPECT_EQ(root["children"].at(0)["value"], "\xC3\xBF\xC3\xA9");

        const CliRun headers = RunCli({"headers", "--json", dir.write(f.name + ".h", "\xFF")});
        const nlohmann::json h = Parse(headers);
        ASSERT_TRUE(h.is_object());
        EXPECT_EQ(h["errors"].at(0)["file"], dir.file(f.label + ".h"));
    }
}

// High data bytes under characters and strings: the JSON rows say what the text rows say.
TEST(CliJson, StructRowsOverHighBytesMatchTheTextRows)
{
    ScratchDir dir;
    const std::string header = dir.write("c.h", "struct C { char text[4]; unsigned char b; char c; };\n");
    const std::string data = dir.write("data.bin", "\xE9\xFF" "A\x80\xFE\xC3");
    const CliRun text = RunCli({"struct", "--type", "C", header, "--", data, "0"});
    const CliRun json = RunCli({"struct", "--json", "--type", "C", header, "--", data, "0"});
    EXPECT_EQ(json.status, 0) << Describe(json);
    const nlohmann::json j = Parse(json);
    ASSERT_TRUE(j.is_object());
    std::string rows;
    std::function<void(const nlohmann::json&, int)> print = [&](const nlohmann::json& row, int depth) {
        rows += std::string(size_t(depth) * 2, ' ') + row["caption"].get<std::string>() + " = " +
                row["value"].get<std::string>();
        if (!row["description"].get<std::string>().empty())
            rows += "    [" + row["description"].get<std::string>() + "]";
        rows += "\n";
        for (const auto& child : row["children"])
            print(child, depth + 1);
    };
    print(j, 0);
    EXPECT_EQ(rows, text.out);
}

// The JSON of summary is written as it goes; it must stay the document it was.
TEST(CliJson, SummaryJsonIsOneDocumentWithEveryField)
{
    const CliRun run = RunCli({"summary", "--json", SourcePath("tests/fixtures/formats/hello64.exe")});
    EXPECT_EQ(run.status, 0);
    const nlohmann::json j = Parse(run);
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j["format"], "pe");
    EXPECT_EQ(j.dump(2) + "\n", run.out);  // the layout of a dump with an indent of two
    size_t items = 0;
    std::function<void(const nlohmann::json&)> visit = [&](const nlohmann::json& item) {
        ++items;
        for (const char* key : {"bold", "children", "icon", "kind", "label", "length", "muted", "offset", "value"})
            EXPECT_TRUE(item.contains(key)) << key;
        for (const auto& child : item["children"])
            visit(child);
    };
    for (const auto& root : j["items"])
        visit(root);
    EXPECT_GT(items, 10u);
}

} // namespace
