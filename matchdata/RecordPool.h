#pragma once
#include <cstddef>
#include <new>
#include <type_traits>

#include "matchdata/MatchLimits.h"
#include "platform/PageSlots.h"

// The cycle records of one log, one after the other on page blocks that grow with the log
// (platform::PageSlots): no allocation and no page fault per record. The pool owns its
// records; they all go together (Clear, or the pool's end), and their pages then wait for the
// next log's records. User-interface thread only.
template <typename Record>
class RecordPool {
public:
    static_assert(std::is_trivially_destructible_v<Record>);

    RecordPool() : m_Slots(sizeof(Record), alignof(Record)) {}

    // A zeroed record; none when memory is exhausted or the pool holds the store's longest match.
    Record* Allocate() {
        if (m_Slots.Count() >= static_cast<std::size_t>(kMaxCycles)) return nullptr;
        void* slot = m_Slots.Take();
        return slot ? new (slot) Record() : nullptr;
    }
    // Every record goes; their pages stay for the next ones.
    void Clear() { m_Slots.Rewind(); }

    std::size_t Count() const { return m_Slots.Count(); }
    std::size_t CommittedBytes() const { return m_Slots.CommittedBytes(); }

    // The deleter of a record held by a slot: the pool owns it.
    struct Owned {
        void operator()(Record*) const noexcept {}
    };

private:
    platform::PageSlots m_Slots;
};
