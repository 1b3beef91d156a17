/*
 * Reads and formats the structure pane's rows from document bytes. Each row kind's Read takes the
 * start of the top-level structure's bytes and the count available from there, takes its own slice
 * through Available, and writes value_; one- and two-byte integers also record a display
 * character. Structs, unions and arrays pass that same base to every child, because child offsets
 * are also measured from the top-level start; arrays then join their children's values. Build runs
 * once after the children exist to set fixed texts, and SpendRow draws down the shared RowBudget.
 */
#include "headers/StructureRows.h"

#include "headers/TextFormat.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace orbvane {

namespace {

// Writes one UTF-16 unit as one to three UTF-8 bytes; for example 0xE9 (at least 0x80, below
// 0x800) becomes 0xC3 0xA9.
void AppendUtf8(std::string& text, uint16_t c)
{
    if (c < 0x80) {
        text += char(c);
    } else if (c < 0x800) {
        text += char(0xC0 | (c >> 6));
        text += char(0x80 | (c & 0x3F));
    } else {
        text += char(0xE0 | (c >> 12));
        text += char(0x80 | ((c >> 6) & 0x3F));
        text += char(0x80 | (c & 0x3F));
    }
}

bool IsMoreRow(const CZqPropertyGridItemBase& row)
{
    return dynamic_cast<const CZqPropertyGridItemMore*>(&row) != nullptr;
}

} // namespace

// Returns false without changing anything at zero, so rowsLeft never wraps below zero.
bool SpendRow(RowBudget& budget)
{
    if (budget.rowsLeft == 0)
        return false;
    --budget.rowsLeft;
    return true;
}

CZqPropertyGridItemBase& CZqPropertyGridItemBase::AddChild(std::unique_ptr<CZqPropertyGridItemBase> child)
{
    children_.push_back(std::move(child));
    return *children_.back();
}

void CZqPropertyGridItemBase::SortChildren()
{
    // The stable sort keeps children whose captions differ only in case in the order they were
    // added.
    std::stable_sort(children_.begin(), children_.end(), [](const auto& a, const auto& b) {
        return strcasecmp(a->GetCaption().c_str(), b->GetCaption().c_str()) < 0;
    });
}

void CZqPropertyGridItemBase::Update(const uint8_t*& cursor, const uint8_t* end, const ValueDisplayOptions& options)
{
    // A cursor at or past end yields 0 rather than a wrapped size.
    const size_t available = cursor < end ? size_t(end - cursor) : 0;
    Read(cursor, available, options);
    // The cursor moves by offset plus size, clamped to what was available, so it never passes end;
    // offset 4 and size 2 move it 6 bytes, but only 3 if just 3 remain.
    cursor += std::min<size_t>(available, size_t(uint32_t(offset_)) + size_);
}

void CZqPropertyGridItemBase::ReadChildren(const uint8_t* base, size_t available, const ValueDisplayOptions& options)
{
    for (auto& child : children_)
        child->Read(base, available, options);
}

std::string CZqPropertyGridItemBase::JoinedChildValues() const
{
    std::string joined;
    for (const auto& child : children_) {
        // A More row adds ", ..." in place of its own count text, so an array reads "1, 2, ...".
        if (IsMoreRow(*child)) {
            joined += ", ...";
            continue;
        }
        if (!joined.empty())
            joined += ", ";
        joined += child->GetValue();
    }
    return joined;
}

void CZqPropertyGridItemByte::Read(const uint8_t* base, size_t available, const ValueDisplayOptions& options)
{
    const size_t size = size_t(byteSize_);
    // A row that only partly lies in the window clears its value and character rather than showing
    // a stale one.
    if (Available(available) < size) {
        value_.clear();
        character_ = 0;
        return;
    }
    const uint8_t* bytes = base + uint32_t(offset_);
    const uint64_t v = ReadUnsigned(bytes, size, options.bigEndian);
    switch (byteSize_) {
    case 1: {
        // A character is shown only when the byte is one.
        const bool printable = IsPrintableByte(bytes[0]);
        // The character is always taken from the byte as stored, whatever the bigEndian option
        // says.
        character_ = printable ? bytes[0] : uint16_t('?');
        const std::string number = options.hexadecimal ? FormatText("%Xh", unsigned(v))
                                   : unsigned_         ? FormatText("%u", unsigned(v))
                                                       : FormatText("%d", int(int8_t(uint8_t(v))));
        value_ = printable ? number + FormatText(" ('%c')", char(bytes[0])) : number;
        break;
    }
    case 2: {
        // The wide character is built low byte first no matter what bigEndian is set to; only the
        // number follows that option.
        const uint16_t wide = uint16_t(bytes[0] | (bytes[1] << 8));
        character_ = IsPrintableWide(wide) ? wide : uint16_t('?');
        const bool first = IsPrintableByte(bytes[0]);
        const bool second = IsPrintableByte(bytes[1]);
        // Sign-extending to 32 bits makes signed 0xFFFF print "FFFFFFFFh" in hexadecimal, while
        // the unsigned form prints "FFFFh".
        const int32_t extended = int16_t(uint16_t(v));
        // Unsigned values stay unsigned in hexadecimal; signed ones keep their sign bits.
        const std::string number = options.hexadecimal
                                       ? FormatText("%Xh", unsigned_ ? unsigned(v) : uint32_t(extended))
                                   : unsigned_ ? FormatText("%u", unsigned(v))
                                               : FormatText("%d", extended);
        // Each byte is tested on its own; bytes 'A' and 0x00 give the number followed by ("A?"),
        // and the text is left off only when neither byte is printable.
        value_ = first || second ? number + FormatText(" (\"%c%c\")", first ? char(bytes[0]) : '?',
                                                       second ? char(bytes[1]) : '?')
                                 : number;
        break;
    }
    case 4:
        value_ = options.hexadecimal ? FormatText("%Xh", uint32_t(v))
                 : unsigned_         ? FormatText("%u", uint32_t(v))
                                     : FormatText("%d", int32_t(uint32_t(v)));
        break;
    case 8:
        value_ = options.hexadecimal ? FormatText("%llXh", (unsigned long long)v)
                 : unsigned_         ? FormatText("%llu", (unsigned long long)v)
                                     : FormatText("%lld", (long long)int64_t(v));
        break;
    default:
        // Sizes other than 1, 2, 4 and 8 show no value.
        value_.clear();
    }
}

void CZqPropertyGridItemBitField::Read(const uint8_t* base, size_t available, const ValueDisplayOptions& options)
{
    // A bit-field with no storage size, or one whose unit is not fully in the window, shows an
    // empty value.
    if (size_ == 0 || Available(available) < size_) {
        value_.clear();
        return;
    }
    const uint64_t unit = ReadUnsigned(base + uint32_t(offset_), size_, options.bigEndian);
    // Width 64 is handled separately because shifting a 64-bit 1 by 64 is undefined.
    const uint64_t mask = bitWidth_ >= 64 ? ~uint64_t(0) : (uint64_t(1) << bitWidth_) - 1;
    const uint64_t bits = (unit >> bitOffset_) & mask;
    if (options.hexadecimal) {
        value_ = FormatText("%llXh", (unsigned long long)bits);
    } else if (unsigned_ || bitWidth_ == 0) {
        value_ = FormatText("%llu", (unsigned long long)bits);
    } else {
        const uint64_t sign = uint64_t(1) << (bitWidth_ - 1);
        // XOR-then-subtract sign-extends the field: width 3, bits 110 gives sign 4, and (6 ^ 4) -
        // 4 = -2.
        const int64_t value = bitWidth_ >= 64 ? int64_t(bits) : int64_t((bits ^ sign) - sign);
        value_ = FormatText("%lld", (long long)value);
    }
}

void CZqPropertyGridItemBool::Read(const uint8_t* base, size_t available, const ValueDisplayOptions&)
{
    // With no bytes in the window, the value from the previous read is left as it is.
    if (Available(available) == 0)
        return;
    // Any nonzero byte reads as true.
    value_ = base[uint32_t(offset_)] ? "true" : "false";
}

void CZqPropertyGridItemFloat::Read(const uint8_t* base, size_t available, const ValueDisplayOptions& options)
{
    const size_t n = Available(available);
    // base + offset is formed only when some of the row's bytes are in the window.
    const uint32_t bits = uint32_t(ReadUnsigned(base + (n ? uint32_t(offset_) : 0), n, options.bigEndian));
    float value;
    // memcpy reinterprets the bits as a float without breaking aliasing rules.
    std::memcpy(&value, &bits, sizeof value);
    value_ = FormatText("%g", double(value));
}

void CZqPropertyGridItemDouble::Read(const uint8_t* base, size_t available, const ValueDisplayOptions& options)
{
    const size_t n = Available(available);
    const uint64_t bits = ReadUnsigned(base + (n ? uint32_t(offset_) : 0), n, options.bigEndian);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    value_ = FormatText("%g", value);
}

void CZqPropertyGridItemPointer::Read(const uint8_t* base, size_t available, const ValueDisplayOptions&)
{
    if (Available(available) < size_)
        return;
    // Pointers ignore bigEndian, and the fixed zero-padded width (16 or 8 hex digits) matches the
    // row's size.
    const uint64_t v = ReadUnsigned(base + uint32_t(offset_), size_, false);
    value_ = size_ == 8 ? FormatText("0x%016llx", (unsigned long long)v) : FormatText("0x%08x", unsigned(v));
}

void CZqPropertyGridItemStruct::Build(RowBudget& budget)
{
    CZqPropertyGridItemBase::Build(budget);
    // A struct's value is only its size label, for example "struct(24)"; Read never replaces it.
    value_ = FormatText("struct(%u)", size_);
}

void CZqPropertyGridItemStruct::Read(const uint8_t* base, size_t available, const ValueDisplayOptions& options)
{
    // Children get the same base, since their offsets count from the top-level structure and not
    // from this row.
    ReadChildren(base, available, options);
}

void CZqPropertyGridItemUnion::Build(RowBudget& budget)
{
    CZqPropertyGridItemBase::Build(budget);
    value_ = FormatText("union(%u)", size_);
}

void CZqPropertyGridItemArray::Build(RowBudget& budget)
{
    CZqPropertyGridItemBase::Build(budget);
    // For example, caption "Name", element "WORD" and count 8 give "Name - WORD[8]".
    description_ = FormatText("%s - %s[%lld]", caption_.c_str(), elementTypeName_.c_str(), (long long)count_);
}

void CZqPropertyGridItemArray::Read(const uint8_t* base, size_t available, const ValueDisplayOptions& options)
{
    ReadChildren(base, available, options);
    // The joined text is rebuilt on every read, so it follows the children's new values.
    value_ = JoinedChildValues();
}

void CZqPropertyGridItemArrayCharacter::Read(const uint8_t* base, size_t available, const ValueDisplayOptions& options)
{
    ReadChildren(base, available, options);
    const size_t bytes = Available(available);
    const uint8_t* p = base + (bytes ? uint32_t(offset_) : 0);
    value_ = "\"";
    // Only whole elements in the window are shown: with 2-byte elements and 5 bytes available, at
    // 0 and 2 pass and at 4 stops, giving two characters.
    for (size_t at = 0; at + size_t(elementSize_) <= bytes; at += size_t(elementSize_)) {
        if (elementSize_ == 1) {
            value_ += IsPrintableByte(p[at]) ? char(p[at]) : '?';
        } else {
            const uint16_t wide = uint16_t(p[at] | (p[at + 1] << 8));
            AppendUtf8(value_, IsPrintableWide(wide) ? wide : uint16_t('?'));
        }
    }
    value_ += "\"";
}

CZqPropertyGridItemArrayStruct::CZqPropertyGridItemArrayStruct(int64_t count, std::string elementTypeName)
    : CZqPropertyGridItemArray(count, std::move(elementTypeName))
{
    // This text stands until the first Read replaces it with the joined element values.
    value_ = "array of structs";
}

void CZqPropertyGridItemArrayStruct::Read(const uint8_t* base, size_t available, const ValueDisplayOptions& options)
{
    ReadChildren(base, available, options);
    value_ = JoinedChildValues();
}

}  // namespace orbvane
