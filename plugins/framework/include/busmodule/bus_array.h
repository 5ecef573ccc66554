// The growable array that crosses between Velmora and its decoder libraries:
// result columns, the channel list and the text list are read in place by the
// other side, so their layout is fixed here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <type_traits>

// Plain stand-in for the framework's array object: a reserved word where the
// class table pointer was, the element pointer, count, capacity and growth
// step. A reader from the other side touches only m_pData and m_nSize.
// Capacity grows geometrically (a reader never sees the capacity).
// The side that allocated a block is the side that frees it.
template <class T>
struct BusArray {
    static_assert(std::is_trivially_copyable_v<T>, "bus arrays hold plain values");

    void* m_reserved = nullptr;
    T* m_pData = nullptr;
    int32_t m_nSize = 0;
    int32_t m_nMaxSize = 0;
    int32_t m_nGrowBy = 0;

    BusArray() = default;
    BusArray(const BusArray& other) { Copy(other); }
    BusArray& operator=(const BusArray& other)
    {
        if (this != &other)
            Copy(other);
        return *this;
    }
    ~BusArray() { std::free(m_pData); }

    // Number of elements.
    int32_t GetSize() const { return m_nSize; }
    // Element i; the caller keeps 0 <= i < size.
    T& operator[](int32_t i) { return m_pData[i]; }
    const T& operator[](int32_t i) const { return m_pData[i]; }
    // Element i, or `fallback` when i lies outside the array.
    T GetAtOr(int32_t i, T fallback = T{}) const
    {
        return (i >= 0 && i < m_nSize && m_pData) ? m_pData[i] : fallback;
    }
    // Appends one element; returns its index.
    int32_t Add(const T& value)
    {
        const int32_t index = m_nSize;
        Reserve(static_cast<int64_t>(m_nSize) + 1);
        m_pData[index] = value;
        m_nSize = index + 1;
        return index;
    }
    // Sets the count; new elements are zero. Size 0 frees the block.
    void SetSize(int32_t n)
    {
        if (n <= 0) {
            RemoveAll();
            return;
        }
        Reserve(n);
        if (n > m_nSize)
            std::memset(static_cast<void*>(m_pData + m_nSize), 0, sizeof(T) * static_cast<size_t>(n - m_nSize));
        m_nSize = n;
    }
    // Removes element i (later ones move down); false when i is outside.
    bool RemoveAt(int32_t i)
    {
        if (i < 0 || i >= m_nSize)
            return false;
        std::memmove(static_cast<void*>(m_pData + i), m_pData + i + 1, sizeof(T) * static_cast<size_t>(m_nSize - i - 1));
        --m_nSize;
        return true;
    }
    // Drops elements from index i to the end (the block stays).
    void Truncate(int32_t i)
    {
        if (i >= 0 && i < m_nSize)
            m_nSize = i;
    }
    // Empties the array and frees its block.
    void RemoveAll()
    {
        std::free(m_pData);
        m_pData = nullptr;
        m_nSize = m_nMaxSize = 0;
    }

    // Room for at least n elements without a move (n beyond the int32 range throws).
    void Reserve(int64_t n)
    {
        if (n <= m_nMaxSize)
            return;
        constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
        if (n > kMax)
            throw std::bad_alloc();
        int64_t cap = static_cast<int64_t>(m_nMaxSize) + (m_nMaxSize < 4 ? 4 : m_nMaxSize);
        if (cap > kMax)
            cap = kMax;
        if (cap < n)
            cap = n;
        void* block = std::realloc(m_pData, sizeof(T) * static_cast<size_t>(cap));
        if (!block)
            throw std::bad_alloc();
        m_pData = static_cast<T*>(block);
        m_nMaxSize = static_cast<int32_t>(cap);
    }

private:
    void Copy(const BusArray& other)
    {
        SetSize(other.m_nSize);
        if (other.m_nSize > 0)
            std::memcpy(static_cast<void*>(m_pData), other.m_pData, sizeof(T) * static_cast<size_t>(other.m_nSize));
    }
};

static_assert(std::is_standard_layout_v<BusArray<uint32_t>>);
static_assert(offsetof(BusArray<uint32_t>, m_pData) == sizeof(void*));
static_assert(offsetof(BusArray<uint32_t>, m_nSize) == 2 * sizeof(void*));
static_assert(offsetof(BusArray<uint32_t>, m_nMaxSize) == 2 * sizeof(void*) + 4);
static_assert(offsetof(BusArray<uint32_t>, m_nGrowBy) == 2 * sizeof(void*) + 8);

// Plain stand-in for the array header the kind lists use (a reserved word,
// first element, behind the last element, behind the allocation). The host
// sizes it; a module writes codes in place and may shorten it, never grow it.
template <class T>
struct BusKindArray {
    static_assert(std::is_trivially_copyable_v<T>);

    void* m_reserved = nullptr;
    T* m_pFirst = nullptr;
    T* m_pLast = nullptr;
    T* m_pEnd = nullptr;

    BusKindArray() = default;
    BusKindArray(const BusKindArray& other) { Copy(other); }
    BusKindArray& operator=(const BusKindArray& other)
    {
        if (this != &other)
            Copy(other);
        return *this;
    }
    ~BusKindArray() { delete[] m_pFirst; }

    // Number of codes; 0 when a module left the pointers out of order.
    int32_t Size() const
    {
        if (!m_pFirst || m_pLast < m_pFirst || m_pLast > m_pEnd)
            return 0;
        return static_cast<int32_t>(m_pLast - m_pFirst);
    }
    // Code i; the caller keeps 0 <= i < Size().
    T At(int32_t i) const { return m_pFirst[i]; }
    // Resizes to n codes, keeping the first ones; new codes are 0.
    void Resize(int32_t n)
    {
        if (n <= 0) {
            Clear();
            return;
        }
        const int32_t keep = Size() < n ? Size() : n;
        T* block = new T[static_cast<size_t>(n)]();
        if (keep > 0)
            std::memcpy(static_cast<void*>(block), m_pFirst, sizeof(T) * static_cast<size_t>(keep));
        delete[] m_pFirst;
        m_pFirst = block;
        m_pLast = m_pEnd = block + n;
    }
    // Empties the list and frees its storage.
    void Clear()
    {
        delete[] m_pFirst;
        m_pFirst = m_pLast = m_pEnd = nullptr;
    }
    // Whether code stands among the first n entries (all when n is larger).
    bool ContainsInFirst(T code, int32_t n) const
    {
        const int32_t m = Size() < n ? Size() : n;
        for (int32_t i = 0; i < m; ++i)
            if (m_pFirst[i] == code)
                return true;
        return false;
    }
    // Whether code stands anywhere in the list.
    bool Contains(T code) const { return ContainsInFirst(code, Size()); }
    // What a module does with a list the host sized: writes codes over the
    // first entries and shortens the list to them, never writing past the
    // host's entries (codes that do not fit are dropped); returns the count kept.
    int32_t FillInPlace(std::span<const T> codes)
    {
        const int32_t room = Size();
        const int32_t n = static_cast<int32_t>(codes.size()) < room ? static_cast<int32_t>(codes.size()) : room;
        for (int32_t i = 0; i < n; ++i)
            m_pFirst[i] = codes[static_cast<size_t>(i)];
        if (m_pFirst && room > 0)
            m_pLast = m_pFirst + n;
        return n;
    }

private:
    void Copy(const BusKindArray& other)
    {
        const int32_t n = other.Size();
        Clear();
        if (n > 0) {
            Resize(n);
            std::memcpy(static_cast<void*>(m_pFirst), other.m_pFirst, sizeof(T) * static_cast<size_t>(n));
        }
    }
};

static_assert(std::is_standard_layout_v<BusKindArray<uint16_t>>);
static_assert(sizeof(BusKindArray<uint16_t>) == 4 * sizeof(void*));
