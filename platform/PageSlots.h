#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/PageBlock.h"
#include "platform/Sanitizers.h"

namespace platform {

// Slots of one size handed out one after the other from page blocks of 256 KB, each taken
// from the system and committed whole when the slots reach it: no heap block and no page
// fault per slot, and the blocks grow with what is taken instead of being reserved for the
// most there could be. Rewind hands every slot back and keeps the blocks; at the end the
// blocks wait for the program's next slots, which then land on pages already there. Under
// AddressSanitizer each slot is followed by a poisoned gap and every byte not handed out is
// poisoned. One thread at a time per object.
class PageSlots {
public:
    static constexpr std::size_t kBlockBytes = 256 * 1024;

    // size: bytes of a slot, at most a block's; align: their alignment, a power of two.
    PageSlots(std::size_t size, std::size_t align);
    ~PageSlots();
    PageSlots(const PageSlots&) = delete;
    PageSlots& operator=(const PageSlots&) = delete;

    // The next slot, holding zeroes or what its last user left; nullptr when memory is
    // exhausted.
    void* Take() {
        if (m_nLeft == 0 && !ReachNextBlock()) return nullptr;
        char* slot = m_pNext;
        m_pNext += m_nStride;
        --m_nLeft;
        ++m_nTaken;
        UnpoisonBytes(slot, m_nSize);
        return slot;
    }
    void Rewind();

    std::size_t Count() const { return m_nTaken; }
    std::size_t CommittedBytes() const { return m_Blocks.size() * kBlockBytes; }

private:
    // The block the next slots come from, taken when the slots first reach it; false when
    // memory is exhausted.
    bool ReachNextBlock();

    std::size_t m_nSize;
    std::size_t m_nStride;
    std::size_t m_nPerBlock;
    std::vector<std::unique_ptr<PageBlock>> m_Blocks;
    std::size_t m_nTaken = 0;
    char* m_pNext = nullptr;  // the next slot of the current block
    std::size_t m_nLeft = 0;  // slots left in it
};

}  // namespace platform
