/*
 * Answers where code lies in a document by parsing PE headers once, at construction, from the
 * document's head, then mapping between file offsets and virtual addresses through the section
 * table. Every query first checks pe_, so for a non-PE document each mapping and EntryPoint give
 * false. FileOffset falls back to VirtualAddress for addresses inside the headers, and EntryPoint
 * builds on FileOffset.
 */
#include "analysis/CodeAddresses.h"

#include <cstdio>

namespace orbvane {

CodeAddresses::CodeAddresses(const uint8_t* head, size_t headSize, uint64_t fileSize)
    : fileSize_(fileSize < headSize ? headSize : fileSize)
{
    pe_ = ReadPeImageHeaders(head, headSize, headers_, fileSize_);
}

bool CodeAddresses::PeArchitecture(CodeArchitecture& architecture) const
{
    if (!pe_)
        return false;
    switch (headers_.machine) {
    case kPeMachineI386: architecture = CodeArchitecture::X86; return true;
    case kPeMachineAmd64: architecture = CodeArchitecture::X64; return true;
    case kPeMachineArm64: architecture = CodeArchitecture::Arm64; return true;
    default: return false;
    }
}

std::string CodeAddresses::MachineText() const
{
    char text[48];
    std::snprintf(text, sizeof text, "machine 0x%04X", headers_.machine);
    return text;
}

bool CodeAddresses::VirtualAddress(uint64_t offset, uint64_t& address) const
{
    // Offsets at or past the file's end are refused before the header mapping is asked.
    return pe_ && offset < fileSize_ && PeFileOffsetToVirtualAddress(headers_, offset, address);
}

bool CodeAddresses::FileOffset(uint64_t address, uint64_t& offset) const
{
    if (!pe_ || address < headers_.imageBase)
        return false;
    const uint64_t rva = address - headers_.imageBase;
    for (const PeSectionHeader& h : headers_.sections) {
        const SectionSpan& s = h.span;
        // Subtracting before comparing keeps the sum from overflowing. Only a section's raw bytes
        // count, so an address in its tail past sizeOfRawData matches here in no section. E.g. rva
        // 0x1010 in a section at 0x1000 whose raw data starts at 0x400 gives offset 0x410.
        if (rva >= s.virtualAddress && rva - s.virtualAddress < s.sizeOfRawData) {
            offset = s.pointerToRawData + (rva - s.virtualAddress);
            // The first section holding the rva decides, even when its raw bytes run past the
            // file's end.
            return offset < fileSize_;
        }
    }
    // The headers map at the image base, up to the first section's bytes.
    uint64_t mapped = 0;
    // Treats the rva as a file offset and accepts it only if that offset maps back to the same
    // address, which holds where the headers map one to one; the comma expression stores offset
    // only on success.
    return VirtualAddress(rva, mapped) && mapped == address && (offset = rva, true);
}

bool CodeAddresses::EntryPoint(uint64_t& offset, uint64_t& address, std::string& error) const
{
    if (!pe_) {
        error = "not a PE image: it has no entry point";
        return false;
    }
    address = headers_.imageBase + headers_.entryRva;
    // A 32-bit image's address is cut to 32 bits, so the sum wraps as a 32-bit address would.
    if (!headers_.wide)
        address &= 0xFFFFFFFFu;
    // Checked after address is set, so the caller still has the address alongside the error.
    if (headers_.entryRva == 0) {
        error = "the image has no entry point (AddressOfEntryPoint is 0)";
        return false;
    }
    if (!FileOffset(address, offset)) {
        char text[96];
        std::snprintf(text, sizeof text, "the entry point 0x%llX lies in no section's bytes",
                      (unsigned long long)address);
        error = text;
        return false;
    }
    return true;
}

}  // namespace orbvane
