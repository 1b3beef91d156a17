#include "headers/StructureRows.h"

#include "headers/TextFormat.h"
#include "headers/ZqException.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace orbvane {

namespace {

size_t Remaining(const uint8_t* cursor, const uint8_t* end)
{
    return cursor < end ? size_t(end - cursor) : 0;
}

char PrintableOrQuestion(uint8_t c)
{
    return IsPrintableByte(c) ? char(c) : '?';
}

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

} // namespace

void SpendRow(RowBudget& budget, const std::string& typeName)
{
    if (budget.rowsLeft == 0)
        throw CZqException(FormatText("ZqStructPropertyGrid: Structure too large := %s", typeName.c_str()));
    --budget.rowsLeft;
}

CZqPropertyGridItemBase& CZqPropertyGridItemBase::AddChild(std::unique_ptr<CZqPropertyGridItemBase> child)
{
    children_.push_back(std::move(child));
    return *children_.back();
}

void CZqPropertyGridItemBase::SortChildren()
{
    std::stable_sort(children_.begin(), children_.end(), [](const auto& a, const auto& b) {
        return strcasecmp(a->GetCaption().c_str(), b->GetCaption().c_str()) < 0;
    });
}

uint32_t CZqPropertyGridItemBase::Layout(int32_t offset)
{
    offset_ = offset;
    uint32_t size = 0;
    for (auto& child : children_)
        size += child->Layout(int32_t(uint32_t(offset) + size));
    size_ = size;
    return size;
}

void CZqPropertyGridItemBase::UpdateChildren(const uint8_t*& cursor, const uint8_t* end,
                                             const ValueDisplayOptions& options)
{
    for (auto& child : children_)
        child->Update(cursor, end, options);
}

std::string CZqPropertyGridItemBase::JoinedChildValues() const
{
    std::string joined;
    for (size_t i = 0; i < children_.size(); ++i) {
        if (i)
            joined += ", ";
        joined += children_[i]->GetValue();
    }
    return joined;
}

void CZqPropertyGridItemByte::Update(const uint8_t*& cursor, const uint8_t* end,
                                     const ValueDisplayOptions& options)
{
    size_t size = size_t(byteSize_);
    if (Remaining(cursor, end) < size) {
        cursor = end;
        value_.clear();
        return;
    }
    const uint8_t* bytes = cursor;
    cursor += size;
    uint64_t v = ReadUnsigned(bytes, size, options.bigEndian);
    switch (byteSize_) {
    case 1: {
        char c = PrintableOrQuestion(bytes[0]);
        character_ = uint8_t(c);
        unsigned value = unsigned(v);
        value_ = options.hexadecimal ? FormatText("%Xh ('%c')", value, c)
                  : unsigned_        ? FormatText("%u ('%c')", value, c)
                                      : FormatText("%d ('%c')", int(value), c);
        break;
    }
    case 2: {
        uint16_t wide = uint16_t(bytes[0] | (bytes[1] << 8));
        character_ = IsPrintableWide(wide) ? wide : uint16_t('?');
        char first = PrintableOrQuestion(bytes[0]);
        char second = PrintableOrQuestion(bytes[1]);
        int32_t extended = int16_t(uint16_t(v));
        value_ = options.hexadecimal ? FormatText("%Xh (\"%c%c\")", uint32_t(extended), first, second)
                  : unsigned_        ? FormatText("%u (\"%c%c\")", unsigned(v), first, second)
                                      : FormatText("%d (\"%c%c\")", extended, first, second);
        break;
    }
    case 4:
        value_ = options.hexadecimal ? FormatText("%Xh", uint32_t(v))
                  : unsigned_        ? FormatText("%u", uint32_t(v))
                                      : FormatText("%d", int32_t(uint32_t(v)));
        break;
    case 8:
        value_ = options.hexadecimal ? FormatText("%llXh", (unsigned long long)v)
                  : unsigned_        ? FormatText("%llu", (unsigned long long)v)
                                      : FormatText("%lld", (long long)int64_t(v));
        break;
    default:
        value_.clear();
    }
}

uint32_t CZqPropertyGridItemByte::Layout(int32_t offset)
{
    offset_ = offset;
    return size_ = uint32_t(byteSize_);
}

void CZqPropertyGridItemBool::Update(const uint8_t*& cursor, const uint8_t* end, const ValueDisplayOptions&)
{
    if (Remaining(cursor, end) == 0)
        return;
    value_ = *cursor++ ? "true" : "false";
}

uint32_t CZqPropertyGridItemBool::Layout(int32_t offset)
{
    offset_ = offset;
    return size_ = 1;
}

void CZqPropertyGridItemFloat::Update(const uint8_t*& cursor, const uint8_t* end,
                                      const ValueDisplayOptions& options)
{
    size_t n = std::min<size_t>(4, Remaining(cursor, end));
    uint32_t bits = uint32_t(ReadUnsigned(cursor, n, options.bigEndian));
    float value;
    std::memcpy(&value, &bits, sizeof value);
    value_ = FormatText("%g", double(value));
    cursor += n;
}

uint32_t CZqPropertyGridItemFloat::Layout(int32_t offset)
{
    offset_ = offset;
    return size_ = 4;
}

void CZqPropertyGridItemDouble::Update(const uint8_t*& cursor, const uint8_t* end, const ValueDisplayOptions&)
{
    size_t n = std::min<size_t>(8, Remaining(cursor, end));
    uint64_t bits = ReadUnsigned(cursor, n, false);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    value_ = FormatText("%g", value);
    cursor += n;
}

uint32_t CZqPropertyGridItemDouble::Layout(int32_t offset)
{
    offset_ = offset;
    return size_ = 8;
}

void CZqPropertyGridItemPointer::Update(const uint8_t*& cursor, const uint8_t* end, const ValueDisplayOptions&)
{
    if (Remaining(cursor, end) < 4)
        return;
    value_ = FormatText("0x%08x", unsigned(ReadUnsigned(cursor, 4, false)));
    cursor += 4;
}

uint32_t CZqPropertyGridItemPointer::Layout(int32_t offset)
{
    offset_ = offset;
    return size_ = 4;
}

void CZqPropertyGridItemStruct::Build(RowBudget& budget)
{
    CZqPropertyGridItemBase::Build(budget);
    value_ = FormatText("struct(%d)", int(Layout(offset_)));
}

void CZqPropertyGridItemStruct::Update(const uint8_t*& cursor, const uint8_t* end,
                                       const ValueDisplayOptions& options)
{
    UpdateChildren(cursor, end, options);
}

void CZqPropertyGridItemUnion::Build(RowBudget& budget)
{
    CZqPropertyGridItemStruct::Build(budget);
    value_ = FormatText("union(%d)", int(Layout(offset_)));
}

void CZqPropertyGridItemUnion::Update(const uint8_t*& cursor, const uint8_t* end,
                                      const ValueDisplayOptions& options)
{
    const uint8_t* start = cursor;
    uint32_t largest = 0;
    for (auto& child : children_) {
        const uint8_t* member = start;
        child->Update(member, end, options);
        largest = std::max(largest, child->GetSize());
    }
    cursor = std::min<size_t>(largest, Remaining(start, end)) + start;
}

uint32_t CZqPropertyGridItemUnion::Layout(int32_t offset)
{
    CZqPropertyGridItemBase::Layout(offset);
    uint32_t largest = 0;
    for (auto& child : children_)
        largest = std::max(largest, child->Layout(offset));
    return size_ = largest;
}

void CZqPropertyGridItemArray::Build(RowBudget& budget)
{
    CZqPropertyGridItemBase::Build(budget);
    if (count_ > 0)
        children_.reserve(std::min(size_t(count_), budget.rowsLeft));
    for (int32_t i = 0; i < count_; ++i) {
        SpendRow(budget, typeName_);
        auto& element = AddChild(MakeElement());
        element.SetCaption(FormatText("%s[%d]", caption_.c_str(), i));
        element.Build(budget);
    }
    SetArrayDescription(count_);
}

void CZqPropertyGridItemArray::SetArrayDescription(int32_t count)
{
    description_ = FormatText("%s - %s[%d]", caption_.c_str(), typeName_.c_str(), count);
}

std::unique_ptr<CZqPropertyGridItemBase> CZqPropertyGridItemArray::MakeElement() const
{
    return std::make_unique<CZqPropertyGridItemByte>(unsigned_, elementSize_);
}

void CZqPropertyGridItemArray::Update(const uint8_t*& cursor, const uint8_t* end,
                                      const ValueDisplayOptions& options)
{
    UpdateChildren(cursor, end, options);
    value_ = JoinedChildValues();
}

void CZqPropertyGridItemArrayCharacter::Update(const uint8_t*& cursor, const uint8_t* end,
                                               const ValueDisplayOptions& options)
{
    UpdateChildren(cursor, end, options);
    value_ = "\"";
    for (const auto& child : children_)
        if (!child->GetValue().empty())
            AppendUtf8(value_, child->GetCharacter());
    value_ += "\"";
}

std::unique_ptr<CZqPropertyGridItemBase> CZqPropertyGridItemArrayFloat::MakeElement() const
{
    return std::make_unique<CZqPropertyGridItemFloat>();
}

std::unique_ptr<CZqPropertyGridItemBase> CZqPropertyGridItemArrayDouble::MakeElement() const
{
    return std::make_unique<CZqPropertyGridItemDouble>();
}

CZqPropertyGridItemArrayStruct::CZqPropertyGridItemArrayStruct(int32_t structCount, std::string typeName)
    : CZqPropertyGridItemArray(false, structCount, 0, std::move(typeName))
{
    value_ = "array of structs";
}

void CZqPropertyGridItemArrayStruct::Build(RowBudget& budget)
{
    CZqPropertyGridItemBase::Build(budget);
    SetArrayDescription(count_);
}

}  // namespace orbvane
