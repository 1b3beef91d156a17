#pragma once
// Where code lives in a document: for a PE image, its machine, the virtual address of each
// file offset and the entry point, read from the headers by formats/PeImageHeaders; for
// anything else, addresses are file offsets plus a base the user chooses.
#include "analysis/Disassembler.h"
#include "formats/PeImageHeaders.h"

#include <cstdint>
#include <string>

namespace orbvane {

// How much of a document's head to read for its headers: a section table lies right after
// the headers, which are a few hundred bytes into any image a loader accepts.
constexpr size_t kCodeHeadBytes = size_t(1) << 20;

class CodeAddresses {
public:
    // head: the first bytes of the document (up to kCodeHeadBytes), fileSize: its length.
    CodeAddresses(const uint8_t* head, size_t headSize, uint64_t fileSize);

    bool IsPe() const { return pe_; }
    // The PE's architecture; false for other files and for machines other than x86,
    // x86-64 and ARM64 (named in MachineText).
    bool PeArchitecture(CodeArchitecture& architecture) const;
    std::string MachineText() const;
    const PeImageHeaders& Headers() const { return headers_; }

    // The virtual address of a file offset in a PE; false outside what the image maps.
    bool VirtualAddress(uint64_t offset, uint64_t& address) const;
    // The file offset of a virtual address in a PE; false when no section's bytes hold it.
    bool FileOffset(uint64_t address, uint64_t& offset) const;
    // The entry point's file offset and virtual address; false with the reason.
    bool EntryPoint(uint64_t& offset, uint64_t& address, std::string& error) const;

private:
    bool pe_ = false;
    uint64_t fileSize_ = 0;
    PeImageHeaders headers_;
};

}  // namespace orbvane
