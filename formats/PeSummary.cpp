/*
 * Builds the PE navigation tree. It reads the image headers, moves the section table into members
 * and builds one SectionMap over it. It then lists the sections and the import libraries with
 * their functions, turning each item's RVA into a file offset through that map. The entry point,
 * section and import groups go under the root in that order, followed by a message for a cut
 * section table or a reached limit. One item budget, shared by sections, libraries and functions,
 * and a running total of name bytes keep the work bounded by the file's size.
 */
#include "formats/PeSummary.h"

#include "formats/ByteSpanReader.h"
#include "formats/PeImageHeaders.h"
#include "formats/WindowCursor.h"
#include "formats/SectionMap.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace orbvane {

namespace {

// An import descriptor keeps its lookup table RVA at 0, its name RVA at 12 and its thunk table RVA
// at 16; an all-zero descriptor ends the list.
constexpr size_t kImportDescriptorSize = 20;
constexpr uint32_t kSectionMemoryExecute = 0x20000000;
constexpr uint32_t kSectionMemoryWrite = 0x80000000;
// Items allowed beyond one per four bytes, for images smaller than their own headers.
constexpr size_t kItemSlack = 64;

// 32 characters hold the longest text formatted here, "VA 0x" and 16 hex digits.
std::string Format(const char* format, long long value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Empty when a section is neither writable nor executable; the read flag is not looked at.
std::string SectionAccess(uint32_t characteristics)
{
    bool write = characteristics & kSectionMemoryWrite;
    bool execute = characteristics & kSectionMemoryExecute;
    if (write && execute) return "Write | Execute";
    if (write) return "Write";
    if (execute) return "Execute";
    return {};
}

class PeSummaryBuilder {
public:
    // In a well-formed image every listed section, library and function has a structure
    // of at least four bytes of its own, so the listing cannot need more items than the
    // data has words. Hostile tables that point back into themselves reach this soon.
    explicit PeSummaryBuilder(WindowReader& reader)
        : source_(reader), reader_(reader), itemLimit_(size_t(std::min<uint64_t>(kPeItemLimit, reader.Size() / 4 + kItemSlack))) {}

    void Build(NavigationItem& root)
    {
        PeImageHeaders pe;
        if (!ReadPeImageHeaders(source_, pe))
            return;
        // This also decides which bit FunctionItem takes as the ordinal flag.
        thunkSize_ = pe.wide ? 8 : 4;
        NavigationItem entryPoint = MakeGroup("Entry Point");
        NavigationItem sections = MakeGroup("Sections");
        NavigationItem imports = MakeGroup("Imports");
        sections.expanded = true;
        imports.expanded = true;

        headers_ = std::move(pe.sections);
        for (const PeSectionHeader& h : headers_)
            spans_.push_back(h.span);
        // map keeps a reference to spans_, so spans_ must not change while map is in use.
        SectionMap map(spans_);
        ListSections(sections, map);
        ListImports(imports, map, pe.importRva, pe.importSize);

        entryPoint.hasRange = true;
        // 0 when no section holds the entry RVA, so the item then selects the file's first byte.
        entryPoint.offset = map.ToFileOffset(pe.entryRva);
        entryPoint.length = 1;
        // A PE32 address is wrapped to 32 bits: image base 0x400000 and entry RVA 0x1000 show as
        // VA 0x401000.
        if (pe.wide)
            entryPoint.value = Format("VA 0x%llX", (long long)(pe.imageBase + pe.entryRva));
        else
            entryPoint.value = Format("VA 0x%llX", (long long)uint32_t(pe.imageBase + pe.entryRva));

        root.Add(std::move(entryPoint));
        root.Add(std::move(sections));
        root.Add(std::move(imports));
        if (pe.sectionsCut)
            root.Add(MakeMessageItem("The file ends inside the section table: " + std::to_string(headers_.size()) +
                                     " of " + std::to_string(pe.sectionsClaimed) + " sections are listed."));
        if (overLimit_)
            root.Add(MakeMessageItem("Too many items: the listing stops here."));
    }

private:
    static NavigationItem MakeGroup(const char* label)
    {
        NavigationItem group;
        group.label = label;
        group.icon = IconPeGroup;
        group.kind = NavigationKind::PeStructure;
        return group;
    }

    // Once a call is refused, every later call is refused too, so the whole listing stops at the
    // first overflow.
    bool TakeItem()
    {
        if (overLimit_ || items_ >= itemLimit_) {
            overLimit_ = true;
            return false;
        }
        ++items_;
        return true;
    }

    void ListSections(NavigationItem& group, const SectionMap& map)
    {
        // Each section's VA is mapped only through the sections up to its own index. A section
        // that an earlier one overlaps therefore points into the earlier one's bytes, and a
        // section with no raw data gets offset 0 unless an earlier section covers its address.
        for (size_t i = 0; i < headers_.size() && TakeItem(); ++i) {
            const PeSectionHeader& h = headers_[i];
            NavigationItem item = MakeRangeItem(Latin1ToUtf8(reinterpret_cast<const uint8_t*>(h.name.data()), h.name.size()), IconSection, NavigationKind::PeStructure,
                                                map.ToFileOffset(h.span.virtualAddress, i),
                                                h.span.sizeOfRawData);
            item.value = SectionAccess(h.characteristics);
            group.Add(std::move(item));
        }
    }

    void ListImports(NavigationItem& group, const SectionMap& map, uint32_t directoryRva,
                     uint32_t directorySize)
    {
        uint64_t a = map.ToFileOffset(directoryRva);
        group.hasRange = true;
        group.offset = a;
        group.length = 1;
        long long libraries = 0;
        // Descriptors are read only when the directory maps to a file offset and has room for one
        // descriptor plus the all-zero terminator (40 bytes). After that, only the terminator and
        // the item budget end the loop, not directorySize.
        if (a != 0 && directorySize >= 2 * kImportDescriptorSize) {
            for (;; a += kImportDescriptorSize) {
                // The buffer starts zeroed, so a descriptor lying past the end of the data reads
                // as all zero and ends the loop.
                uint8_t descriptor[kImportDescriptorSize] = {};
                reader_.Seek(a);
                reader_.Read(descriptor, sizeof descriptor);
                bool allZero = true;
                for (uint8_t b : descriptor)
                    allZero = allZero && b == 0;
                if (allZero || !TakeItem())
                    break;
                ++libraries;
                group.Add(ListLibrary(map, a, descriptor));
            }
        }
        group.value = Format("%lld Libraries", libraries);
    }

    NavigationItem ListLibrary(const SectionMap& map, uint64_t descriptorOffset, const uint8_t* descriptor)
    {
        // At most 31 bytes are read into a zeroed 32-byte buffer, so the name always ends in a
        // zero and longer names are cut.
        char name[32] = {};
        reader_.Seek(map.ToFileOffset(ReadLe32(descriptor + 12)));
        reader_.Read(name, 31);
        NavigationItem library = MakeRangeItem(
            Latin1ToUtf8(reinterpret_cast<const uint8_t*>(name), std::char_traits<char>::length(name)),
            IconStorage, NavigationKind::PeStructure, descriptorOffset, kImportDescriptorSize);

        uint32_t lookupRva = ReadLe32(descriptor);
        // The lookup table is preferred; a descriptor that leaves it zero is read through its
        // thunk table instead.
        uint32_t thunkRva = lookupRva != 0 ? lookupRva : ReadLe32(descriptor + 16);
        uint64_t c = map.ToFileOffset(thunkRva);
        long long functions = 0;
        for (;;) {
            uint8_t raw[8] = {};
            reader_.Seek(c);
            // c moves on by the bytes actually read; the thunk's own offset is c less the thunk
            // size.
            c += reader_.Read(raw, thunkSize_);
            uint64_t thunk = thunkSize_ == 8 ? ReadLe64(raw) : ReadLe32(raw);
            if (thunk == 0 || !TakeItem())
                break;
            NavigationItem function;
            // A failed function ends this library, and the overLimit_ it sets makes TakeItem end
            // every later list too.
            if (!FunctionItem(map, thunk, c - thunkSize_, function))
                break;
            ++functions;
            library.Add(std::move(function));
        }
        library.value = Format("%lld Functions", functions);
        return library;
    }

    // False when the names read so far would exceed the file: in a well-formed image each
    // name has bytes of its own, so only thunks pointing into one another's names get there.
    bool FunctionItem(const SectionMap& map, uint64_t thunk, uint64_t thunkOffset, NavigationItem& item)
    {
        uint64_t ordinalFlag = uint64_t(1) << (thunkSize_ * 8 - 1);
        // The ordinal flag is bit 31 for PE32 and bit 63 for PE32+. The ordinal is the low 16
        // bits, and the item selects the thunk itself.
        if (thunk & ordinalFlag) {
            item = MakeRangeItem(Format("Ordinal: %lld", (long long)(thunk & 0xFFFF)), IconFunction,
                                 NavigationKind::PeStructure, thunkOffset, 1);
            return true;
        }
        // Only the low 32 bits are taken as an RVA. An unmapped RVA gives offset 0, so the name is
        // then read from offset 2.
        uint64_t nameOffset = uint64_t(map.ToFileOffset(uint32_t(thunk))) + 2;   // past the hint
        const uint8_t* name = nullptr;
        size_t length = reader_.TextLength(nameOffset, kPeNameLimit, &name);
        // The total runs over every library, so thunks that all point at one long name stop once
        // the sum passes the file's size.
        nameBytes_ += length;
        if (nameBytes_ > reader_.Size()) {
            overLimit_ = true;
            return false;
        }
        item = MakeRangeItem(Latin1ToUtf8(name, length), IconFunction, NavigationKind::PeStructure,
                             nameOffset, length);
        return true;
    }

    WindowReader& source_;
    WindowCursor reader_;
    std::vector<PeSectionHeader> headers_;
    std::vector<SectionSpan> spans_;
    size_t thunkSize_ = 4;
    size_t itemLimit_;
    size_t items_ = 0;
    uint64_t nameBytes_ = 0;
    bool overLimit_ = false;
};

} // namespace

void BuildPeSummary(NavigationTree& tree, const std::string& documentTitle, WindowReader& reader)
{
    // The root is added even when the data does not read as PE; it then has no children.
    NavigationItem root = MakeRootItem(documentTitle, IconPeRoot);
    PeSummaryBuilder(reader).Build(root);
    tree.roots.push_back(std::move(root));
}

void BuildPeSummary(NavigationTree& tree, const std::string& documentTitle, const uint8_t* data, size_t size)
{
    // The tree holds only strings and offsets, so data need not outlive this call.
    const SpanByteSource source(data, size);
    WindowReader reader(source);
    BuildPeSummary(tree, documentTitle, reader);
}

}  // namespace orbvane
