#pragma once
#include <cstddef>
#include <memory>

// A block of address space taken straight from the system and committed in steps, as a
// reserve-then-commit allocation: committed pages read as zero and are made present at once,
// in one call for the whole step instead of a fault per page on first touch.
namespace platform {

class PageBlock {
public:
    // nullptr when the system refuses the address space.
    static std::unique_ptr<PageBlock> Reserve(std::size_t bytes);

    ~PageBlock();
    PageBlock(const PageBlock&) = delete;
    PageBlock& operator=(const PageBlock&) = delete;

    // Commits the block's first bytes (rounded up to whole pages); false when that is more
    // than the block holds or the system cannot give the memory.
    bool Commit(std::size_t bytes);

    // Bytes committed in all blocks of the program.
    static std::size_t CommittedTotal();

    void* Data() const { return m_pBase; }
    std::size_t Size() const { return m_nSize; }
    std::size_t Committed() const { return m_nCommitted; }

private:
    PageBlock(void* base, std::size_t size) : m_pBase(base), m_nSize(size) {}

    void* m_pBase;
    std::size_t m_nSize;
    std::size_t m_nCommitted = 0;
};

}  // namespace platform
