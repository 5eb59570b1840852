#include "platform/PageBlock.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/Sanitizers.h"

namespace platform {

namespace {

std::size_t PageSize() {
    static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

std::size_t RoundUp(std::size_t bytes) { return (bytes + PageSize() - 1) / PageSize() * PageSize(); }

std::atomic<std::size_t> g_committed{0};

}  // namespace

std::unique_ptr<PageBlock> PageBlock::Reserve(std::size_t bytes) {
    const std::size_t size = RoundUp(bytes);
    if (size == 0) return nullptr;
    void* base = ::mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) return nullptr;
    return std::unique_ptr<PageBlock>(new PageBlock(base, size));
}

PageBlock::~PageBlock() {
    // The address space may next hold another mapping, which no poison of ours may cover.
    UnpoisonBytes(m_pBase, m_nSize);
    ::munmap(m_pBase, m_nSize);
    g_committed -= m_nCommitted;
}

std::size_t PageBlock::CommittedTotal() { return g_committed; }

bool PageBlock::Commit(std::size_t bytes) {
    const std::size_t end = RoundUp(bytes);
    if (end > m_nSize) return false;
    if (end <= m_nCommitted) return true;
    char* from = static_cast<char*>(m_pBase) + m_nCommitted;
    const std::size_t length = end - m_nCommitted;
    if (::mprotect(from, length, PROT_READ | PROT_WRITE) != 0) return false;
    // A kernel without MADV_POPULATE_WRITE (before 5.14) says EINVAL: the pages then come on
    // first touch. Any other refusal means the memory is not there.
    if (::madvise(from, length, MADV_POPULATE_WRITE) != 0 && errno != EINVAL) {
        ::mprotect(from, length, PROT_NONE);
        return false;
    }
    g_committed += length;
    m_nCommitted = end;
    return true;
}

}  // namespace platform
