#pragma once
// The 50 MiB PE image and HTML page the format benchmarks summarise; the navigation pane's
// benchmark shows the same files.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace orbvane {

namespace {

constexpr size_t kFileSize = size_t(50) << 20;

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); }
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

// 1000 sections; the first holds an import table of 1000 libraries with 90 names each.
std::vector<uint8_t> MakePeImage()
{
    constexpr uint32_t kSections = 1000, kLibraries = 1000, kFunctions = 90;
    constexpr uint32_t kHeaders = 0x10000, kIdataSize = 4 << 20, kIdataRva = 0x100000;
    std::vector<uint8_t> b(kFileSize, 0);
    b[0] = 'M';
    b[1] = 'Z';
    Put32(b, 60, 0x40);
    std::memcpy(&b[0x40], "PE\0\0", 4);
    Put16(b, 0x44, 0x14C);
    Put16(b, 0x46, kSections);
    Put16(b, 0x54, 224);
    const size_t opt = 0x58;
    Put16(b, opt, 0x10B);
    Put32(b, opt + 16, kIdataRva + 0x10);
    Put32(b, opt + 28, 0x400000);
    Put32(b, opt + 104, kIdataRva);
    Put32(b, opt + 108, (kLibraries + 1) * 20);

    const uint32_t rest = uint32_t((kFileSize - kHeaders - kIdataSize) / (kSections - 1)) & ~0x1FFu;
    size_t table = opt + 224;
    uint32_t raw = kHeaders, va = kIdataRva;
    for (uint32_t i = 0; i < kSections; ++i, table += 40) {
        uint32_t size = i == 0 ? kIdataSize : rest;
        std::snprintf(reinterpret_cast<char*>(&b[table]), 8, i == 0 ? ".idata" : ".s%u", i);
        Put32(b, table + 12, va);
        Put32(b, table + 16, size);
        Put32(b, table + 20, raw);
        Put32(b, table + 36, i % 3 == 0 ? 0x60000020 : 0xC0000040);
        raw += size;
        va += (size + 0xFFF) & ~0xFFFu;
    }

    // Descriptors, then per library its lookup table, name and hint/name entries.
    size_t at = kHeaders + (kLibraries + 1) * 20;
    auto rva = [&](size_t fileOffset) { return uint32_t(fileOffset - kHeaders + kIdataRva); };
    for (uint32_t lib = 0; lib < kLibraries; ++lib) {
        size_t descriptor = kHeaders + lib * 20;
        size_t lookup = at;
        at += (kFunctions + 1) * 4;
        Put32(b, descriptor, rva(lookup));
        Put32(b, descriptor + 16, rva(lookup));
        Put32(b, descriptor + 12, rva(at));
        at += std::snprintf(reinterpret_cast<char*>(&b[at]), 32, "LIBRARY%04u.dll", lib) + 1;
        for (uint32_t f = 0; f < kFunctions; ++f) {
            at += at % 2;
            Put32(b, lookup + f * 4, rva(at));
            at += 2 + std::snprintf(reinterpret_cast<char*>(&b[at + 2]), 40, "ImportedFunction%u_%u", lib, f) + 1;
        }
    }
    return b;
}

// A page of ordinary markup with scripts, frames and embedded objects throughout.
std::vector<uint8_t> MakeHtmlPage()
{
    const std::string head = "<!DOCTYPE html>\n<html><head><title>Bench</title>\n"
                             "<script src=\"/static/app.js\"></script></head><body>\n";
    const std::string chunk =
        "<div class=\"row\"><table><tr><td><a href=\"/item?id=42\">Item</a></td>"
        "<td><img src=\"/i/42.png\" alt=\"x\"><br></td></tr></table>\n"
        "<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
        "incididunt ut labore et dolore magna aliqua.</p>\n"
        "<script type=\"text/javascript\">\n  var s = \"</b>\"; /* note */ // line\n"
        "  function f(a) { return a < 3 ? 'x' : \"y\"; }\n</script>\n"
        "<iframe src=\"/frames/ad.html\" width=\"300\" height=\"250\"></iframe>\n"
        "<object data=\"movie.swf\" type=\"application/x-shockwave-flash\">"
        "<param name=\"quality\" value=\"high\" /><embed src=\"movie.swf\" /></object>\n"
        "<!-- a comment --><form><input type=\"text\" name=\"q\"></form></div>\n";
    std::string page = head;
    page.reserve(kFileSize + chunk.size());
    while (page.size() + chunk.size() < kFileSize - 16)
        page += chunk;
    page += "</body></html>\n";
    page.resize(kFileSize, ' ');
    return {page.begin(), page.end()};
}

}  // namespace

}  // namespace orbvane
