#pragma once
// The rows of the structure pane, free of any window: a tree of caption, value, description,
// type, offset and size that lays a structure over document bytes. Offsets and sizes come
// from the compiler's layout when the rows are built; reading a row never moves them.
#include "values/ValueReaders.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orbvane {

// Bounds the rows one top-level structure may create, so that a hostile header cannot ask
// for billions of rows through huge arrays or chains of nested structures. Rows past the
// budget are left out (a row says so); the layout itself never depends on it.
struct RowBudget {
    size_t rowsLeft = 65536;
    int depthLeft = 64;
};

// Element rows shown for one array; a row after them counts the rest.
constexpr int64_t kShownArrayElements = 256;

class CZqPropertyGridItemBase {
public:
    virtual ~CZqPropertyGridItemBase() = default;

    const std::string& GetCaption() const { return caption_; }
    const std::string& GetValue() const { return value_; }
    const std::string& GetDescription() const { return description_; }
    // The member's C type as the header spells it ("DWORD", "char[16]", "PT").
    const std::string& GetTypeName() const { return typeName_; }
    void SetCaption(std::string caption) { caption_ = std::move(caption); }
    void SetValue(std::string value) { value_ = std::move(value); }
    void SetDescription(std::string description) { description_ = std::move(description); }
    void SetTypeName(std::string typeName) { typeName_ = std::move(typeName); }
    bool IsReadOnly() const { return readOnly_; }

    // Bytes from the start of the top-level structure, and the row's size in bytes.
    int32_t GetOffset() const { return offset_; }
    uint32_t GetSize() const { return size_; }
    void SetPlace(int32_t offset, uint32_t size)
    {
        offset_ = offset;
        size_ = size;
    }

    const std::vector<std::unique_ptr<CZqPropertyGridItemBase>>& Children() const { return children_; }
    CZqPropertyGridItemBase& AddChild(std::unique_ptr<CZqPropertyGridItemBase> child);
    // Puts the children in order of their captions (case-insensitive, stable).
    void SortChildren();

    // Called once after the row's children are made: read-only, final texts.
    virtual void Build(RowBudget&) { readOnly_ = true; }
    // Reads the row from the bytes of the top-level structure that start at cursor (never
    // past end) and moves the cursor past the row's bytes.
    void Update(const uint8_t*& cursor, const uint8_t* end, const ValueDisplayOptions& options);
    // Reads the row (and its children) at base + offset; available counts the bytes from base.
    virtual void Read(const uint8_t* base, size_t available, const ValueDisplayOptions& options) = 0;

protected:
    void ReadChildren(const uint8_t* base, size_t available, const ValueDisplayOptions& options);
    std::string JoinedChildValues() const;
    // The bytes of this row that lie in the window (0 to size).
    size_t Available(size_t available) const
    {
        return available > size_t(uint32_t(offset_)) ? std::min<size_t>(available - uint32_t(offset_), size_) : 0;
    }

    std::string caption_;
    std::string value_;
    std::string description_;
    std::string typeName_;
    std::vector<std::unique_ptr<CZqPropertyGridItemBase>> children_;
    // The small fields last: subclasses place theirs in the padding after them.
    int32_t offset_ = 0;
    uint32_t size_ = 0;
    bool readOnly_ = false;
};

// The "Main" category row under which every top-level structure hangs.
class CZqPropertyGridCategory : public CZqPropertyGridItemBase {
public:
    void Read(const uint8_t*, size_t, const ValueDisplayOptions&) override {}
};

// An integer of 1, 2, 4 or 8 bytes.
class CZqPropertyGridItemByte : public CZqPropertyGridItemBase {
public:
    CZqPropertyGridItemByte(bool isUnsigned, int byteSize) : unsigned_(isUnsigned), byteSize_(byteSize)
    {
        size_ = uint32_t(byteSize);
    }
    void Read(const uint8_t* base, size_t available, const ValueDisplayOptions& options) override;
    // The character the last read showed (0 when none).
    uint16_t GetCharacter() const { return character_; }

private:
    bool unsigned_;
    int byteSize_;
    uint16_t character_ = 0;
};

// Bits of an integer storage unit.
class CZqPropertyGridItemBitField : public CZqPropertyGridItemBase {
public:
    CZqPropertyGridItemBitField(bool isUnsigned, int bitOffset, int bitWidth)
        : unsigned_(isUnsigned), bitOffset_(bitOffset), bitWidth_(bitWidth)
    {
    }
    void Read(const uint8_t* base, size_t available, const ValueDisplayOptions& options) override;
    int BitOffset() const { return bitOffset_; }
    int BitWidth() const { return bitWidth_; }

private:
    bool unsigned_;
    int bitOffset_;
    int bitWidth_;
};

class CZqPropertyGridItemBool : public CZqPropertyGridItemBase {
public:
    CZqPropertyGridItemBool() { size_ = 1; }
    void Read(const uint8_t* base, size_t available, const ValueDisplayOptions& options) override;
};

class CZqPropertyGridItemFloat : public CZqPropertyGridItemBase {
public:
    CZqPropertyGridItemFloat() { size_ = 4; }
    void Read(const uint8_t* base, size_t available, const ValueDisplayOptions& options) override;
};

class CZqPropertyGridItemDouble : public CZqPropertyGridItemBase {
public:
    CZqPropertyGridItemDouble() { size_ = 8; }
    void Read(const uint8_t* base, size_t available, const ValueDisplayOptions& options) override;
};

// A pointer of the target's size, always read little-endian.
class CZqPropertyGridItemPointer : public CZqPropertyGridItemBase {
public:
    explicit CZqPropertyGridItemPointer(int byteSize = 4) { size_ = uint32_t(byteSize); }
    void Read(const uint8_t* base, size_t available, const ValueDisplayOptions& options) override;
};

class CZqPropertyGridItemStruct : public CZqPropertyGridItemBase {
public:
    explicit CZqPropertyGridItemStruct(bool topLevel = false) : topLevel_(topLevel) {}
    bool IsTopLevel() const { return topLevel_; }
    void Build(RowBudget& budget) override;
    void Read(const uint8_t* base, size_t available, const ValueDisplayOptions& options) override;

private:
    bool topLevel_;
};

class CZqPropertyGridItemUnion : public CZqPropertyGridItemStruct {
public:
    using CZqPropertyGridItemStruct::CZqPropertyGridItemStruct;
    void Build(RowBudget& budget) override;
};

// An array: its element rows (the first kShownArrayElements) are made by the item builder.
class CZqPropertyGridItemArray : public CZqPropertyGridItemBase {
public:
    CZqPropertyGridItemArray(int64_t count, std::string elementTypeName)
        : count_(count), elementTypeName_(std::move(elementTypeName))
    {
    }
    void Build(RowBudget& budget) override;
    void Read(const uint8_t* base, size_t available, const ValueDisplayOptions& options) override;
    int64_t Count() const { return count_; }

protected:
    int64_t count_;
    std::string elementTypeName_;
};

// Characters: the value is the printable characters of every element in the window.
class CZqPropertyGridItemArrayCharacter : public CZqPropertyGridItemArray {
public:
    CZqPropertyGridItemArrayCharacter(int64_t count, int elementSize, std::string elementTypeName)
        : CZqPropertyGridItemArray(count, std::move(elementTypeName)), elementSize_(elementSize)
    {
    }
    void Read(const uint8_t* base, size_t available, const ValueDisplayOptions& options) override;

private:
    int elementSize_;
};

class CZqPropertyGridItemArrayStruct : public CZqPropertyGridItemArray {
public:
    CZqPropertyGridItemArrayStruct(int64_t count, std::string elementTypeName);
    void Read(const uint8_t* base, size_t available, const ValueDisplayOptions& options) override;
};

// Says how many rows were left out after it (array elements, or rows past the budget).
class CZqPropertyGridItemMore : public CZqPropertyGridItemBase {
public:
    explicit CZqPropertyGridItemMore(std::string text) { value_ = std::move(text); }
    void Read(const uint8_t*, size_t, const ValueDisplayOptions&) override {}
};

// Uses up one row of the budget; false when none is left.
bool SpendRow(RowBudget& budget);

}  // namespace orbvane
