#include "platform/PageSlots.h"

#include <mutex>
#include <new>

namespace platform {

namespace {

// Under AddressSanitizer: the poisoned gap after each slot, a whole number of its 8-byte
// granules, so that a slot's first byte lies on one and its end is watched to the byte.
constexpr std::size_t kRedZone = kAddressSanitizer ? 32 : 0;
constexpr std::size_t kGranule = kAddressSanitizer ? 8 : 1;

// Blocks left by slots that went, for the next ones; never destroyed, so that slots that end
// after the others at exit still find it. The only state shared between objects.
std::mutex g_spareMutex;
std::vector<std::unique_ptr<PageBlock>>& SpareBlocks() {
    static auto& spare = *new std::vector<std::unique_ptr<PageBlock>>;
    return spare;
}

std::unique_ptr<PageBlock> NextBlock() {
    {
        std::lock_guard lock(g_spareMutex);
        auto& spare = SpareBlocks();
        if (!spare.empty()) {
            auto block = std::move(spare.back());
            spare.pop_back();
            return block;
        }
    }
    auto block = PageBlock::Reserve(PageSlots::kBlockBytes);
    if (!block || !block->Commit(PageSlots::kBlockBytes)) return nullptr;
    PoisonBytes(block->Data(), PageSlots::kBlockBytes);
    return block;
}

std::size_t RoundUp(std::size_t bytes, std::size_t align) { return (bytes + align - 1) / align * align; }

}  // namespace

PageSlots::PageSlots(std::size_t size, std::size_t align)
    : m_nSize(size),
      m_nStride(RoundUp(RoundUp(size, align), kGranule) + kRedZone),
      m_nPerBlock(kBlockBytes / m_nStride) {}

PageSlots::~PageSlots() {
    Rewind();
    std::lock_guard lock(g_spareMutex);
    for (auto& block : m_Blocks) {
        try {
            SpareBlocks().push_back(std::move(block));
        } catch (const std::bad_alloc&) {
            // The block goes back to the system instead.
        }
    }
}

bool PageSlots::ReachNextBlock() {
    const std::size_t block = m_nTaken / m_nPerBlock;
    if (block == m_Blocks.size()) {
        auto next = NextBlock();
        if (!next) return false;
        try {
            m_Blocks.push_back(std::move(next));
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    m_pNext = static_cast<char*>(m_Blocks[block]->Data());
    m_nLeft = m_nPerBlock;
    return true;
}

void PageSlots::Rewind() {
    if constexpr (kAddressSanitizer) {
        for (const auto& block : m_Blocks) PoisonBytes(block->Data(), kBlockBytes);
    }
    m_nTaken = 0;
    m_nLeft = 0;
}

}  // namespace platform
