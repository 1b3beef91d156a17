#include "StructureRows.h"

#include "TextFormat.h"
#include "ZqException.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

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
    m_children.push_back(std::move(child));
    return *m_children.back();
}

void CZqPropertyGridItemBase::SortChildren()
{
    std::stable_sort(m_children.begin(), m_children.end(), [](const auto& a, const auto& b) {
        return strcasecmp(a->GetCaption().c_str(), b->GetCaption().c_str()) < 0;
    });
}

uint32_t CZqPropertyGridItemBase::Layout(int32_t offset)
{
    m_offset = offset;
    uint32_t size = 0;
    for (auto& child : m_children)
        size += child->Layout(int32_t(uint32_t(offset) + size));
    m_size = size;
    return size;
}

void CZqPropertyGridItemBase::UpdateChildren(const uint8_t*& cursor, const uint8_t* end,
                                             const ValueDisplayOptions& options)
{
    for (auto& child : m_children)
        child->Update(cursor, end, options);
}

std::string CZqPropertyGridItemBase::JoinedChildValues() const
{
    std::string joined;
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (i)
            joined += ", ";
        joined += m_children[i]->GetValue();
    }
    return joined;
}

void CZqPropertyGridItemByte::Update(const uint8_t*& cursor, const uint8_t* end,
                                     const ValueDisplayOptions& options)
{
    size_t size = size_t(m_byteSize);
    if (Remaining(cursor, end) < size) {
        cursor = end;
        m_value.clear();
        return;
    }
    const uint8_t* bytes = cursor;
    cursor += size;
    uint64_t v = ReadUnsigned(bytes, size, options.bigEndian);
    switch (m_byteSize) {
    case 1: {
        char c = PrintableOrQuestion(bytes[0]);
        m_character = uint8_t(c);
        unsigned value = unsigned(v);
        m_value = options.hexadecimal ? FormatText("%Xh ('%c')", value, c)
                  : m_unsigned        ? FormatText("%u ('%c')", value, c)
                                      : FormatText("%d ('%c')", int(value), c);
        break;
    }
    case 2: {
        uint16_t wide = uint16_t(bytes[0] | (bytes[1] << 8));
        m_character = IsPrintableWide(wide) ? wide : uint16_t('?');
        char first = PrintableOrQuestion(bytes[0]);
        char second = PrintableOrQuestion(bytes[1]);
        int32_t extended = int16_t(uint16_t(v));
        m_value = options.hexadecimal ? FormatText("%Xh (\"%c%c\")", uint32_t(extended), first, second)
                  : m_unsigned        ? FormatText("%u (\"%c%c\")", unsigned(v), first, second)
                                      : FormatText("%d (\"%c%c\")", extended, first, second);
        break;
    }
    case 4:
        m_value = options.hexadecimal ? FormatText("%Xh", uint32_t(v))
                  : m_unsigned        ? FormatText("%u", uint32_t(v))
                                      : FormatText("%d", int32_t(uint32_t(v)));
        break;
    case 8:
        m_value = options.hexadecimal ? FormatText("%llXh", (unsigned long long)v)
                  : m_unsigned        ? FormatText("%llu", (unsigned long long)v)
                                      : FormatText("%lld", (long long)int64_t(v));
        break;
    default:
        m_value.clear();
    }
}

uint32_t CZqPropertyGridItemByte::Layout(int32_t offset)
{
    m_offset = offset;
    return m_size = uint32_t(m_byteSize);
}

void CZqPropertyGridItemBool::Update(const uint8_t*& cursor, const uint8_t* end, const ValueDisplayOptions&)
{
    if (Remaining(cursor, end) == 0)
        return;
    m_value = *cursor++ ? "true" : "false";
}

uint32_t CZqPropertyGridItemBool::Layout(int32_t offset)
{
    m_offset = offset;
    return m_size = 1;
}

void CZqPropertyGridItemFloat::Update(const uint8_t*& cursor, const uint8_t* end,
                                      const ValueDisplayOptions& options)
{
    size_t n = std::min<size_t>(4, Remaining(cursor, end));
    uint32_t bits = uint32_t(ReadUnsigned(cursor, n, options.bigEndian));
    float value;
    std::memcpy(&value, &bits, sizeof value);
    m_value = FormatText("%g", double(value));
    cursor += n;
}

uint32_t CZqPropertyGridItemFloat::Layout(int32_t offset)
{
    m_offset = offset;
    return m_size = 4;
}

void CZqPropertyGridItemDouble::Update(const uint8_t*& cursor, const uint8_t* end, const ValueDisplayOptions&)
{
    size_t n = std::min<size_t>(8, Remaining(cursor, end));
    uint64_t bits = ReadUnsigned(cursor, n, false);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    m_value = FormatText("%g", value);
    cursor += n;
}

uint32_t CZqPropertyGridItemDouble::Layout(int32_t offset)
{
    m_offset = offset;
    return m_size = 8;
}

void CZqPropertyGridItemPointer::Update(const uint8_t*& cursor, const uint8_t* end, const ValueDisplayOptions&)
{
    if (Remaining(cursor, end) < 4)
        return;
    m_value = FormatText("0x%08x", unsigned(ReadUnsigned(cursor, 4, false)));
    cursor += 4;
}

uint32_t CZqPropertyGridItemPointer::Layout(int32_t offset)
{
    m_offset = offset;
    return m_size = 4;
}

void CZqPropertyGridItemStruct::Build(RowBudget& budget)
{
    CZqPropertyGridItemBase::Build(budget);
    m_value = FormatText("struct(%d)", int(Layout(m_offset)));
}

void CZqPropertyGridItemStruct::Update(const uint8_t*& cursor, const uint8_t* end,
                                       const ValueDisplayOptions& options)
{
    UpdateChildren(cursor, end, options);
}

void CZqPropertyGridItemUnion::Build(RowBudget& budget)
{
    CZqPropertyGridItemStruct::Build(budget);
    m_value = FormatText("union(%d)", int(Layout(m_offset)));
}

void CZqPropertyGridItemUnion::Update(const uint8_t*& cursor, const uint8_t* end,
                                      const ValueDisplayOptions& options)
{
    const uint8_t* start = cursor;
    uint32_t largest = 0;
    for (auto& child : m_children) {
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
    for (auto& child : m_children)
        largest = std::max(largest, child->Layout(offset));
    return m_size = largest;
}

void CZqPropertyGridItemArray::Build(RowBudget& budget)
{
    CZqPropertyGridItemBase::Build(budget);
    if (m_count > 0)
        m_children.reserve(std::min(size_t(m_count), budget.rowsLeft));
    for (int32_t i = 0; i < m_count; ++i) {
        SpendRow(budget, m_typeName);
        auto& element = AddChild(MakeElement());
        element.SetCaption(FormatText("%s[%d]", m_caption.c_str(), i));
        element.Build(budget);
    }
    SetArrayDescription(m_count);
}

void CZqPropertyGridItemArray::SetArrayDescription(int32_t count)
{
    m_description = FormatText("%s - %s[%d]", m_caption.c_str(), m_typeName.c_str(), count);
}

std::unique_ptr<CZqPropertyGridItemBase> CZqPropertyGridItemArray::MakeElement() const
{
    return std::make_unique<CZqPropertyGridItemByte>(m_unsigned, m_elementSize);
}

void CZqPropertyGridItemArray::Update(const uint8_t*& cursor, const uint8_t* end,
                                      const ValueDisplayOptions& options)
{
    UpdateChildren(cursor, end, options);
    m_value = JoinedChildValues();
}

void CZqPropertyGridItemArrayCharacter::Update(const uint8_t*& cursor, const uint8_t* end,
                                               const ValueDisplayOptions& options)
{
    UpdateChildren(cursor, end, options);
    m_value = "\"";
    for (const auto& child : m_children)
        if (!child->GetValue().empty())
            AppendUtf8(m_value, child->GetCharacter());
    m_value += "\"";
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
    m_value = "array of structs";
}

void CZqPropertyGridItemArrayStruct::Build(RowBudget& budget)
{
    CZqPropertyGridItemBase::Build(budget);
    SetArrayDescription(m_count);
}
