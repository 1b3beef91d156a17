#pragma once
// The cursor over an element array shared by the text, token and rule scanners.
#include "HugePageMemory.h"
#include "ZqException.h"

#include <cstddef>
#include <vector>

namespace CodeAnalyzer {

template <typename T>
class Scanner {
public:
    // Copies the elements and adds one terminating element (0 or a null pointer).
    Scanner(const T* elements, size_t count)
    {
        m_copy.reserve(count + 1);
        m_copy.assign(elements, elements + count);
        m_copy.push_back(T());
        m_elements = m_copy.data();
        m_count = count;
    }
    virtual ~Scanner() = default;

    // Pointer to the current element; advances by count, lowering count when fewer remain.
    virtual const T* Read(size_t& count)
    {
        const T* at = m_elements + m_cursor;
        size_t remaining = Remaining();
        if (count > remaining)
            count = remaining;
        m_cursor += count;
        return at;
    }

    // The current element, then one step on. Callers check the end first.
    virtual T Next() { return m_elements[m_cursor++]; }

    const T& Current() const
    {
        if (m_cursor >= m_count)
            throw CZqOutOfBoundsException();
        return m_elements[m_cursor];
    }

    // The element offset positions ahead of the cursor, or T() past the end.
    T Peek(size_t offset) const
    {
        return m_cursor + offset < m_count ? m_elements[m_cursor + offset] : T();
    }

    bool AtEnd() const { return m_cursor >= m_count; }
    size_t Remaining() const { return m_cursor < m_count ? m_count - m_cursor : 0; }
    size_t Cursor() const { return m_cursor; }
    size_t Count() const { return m_count; }

protected:
    Scanner() = default;

    std::pmr::vector<T> m_copy{HugePageMemory()};  // a whole header's text or tokens at times
    const T* m_elements = nullptr;
    size_t m_count = 0;
    size_t m_cursor = 0;
};

} // namespace CodeAnalyzer
