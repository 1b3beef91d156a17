// Code addresses of PE images built by the tests' PE builder: entry point, virtual addresses of
// file offsets and back, and the architecture from the machine field.
#include "analysis/CodeAddresses.h"
#include "formats/PeSummary.h"
#include "tests/formats/PeImageBuilder.h"

#include <gtest/gtest.h>

using namespace orbvane;

namespace {

TEST(CodeAddresses, Pe32EntryPointAndAddressesBothWays)
{
    PeImageSpec spec;  // .text: RVA 0x1000 at file offset 0x200; entry RVA 0x1010; base 0x400000
    const std::vector<uint8_t> image = PeImageBuilder(spec).Build();
    const CodeAddresses code(image.data(), image.size(), image.size());
    ASSERT_TRUE(code.IsPe());
    CodeArchitecture arch;
    ASSERT_TRUE(code.PeArchitecture(arch));
    EXPECT_EQ(arch, CodeArchitecture::X86);

    uint64_t offset = 0, address = 0;
    std::string error;
    ASSERT_TRUE(code.EntryPoint(offset, address, error)) << error;
    EXPECT_EQ(offset, 0x210u);            // 0x200 + (0x1010 - 0x1000)
    EXPECT_EQ(address, 0x401010u);        // 0x400000 + 0x1010

    // The navigation summary's entry point is the same byte.
    NavigationTree tree;
    BuildPeSummary(tree, "a.exe", image.data(), image.size());
    ASSERT_FALSE(tree.roots.empty());
    ASSERT_FALSE(tree.roots[0].children.empty());
    EXPECT_EQ(tree.roots[0].children[0].label, "Entry Point");
    EXPECT_EQ(uint64_t(tree.roots[0].children[0].offset), offset);

    const struct {
        uint64_t offset;
        bool mapped;
        uint64_t address;
    } cases[] = {
        {0x210, true, 0x401010},   // in .text
        {0x3FF, true, 0x4011FF},   // last byte of .text
        {0x400, true, 0x402000},   // first byte of .idata
        {0x10, true, 0x400010},    // the headers map at the image base
    };
    for (const auto& c : cases) {
        uint64_t va = 0;
        ASSERT_EQ(code.VirtualAddress(c.offset, va), c.mapped) << c.offset;
        EXPECT_EQ(va, c.address) << c.offset;
        uint64_t back = 0;
        ASSERT_TRUE(code.FileOffset(c.address, back)) << c.address;
        EXPECT_EQ(back, c.offset);
    }
    uint64_t unused = 0;
    EXPECT_FALSE(code.VirtualAddress(image.size(), unused));  // past the end
    EXPECT_FALSE(code.FileOffset(0x300000, unused));          // below the image base
    EXPECT_FALSE(code.FileOffset(0x409000, unused));          // beyond every section
}

TEST(CodeAddresses, MachinesAndFilesThatAreNoImage)
{
    PeImageSpec spec;
    spec.wide = true;
    spec.imageBase = 0x140000000;
    std::vector<uint8_t> image = PeImageBuilder(spec).Build();
    CodeArchitecture arch;
    {
        const CodeAddresses code(image.data(), image.size(), image.size());
        ASSERT_TRUE(code.PeArchitecture(arch));
        EXPECT_EQ(arch, CodeArchitecture::X64);
        uint64_t offset = 0, address = 0;
        std::string error;
        ASSERT_TRUE(code.EntryPoint(offset, address, error));
        EXPECT_EQ(address, 0x140001010u);
    }
    const uint32_t machine = PeImageBuilder::kLfanew + 4;
    image[machine] = 0x64;  // 0xAA64
    image[machine + 1] = 0xAA;
    EXPECT_TRUE(CodeAddresses(image.data(), image.size(), image.size()).PeArchitecture(arch));
    EXPECT_EQ(arch, CodeArchitecture::Arm64);
    image[machine] = 0xC0;  // 0x01C0: 32-bit ARM, not decoded here
    image[machine + 1] = 0x01;
    const CodeAddresses arm(image.data(), image.size(), image.size());
    EXPECT_TRUE(arm.IsPe());
    EXPECT_FALSE(arm.PeArchitecture(arch));
    EXPECT_EQ(arm.MachineText(), "machine 0x01C0");

    const std::vector<uint8_t> text = {'M', 'Z', 'h', 'i'};
    const CodeAddresses notPe(text.data(), text.size(), text.size());
    EXPECT_FALSE(notPe.IsPe());
    uint64_t offset = 0, address = 0;
    std::string error;
    EXPECT_FALSE(notPe.EntryPoint(offset, address, error));
    EXPECT_FALSE(error.empty());
}

TEST(CodeAddresses, AHeadOfALongerFileKeepsItsSectionSizes)
{
    // Only the head is read; a section larger than the head is still its full size.
    PeImageSpec spec;
    const std::vector<uint8_t> image = PeImageBuilder(spec).Build();
    const CodeAddresses code(image.data(), 0x1C0, image.size());  // the section table ends at 0x1B0
    uint64_t va = 0;
    ASSERT_TRUE(code.VirtualAddress(0x5FF, va));
    EXPECT_EQ(va, 0x4021FFu);
}

}  // namespace
