#pragma once
#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

#include "matchdata/MatchLimits.h"
#include "platform/PageBlock.h"

// The cycle records of one log, one after the other in a block that has room for the store's
// longest match and is committed in steps as the log fills it: no allocation and no page
// fault per record. The pool owns its records; they all go together (Clear, or the pool's end).
// The last pool's block waits for the next one (the next log opened), whose records then land
// on pages already there, as freed heap memory goes to the next allocation. User-interface
// thread only.
template <typename Record>
class RecordPool {
public:
    static_assert(std::is_trivially_destructible_v<Record>);
    static constexpr std::size_t kCommitStep = 256 * 1024;

    RecordPool() = default;
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;
    // One block waits: a pool that ends while another one does (a log read while the one before
    // is still open) lets its block go.
    ~RecordPool() {
        if (m_pBlock && !Spare()) Spare() = std::move(m_pBlock);
    }

    // A zeroed record; none when memory is exhausted or the block is full.
    Record* Allocate() {
        if (!m_pBlock) m_pBlock = Spare() ? std::move(Spare()) : platform::PageBlock::Reserve(sizeof(Record) * kMaxCycles);
        if (!m_pBlock) return nullptr;
        const std::size_t end = (m_nUsed + 1) * sizeof(Record);
        if (end > m_pBlock->Committed() && !m_pBlock->Commit(std::min(end + kCommitStep, m_pBlock->Size())) &&
            !m_pBlock->Commit(end)) {
            return nullptr;
        }
        Record* record = new (static_cast<char*>(m_pBlock->Data()) + m_nUsed * sizeof(Record)) Record();
        ++m_nUsed;
        return record;
    }
    // Every record goes; their pages stay committed for the next ones.
    void Clear() { m_nUsed = 0; }

    std::size_t Count() const { return m_nUsed; }
    std::size_t CommittedBytes() const { return m_pBlock ? m_pBlock->Committed() : 0; }

    // The deleter of a record held by a slot: the pool owns it.
    struct Owned {
        void operator()(Record*) const noexcept {}
    };

private:
    static std::unique_ptr<platform::PageBlock>& Spare() {
        static std::unique_ptr<platform::PageBlock> spare;
        return spare;
    }

    std::unique_ptr<platform::PageBlock> m_pBlock;
    std::size_t m_nUsed = 0;
};
