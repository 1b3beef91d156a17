// The summaries read their source in windows: a 2 GiB file costs what the summary looks at,
// an element across a window's edge is found where it stands, and a build can be stopped.
#include "formats/HtmlScanner.h"
#include "formats/NavigationBuilder.h"
#include "formats/WindowReader.h"

#include "tests/formats/PeImageBuilder.h"
#include "tests/formats/TreeHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

using namespace orbvane;

namespace {

// A file of any size: a real head, then zeros; counts the bytes handed out.
class HeadThenZeros : public IByteSource {
public:
    HeadThenZeros(std::vector<uint8_t> head, uint64_t size) : head_(std::move(head)), size_(size) {}
    uint64_t Size() const override { return size_; }
    size_t ReadAt(uint64_t offset, void* out, size_t count) const override
    {
        if (offset >= size_)
            return 0;
        count = size_t(std::min<uint64_t>(count, size_ - offset));
        auto* to = static_cast<uint8_t*>(out);
        for (size_t i = 0; i < count; ++i)
            to[i] = offset + i < head_.size() ? head_[size_t(offset + i)] : 0;
        read += count;
        return count;
    }
    mutable uint64_t read = 0;

private:
    std::vector<uint8_t> head_;
    uint64_t size_;
};

}  // namespace

TEST(WindowedSummary, APeSummaryOfATwoGibibyteFileReadsAFewWindowsAndMatchesTheSmallOne)
{
    PeImageSpec spec;
    spec.imports = {{"KERNEL32.dll", {"ExitProcess"}, {}}};
    const std::vector<uint8_t> image = PeImageBuilder(spec).Build();
    const NavigationResult small = BuildNavigationTree("app.exe", image.data(), image.size());

    HeadThenZeros large(image, uint64_t(2) << 30);
    const NavigationResult big = BuildNavigationTree("app.exe", large);
    ASSERT_EQ(big.format, FormatPe);
    EXPECT_EQ(Labels(big.tree.roots.at(0)), Labels(small.tree.roots.at(0)));
    EXPECT_EQ(CountItems(big.tree.roots.at(0)), CountItems(small.tree.roots.at(0)));
    // A window is 64 KiB and the reader keeps four: a handful of reads, not the file.
    EXPECT_LE(large.read, uint64_t(1) << 20);
}

TEST(WindowedSummary, HtmlElementsAcrossWindowEdgesAreFoundWhereTheyStand)
{
    // A script tag whose name straddles the first window's end (65536), and an iframe whose
    // src value straddles the second's (131072).
    std::string page(65536 - 3, ' ');
    page += "<script>x</script>";  // '<' at 65533, content "x" at 65533 + 8 = 65541
    page.resize(131072 - 10, ' ');
    page += "<iframe src=\"abcdefgh\">";  // '"' at 131062 + 12 = 131074: value at 131075
    const SpanByteSource source(reinterpret_cast<const uint8_t*>(page.data()), page.size());
    WindowReader reader(source);
    std::deque<HtmlElement> found;
    ScanHtml(reader, found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].tagName, "script");
    EXPECT_EQ(found[0].contentStart, 65541);
    EXPECT_EQ(found[0].contentLength, 1);
    ASSERT_NE(found[1].Attribute("src"), nullptr);
    EXPECT_EQ(found[1].Attribute("src")->valueStart, 131075);
    EXPECT_EQ(found[1].Attribute("src")->valueLength, 8);
}

TEST(WindowedSummary, AStoppedBuildEndsAtTheNextWindowWithNoTree)
{
    std::string page = "<html><script>";
    page.resize(size_t(4) << 20, 'a');
    const SpanByteSource source(reinterpret_cast<const uint8_t*>(page.data()), page.size());
    std::atomic<bool> stop{false};
    uint64_t furthest = 0;
    const NavigationResult result = BuildNavigationTree("page.html", source, &stop, [&](uint64_t at, uint64_t) {
        furthest = at;
        if (at >= (uint64_t(1) << 20))
            stop = true;  // the user pressed Stop a megabyte in
    });
    EXPECT_TRUE(result.stopped);
    EXPECT_TRUE(result.tree.roots.empty());
    EXPECT_LT(furthest, uint64_t(2) << 20);
}
