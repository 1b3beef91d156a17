#pragma once
// The rows of the structure pane, free of any window: a tree of caption, value, description,
// offset and size that lays a structure over document bytes.
#include "headers/ValueReaders.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orbvane {

// Bounds the rows one top-level structure may create, so that a hostile header cannot
// ask for billions of rows through huge arrays or chains of nested structures.
struct RowBudget {
    size_t rowsLeft = 65536;
    int depthLeft = 64;
};

class CZqPropertyGridItemBase {
public:
    virtual ~CZqPropertyGridItemBase() = default;

    const std::string& GetCaption() const { return caption_; }
    const std::string& GetValue() const { return value_; }
    const std::string& GetDescription() const { return description_; }
    void SetCaption(std::string caption) { caption_ = std::move(caption); }
    void SetValue(std::string value) { value_ = std::move(value); }
    void SetDescription(std::string description) { description_ = std::move(description); }
    bool IsReadOnly() const { return readOnly_; }

    int32_t GetOffset() const { return offset_; }
    // Size in bytes found by the last Layout.
    uint32_t GetSize() const { return size_; }

    const std::vector<std::unique_ptr<CZqPropertyGridItemBase>>& Children() const { return children_; }
    CZqPropertyGridItemBase& AddChild(std::unique_ptr<CZqPropertyGridItemBase> child);
    // Puts the children in order of their captions (case-insensitive, stable).
    void SortChildren();

    // Called once after the row has been added to its parent: read-only, child rows.
    virtual void Build(RowBudget& budget) { readOnly_ = true; }
    // Decodes the row's bytes from cursor (never past end), sets the value, advances the cursor.
    virtual void Update(const uint8_t*& cursor, const uint8_t* end, const ValueDisplayOptions& options) = 0;
    // Stores the offset and returns the size in bytes.
    virtual uint32_t Layout(int32_t offset);
    // The last character decoded (integer rows only).
    virtual uint16_t GetCharacter() const { return 0; }

protected:
    void UpdateChildren(const uint8_t*& cursor, const uint8_t* end, const ValueDisplayOptions& options);
    std::string JoinedChildValues() const;

    std::string caption_;
    std::string value_;
    std::string description_;
    std::vector<std::unique_ptr<CZqPropertyGridItemBase>> children_;
    // The small fields last: subclasses place theirs in the padding after them.
    int32_t offset_ = 0;
    uint32_t size_ = 0;
    bool readOnly_ = false;
};

// The "Main" category row under which every top-level structure hangs.
class CZqPropertyGridCategory : public CZqPropertyGridItemBase {
public:
    void Update(const uint8_t*&, const uint8_t*, const ValueDisplayOptions&) override {}
};

class CZqPropertyGridItemByte : public CZqPropertyGridItemBase {
public:
    CZqPropertyGridItemByte(bool isUnsigned, int byteSize) : unsigned_(isUnsigned), byteSize_(byteSize) {}
    void Update(const uint8_t*& cursor, const uint8_t* end, const ValueDisplayOptions& options) override;
    uint32_t Layout(int32_t offset) override;
    uint16_t GetCharacter() const override { return character_; }

private:
    bool unsigned_;
    int byteSize_;
    uint16_t character_ = 0;
};

class CZqPropertyGridItemBool : public CZqPropertyGridItemBase {
public:
    void Update(const uint8_t*& cursor, const uint8_t* end, const ValueDisplayOptions& options) override;
    uint32_t Layout(int32_t offset) override;
};

class CZqPropertyGridItemFloat : public CZqPropertyGridItemBase {
public:
    void Update(const uint8_t*& cursor, const uint8_t* end, const ValueDisplayOptions& options) override;
    uint32_t Layout(int32_t offset) override;
};

class CZqPropertyGridItemDouble : public CZqPropertyGridItemBase {
public:
    void Update(const uint8_t*& cursor, const uint8_t* end, const ValueDisplayOptions& options) override;
    uint32_t Layout(int32_t offset) override;
};

class CZqPropertyGridItemPointer : public CZqPropertyGridItemBase {
public:
    void Update(const uint8_t*& cursor, const uint8_t* end, const ValueDisplayOptions& options) override;
    uint32_t Layout(int32_t offset) override;
};

class CZqPropertyGridItemStruct : public CZqPropertyGridItemBase {
public:
    explicit CZqPropertyGridItemStruct(bool topLevel = false) : topLevel_(topLevel) {}
    bool IsTopLevel() const { return topLevel_; }
    void Build(RowBudget& budget) override;
    void Update(const uint8_t*& cursor, const uint8_t* end, const ValueDisplayOptions& options) override;

private:
    bool topLevel_;
};

class CZqPropertyGridItemUnion : public CZqPropertyGridItemStruct {
public:
    using CZqPropertyGridItemStruct::CZqPropertyGridItemStruct;
    void Build(RowBudget& budget) override;
    void Update(const uint8_t*& cursor, const uint8_t* end, const ValueDisplayOptions& options) override;
    uint32_t Layout(int32_t offset) override;
};

class CZqPropertyGridItemArray : public CZqPropertyGridItemBase {
public:
    CZqPropertyGridItemArray(bool isUnsigned, int32_t count, int32_t elementSize, std::string typeName)
        : unsigned_(isUnsigned), count_(count), elementSize_(elementSize), typeName_(std::move(typeName)) {}
    void Build(RowBudget& budget) override;
    void Update(const uint8_t*& cursor, const uint8_t* end, const ValueDisplayOptions& options) override;

protected:
    // One element row; integers of the element size unless a subclass reads another kind.
    virtual std::unique_ptr<CZqPropertyGridItemBase> MakeElement() const;
    void SetArrayDescription(int32_t count);

    bool unsigned_;
    int32_t count_;
    int32_t elementSize_;
    std::string typeName_;
};

class CZqPropertyGridItemArrayCharacter : public CZqPropertyGridItemArray {
public:
    CZqPropertyGridItemArrayCharacter(int32_t count, int32_t elementSize, std::string typeName)
        : CZqPropertyGridItemArray(true, count, elementSize, std::move(typeName)) {}
    void Update(const uint8_t*& cursor, const uint8_t* end, const ValueDisplayOptions& options) override;
};

class CZqPropertyGridItemArrayFloat : public CZqPropertyGridItemArray {
public:
    CZqPropertyGridItemArrayFloat(int32_t count, std::string typeName)
        : CZqPropertyGridItemArray(false, count, 4, std::move(typeName)) {}

protected:
    std::unique_ptr<CZqPropertyGridItemBase> MakeElement() const override;
};

class CZqPropertyGridItemArrayDouble : public CZqPropertyGridItemArray {
public:
    CZqPropertyGridItemArrayDouble(int32_t count, std::string typeName)
        : CZqPropertyGridItemArray(false, count, 8, std::move(typeName)) {}

protected:
    std::unique_ptr<CZqPropertyGridItemBase> MakeElement() const override;
};

// The element rows of a structure array are added by the item builder, not by Build.
class CZqPropertyGridItemArrayStruct : public CZqPropertyGridItemArray {
public:
    CZqPropertyGridItemArrayStruct(int32_t structCount, std::string typeName);
    void Build(RowBudget& budget) override;
};

// Uses up one row of the budget; throws the grid's "too large" error when none is left.
void SpendRow(RowBudget& budget, const std::string& typeName);

}  // namespace orbvane
