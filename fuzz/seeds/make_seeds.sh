#!/usr/bin/env bash
# Writes the seed corpora under fuzz/seeds/<target>/: a few tiny inputs of every kind each
# target reads. The outputs are committed; run this again only to change them.
#   fuzz/seeds/make_seeds.sh
# fuzz_type_model_cache's seeds are not made here: they are cache files the compiler front end
# wrote for small headers (bit-fields, unions, arrays of arrays, records in records) for both
# Windows targets, copied from its cache folder.
# PE seeds are the linker-built test images; compound files are written with the tests'
# own builder; pages, Flash headers and header texts are written out below.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seeds=$root/fuzz/seeds
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for target in fuzz_pe fuzz_ole2 fuzz_vba fuzz_html fuzz_detect fuzz_condition fuzz_preprocessor fuzz_header_pipeline; do
    rm -rf "${seeds:?}/$target"
    mkdir -p "$seeds/$target"
done

# PE32 and PE32+ images with imports by name and by ordinal.
for image in hello32.exe hello64.exe; do
    cp "$root/tests/fixtures/formats/$image" "$seeds/fuzz_pe/$image"
done
cp "$root/tests/fixtures/formats/hello32.exe" "$seeds/fuzz_detect/pe.exe"

# Compound files of 512-byte sectors: streams in the mini stream, nested storages, an
# empty stream; the second has one stream in regular sectors as well.
cat > "$tmp/make_ole2.cpp" <<'CPP'
#include "CompoundFileBuilder.h"
#include <cstdio>
#include <string>

static std::vector<uint8_t> Filled(size_t size, uint8_t first)
{
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i)
        data[i] = uint8_t(first + i);
    return data;
}

static void Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string out = argv[1];
    CompoundFileBuilder builder;
    Write(out + "/document.doc",
          builder.Build({CfbNode::Stream("WordDocument", Filled(300, 1)),
                         CfbNode::Stream("\x05SummaryInformation", Filled(48, 2)),
                         CfbNode::Storage("Macros", {CfbNode::Storage("VBA", {CfbNode::Stream("dir", Filled(90, 3))}),
                                                     CfbNode::Stream("PROJECT", Filled(64, 4))}),
                         CfbNode::Stream("Empty", {})}));
    Write(out + "/regular.xls",
          builder.Build({CfbNode::Stream("Workbook", Filled(4100, 5)), CfbNode::Stream("Small", Filled(10, 6))}));
    return 0;
}
CPP
"${CXX:-c++}" -std=c++17 -I"$root/tests/formats" "$tmp/make_ole2.cpp" -o "$tmp/make_ole2"
"$tmp/make_ole2" "$seeds/fuzz_ole2"
cp "$seeds/fuzz_ole2/document.doc" "$seeds/fuzz_detect/document.doc"

# VBA projects: a Word layout with the published compression examples and a raw chunk, an
# Excel layout, and the bare compressed containers and dir stream the target also reads.
cat > "$tmp/make_vba.cpp" <<'CPP'
#include "tests/formats/VbaProjectBuilder.h"
#include <cstdio>
#include <cstdlib>
#include <string>
using namespace orbvane;

static void Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string out = argv[1];
    const std::vector<uint8_t> normal = {0x01, 0x2F, 0xB0, 0x00, 0x23, 0x61, 0x61, 0x61, 0x62, 0x63, 0x64, 0x65, 0x82,
                                         0x66, 0x00, 0x70, 0x61, 0x67, 0x68, 0x69, 0x6A, 0x01, 0x38, 0x08, 0x61, 0x6B,
                                         0x6C, 0x00, 0x20, 0x6D, 0x6E, 0x6F, 0x70, 0x06, 0x71, 0x02, 0x70, 0x04, 0x00,
                                         0x72, 0x73, 0x74, 0x75, 0x76, 0x10, 0x77, 0x78, 0x79, 0x7A, 0x00, 0x2C};
    std::string source = "Attribute VB_Name = \"ThisDocument\"\r\nSub AutoOpen()\r\n";
    while (source.size() < 4500)
        source += "    Shell \"cmd /c echo\"\r\n";
    source += "End Sub\r\n";
    const std::vector<VbaTestModule> modules = {{"Module1", "Module1", normal, {1, 2, 3}},
                                                {"ThisDocument", "ThisDocument", LiteralVbaContainer(source, true), {}}};
    CompoundFileBuilder builder;
    Write(out + "/word.doc", builder.Build({CfbNode::Stream("WordDocument", std::vector<uint8_t>(600, 1)),
                                            CfbNode::Storage("Macros", {VbaStorage(modules)})}));
    Write(out + "/excel.xls", builder.Build({CfbNode::Storage("_VBA_PROJECT_CUR", {VbaStorage({modules[0]})})}));
    Write(out + "/normal.bin", normal);
    const std::vector<uint8_t> dir = VbaDirStream(modules);
    Write(out + "/dir.bin", dir);
    return 0;
}
CPP
"${CXX:-c++}" -std=c++17 -I"$root" "$tmp/make_vba.cpp" -o "$tmp/make_vba"
"$tmp/make_vba" "$seeds/fuzz_vba"

# Pages with every listed element, nesting, comments in script code and odd attributes.
cat > "$seeds/fuzz_html/scripts.html" <<'HTML'
<html><head><script type="text/javascript" src="a.js"></script>
<script>
  var s = "</x>"; /* note */ // line
  <!-- hide -->
  document.write('<iframe src="w.html">');
</script></head>
<body><div><table><tr><td><SCRIPT>go()</script></td></tr></table></div></body></html>
HTML
cat > "$seeds/fuzz_html/objects.html" <<'HTML'
<!DOCTYPE html><body onload="x()">
<object classid="c" data=o.swf><param name=movie value="m.swf"><embed src="m.swf" width=1/></object>
<iframe src='f.html' =x></iframe><img src="i.png"><meta charset=utf-8><input value=1><br>
<script ="x">a()</script><embed src=e.swf>
HTML
printf '<script>a()</script>\0<iframe src="z">' > "$seeds/fuzz_html/zero.html"
cp "$seeds/fuzz_html/scripts.html" "$seeds/fuzz_detect/page.html"
# Comments, conditional comments, end tags in capitals and with blanks, self-closing scripts,
# script escapes, and a page cut inside a quoted value.
cat > "$seeds/fuzz_html/comments.html" <<'HTML'
<!DOCTYPE html><!-- <script>hidden()</script> --><!--><!--[if IE]><script>ie()</script><![endif]-->
<SCRIPT>a()</SCRIPT ><script src=b.js/><script><!--
document.write("<script src='e.js'></script>"); --></script>
<object classid="clsid:D27CDB6E" codebase="http://e/x.cab" data="m.swf"></object x><!-- x --!>
<iframe src="http://evil.example/
HTML
# The same kind of page in UTF-16, little-endian with a mark and big-endian without.
page='<html><script src="a.js"></script><iframe>fallback</iframe><object data=o></object></html>'
{ printf '\377\376'; printf '%s' "$page" | iconv -f ASCII -t UTF-16LE; } > "$seeds/fuzz_html/utf16le.html"
printf '%s' "$page" | iconv -f ASCII -t UTF-16BE > "$seeds/fuzz_html/utf16be.html"
cp "$seeds/fuzz_html/utf16be.html" "$seeds/fuzz_detect/utf16be.html"

# Text kinds for detection: XML, script, and a Flash header of each compression.
printf '<?xml version="1.0"?>\n<root><div a="1"/></root>\n' > "$seeds/fuzz_detect/data.xml"
printf 'var a = unescape("%%u9090");\nfunction f() { return a.indexOf("x"); }\n' > "$seeds/fuzz_detect/code.js"
printf 'FWS\012\040\000\000\000\170\000\005\137\000\000\017\240\000\000\014\001\000' > "$seeds/fuzz_detect/movie.swf"
printf 'CWS\012\040\000\000\000\170\234\003\000\000\000\000\001' > "$seeds/fuzz_detect/packed.swf"

# Conditions of header directives.
printf 'defined(_WIN32) && _MSC_VER >= 1500' > "$seeds/fuzz_condition/defined.txt"
printf '(A + 2) * 3 > 4 || !B' > "$seeds/fuzz_condition/arithmetic.txt"
printf 'X = true && Y != FALSE' > "$seeds/fuzz_condition/truth.txt"
printf '"NAME" %% 3 == 1 / 0 ^ 7 | 8 & 9' > "$seeds/fuzz_condition/operators.txt"

# The preprocessor reads up to three files separated by "\n#@\n": main.h, inc.h, sub/deep.h.
printf '#define A 1\n#if A\n#include "inc.h"\n#elif B\nint b;\n#endif\nstruct S { int a; };\n#@\n#ifdef A\n#include <sub/deep.h>\n#else\nint x;\n#endif\n#undef A\n#@\n#ifndef DEEP\n#define DEEP 2\n#include "../main.h"\n#endif\n' \
    > "$seeds/fuzz_preprocessor/includes.txt"
printf '#ifndef GUARD\n#define GUARD\n#if defined(X) || GUARD == 0\n#pragma once\n#endif\n#include "main.h"\n#endif\n' \
    > "$seeds/fuzz_preprocessor/guard.txt"

# Headers for the whole pipeline: the project's own structure folder and a few more forms.
cp "$root/structs/Bitmap.h" "$root/structs/Png.h" "$seeds/fuzz_header_pipeline/"
cat > "$seeds/fuzz_header_pipeline/forms.h" <<'H'
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef unsigned long DWORD;
#define VERSION 2
enum Kind { KindA = 1, KindB, KindC = 8 };
typedef struct _INNER { WORD w; BYTE b[3]; } INNER, *PINNER;
#if VERSION > 1
typedef struct {
    DWORD size;
    union { DWORD d; WORD w[2]; } u;
    INNER inner[2];
    struct { BYTE x : 4; BYTE y : 4; } bits;
    char name[8];
} OUTER;
#endif
H
# Bookmark files: empty, two entries as the writer lays them out, and two sections of which
# one is of an unknown kind and one runs past the end of the file.
mkdir -p "$seeds/fuzz_bookmarks"
python3 - "$seeds/fuzz_bookmarks" <<'PY'
import struct, sys
out = sys.argv[1]
def entry(offset, length, name):
    units = name.encode("utf-16-le")[:64]
    return struct.pack("<IIII", offset, length, 0xE8C8B3, 0) + units + bytes(64 - len(units))
open(out + "/empty.zq", "wb").write(b"ZQ\x01" + bytes(6))
open(out + "/two.zq", "wb").write(b"ZQ\x01" + struct.pack("<BBHH", 1, 0, 2, 15) + bytes(6)
                                 + entry(40, 8, "Header") + entry(0, 2, "MZ"))
open(out + "/sections.zq", "wb").write(b"ZQ\x01" + struct.pack("<BBHH", 9, 0, 1, 21) + struct.pack("<BBHH", 1, 0, 3, 21)
                                      + bytes(6) + entry(1, 1, "A" * 32))
PY
# Recovery journal indexes (without the digest that follows them on disk): three runs of a
# 1 MiB file and 12 added bytes, a document made of added bytes only, and one run that
# reaches past the original file.
mkdir -p "$seeds/fuzz_recovery_journal"
python3 - "$seeds/fuzz_recovery_journal" <<'PY'
import struct, sys
out = sys.argv[1]
def index(original_size, added_length, runs):
    head = b"ORBVJRN\x01" + struct.pack("<QqqQQ", original_size, 1765000000123456789, 1765000000123456789, 2049, 131)
    head += b"\x00" + bytes(32) + struct.pack("<Q", added_length) + bytes(32)
    total = sum(r[2] for r in runs)
    body = b"".join(struct.pack("<BQQ", *r) for r in runs)
    return head + struct.pack("<QQ", total, len(runs)) + body
open(out + "/three_runs", "wb").write(index(1 << 20, 12, [(0, 0, 4096), (1, 0, 12), (0, 8192, (1 << 20) - 8192)]))
open(out + "/added_only", "wb").write(index(0, 5, [(1, 0, 5)]))
open(out + "/past_the_file", "wb").write(index(100, 0, [(0, 90, 20)]))
PY
echo "seeds written under $seeds"
