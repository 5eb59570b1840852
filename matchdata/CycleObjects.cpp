#include <cstddef>
#include <new>

#include "matchdata/CLog3DManager.h"
#include "platform/PageSlots.h"
#include "platform/Sanitizers.h"

// Under AddressSanitizer the cycles stay heap blocks: it watches them, and LeakSanitizer finds
// the texts they hold.
#if TAVRINOX_ASAN
void* CLog3DManager::CycleObjects::operator new(std::size_t size) { return ::operator new(size); }
void CLog3DManager::CycleObjects::operator delete(void* p) noexcept { ::operator delete(p); }
#else

namespace {

// Cycles in page slots (platform::PageSlots), handed back to a free list: a cycle costs no
// heap block, and its pages come 256 KB at a time. The pages stay for the program's next
// cycles. Like the stores, user-interface thread only: a step of playback takes no lock.
class CyclePages {
public:
    explicit CyclePages(std::size_t size) : m_Slots(size, alignof(std::max_align_t)) {}

    void* Take() {
        if (m_pFree) {
            Free* cycle = m_pFree;
            m_pFree = cycle->next;
            return cycle;
        }
        if (void* cycle = m_Slots.Take()) return cycle;
        throw std::bad_alloc();
    }
    void Give(void* p) noexcept { m_pFree = new (p) Free{m_pFree}; }

private:
    struct Free {
        Free* next;
    };

    platform::PageSlots m_Slots;
    Free* m_pFree = nullptr;
};

// Never destroyed: a store that outlives the others at exit still gives its cycles back. Every
// cycle has the same size, the first one's.
CyclePages& Pages(std::size_t size) {
    static CyclePages& pages = *new CyclePages(size);
    return pages;
}

}  // namespace

void* CLog3DManager::CycleObjects::operator new(std::size_t size) { return Pages(size).Take(); }
void CLog3DManager::CycleObjects::operator delete(void* p) noexcept {
    if (p) Pages(sizeof(CycleObjects)).Give(p);
}
#endif
