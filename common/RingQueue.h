#pragma once

#include <memory>

// A fixed-capacity first-in, first-out ring of item pointers. It owns its array, never the
// items. Push and pop never allocate. Not thread-safe: its owner serialises access.
template <typename T>
class CRingQueue {
public:
    static constexpr int kCapacity = 200;

    CRingQueue() : m_pItems(std::make_unique<T*[]>(kCapacity)), m_nCapacity(kCapacity) {}
    ~CRingQueue() {
        m_pItems.reset();
        m_nCapacity = m_nCount = m_nHead = m_nTail = 0;
    }
    CRingQueue(const CRingQueue&) = delete;
    CRingQueue& operator=(const CRingQueue&) = delete;

    // 0 when queued; -1 when full (the item stays with the caller).
    int Push(T* item) {
        if (m_nCount == m_nCapacity) return -1;
        ++m_nCount;
        m_pItems[m_nTail] = item;
        if (++m_nTail == m_nCapacity) m_nTail = 0;
        return 0;
    }

    T* Pop() {
        if (m_nCount == 0) return nullptr;
        T* item = m_pItems[m_nHead];
        --m_nCount;
        if (++m_nHead == m_nCapacity) m_nHead = 0;
        return item;
    }

    T* GetHead() const { return m_nCount == 0 ? nullptr : m_pItems[m_nHead]; }

    // The i-th queued item from the head.
    T* GetAt(int i) const {
        if (i < 0 || i >= m_nCount) return nullptr;
        int place = m_nHead + i;
        if (place >= m_nCapacity) place -= m_nCapacity;
        return m_pItems[place];
    }

    T* GetLast() const { return GetAt(m_nCount - 1); }

    std::unique_ptr<T*[]> m_pItems;
    int m_nCapacity;
    int m_nCount = 0;
    int m_nHead = 0;
    int m_nTail = 0;
};
