#pragma once
// The cursor over an element array shared by the text, token and rule scanners.
#include "headers/HugePageMemory.h"
#include "headers/ZqException.h"

#include <cstddef>
#include <vector>

namespace orbvane {

namespace CodeAnalyzer {

template <typename T>
class Scanner {
public:
    // Copies the elements and adds one terminating element (0 or a null pointer).
    Scanner(const T* elements, size_t count)
    {
        copy_.reserve(count + 1);
        copy_.assign(elements, elements + count);
        copy_.push_back(T());
        elements_ = copy_.data();
        count_ = count;
    }
    virtual ~Scanner() = default;

    // Pointer to the current element; advances by count, lowering count when fewer remain.
    virtual const T* Read(size_t& count)
    {
        const T* at = elements_ + cursor_;
        size_t remaining = Remaining();
        if (count > remaining)
            count = remaining;
        cursor_ += count;
        return at;
    }

    // The current element, then one step on. Callers check the end first.
    virtual T Next() { return elements_[cursor_++]; }

    const T& Current() const
    {
        if (cursor_ >= count_)
            throw CZqOutOfBoundsException();
        return elements_[cursor_];
    }

    // The element offset positions ahead of the cursor, or T() past the end.
    T Peek(size_t offset) const
    {
        return cursor_ + offset < count_ ? elements_[cursor_ + offset] : T();
    }

    bool AtEnd() const { return cursor_ >= count_; }
    size_t Remaining() const { return cursor_ < count_ ? count_ - cursor_ : 0; }
    size_t Cursor() const { return cursor_; }
    size_t Count() const { return count_; }

protected:
    Scanner() = default;

    std::pmr::vector<T> copy_{HugePageMemory()};  // a whole header's text or tokens at times
    const T* elements_ = nullptr;
    size_t count_ = 0;
    size_t cursor_ = 0;
};

} // namespace CodeAnalyzer

}  // namespace orbvane
