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
template <typename Record>
class RecordPool {
public:
    static_assert(std::is_trivially_destructible_v<Record>);
    static constexpr std::size_t kCommitStep = 256 * 1024;

    // A zeroed record; none when memory is exhausted or the block is full.
    Record* Allocate() {
        if (!m_pBlock && !(m_pBlock = platform::PageBlock::Reserve(sizeof(Record) * kMaxCycles))) return nullptr;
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
    std::unique_ptr<platform::PageBlock> m_pBlock;
    std::size_t m_nUsed = 0;
};
