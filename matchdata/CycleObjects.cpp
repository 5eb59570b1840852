#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "matchdata/CLog3DManager.h"
#include "platform/PageBlock.h"

// Under AddressSanitizer the cycles stay heap blocks, so that it watches them.
#if defined(__SANITIZE_ADDRESS__)
void* CLog3DManager::CycleObjects::operator new(std::size_t size) { return ::operator new(size); }
void CLog3DManager::CycleObjects::operator delete(void* p) noexcept { ::operator delete(p); }
#else

namespace {

// Cycles in pages committed 256 KB at a time and handed back to a free list: a cycle costs no
// heap block, and its pages come in one call instead of a fault each. The pages stay for the
// program's next cycles.
class CyclePages {
public:
    static constexpr std::size_t kChunk = 256 * 1024;

    void* Take(std::size_t size) {
        std::lock_guard lock(m_Mutex);
        if (m_pFree) {
            Free* cycle = m_pFree;
            m_pFree = cycle->next;
            return cycle;
        }
        if (m_Chunks.empty() || m_nUsed + size > kChunk) {
            auto chunk = platform::PageBlock::Reserve(kChunk);
            if (!chunk || !chunk->Commit(kChunk)) throw std::bad_alloc();
            m_Chunks.push_back(std::move(chunk));
            m_nUsed = 0;
        }
        void* cycle = static_cast<char*>(m_Chunks.back()->Data()) + m_nUsed;
        m_nUsed += (size + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
        return cycle;
    }
    void Give(void* p) noexcept {
        std::lock_guard lock(m_Mutex);
        m_pFree = new (p) Free{m_pFree};
    }

private:
    struct Free {
        Free* next;
    };

    std::mutex m_Mutex;
    std::vector<std::unique_ptr<platform::PageBlock>> m_Chunks;
    std::size_t m_nUsed = 0;
    Free* m_pFree = nullptr;
};

// Never destroyed: a store that outlives the others at exit still gives its cycles back.
CyclePages& Pages() {
    static CyclePages& pages = *new CyclePages;
    return pages;
}

}  // namespace

void* CLog3DManager::CycleObjects::operator new(std::size_t size) { return Pages().Take(size); }
void CLog3DManager::CycleObjects::operator delete(void* p) noexcept {
    if (p) Pages().Give(p);
}
#endif
