/*
 * Stores message texts in heap blocks, each text found through a span of block, offset and length.
 * AppendElsewhere extends a span by growing its block or by moving the text to a new block, and
 * then gives back the spare room of the block before. Spans name blocks by index, so an emptied
 * block keeps its place in the list.
 */
#include "matchdata/MessageTexts.h"

#include <limits>
#include <new>

namespace {

// Offsets and lengths count in 32 bits.
constexpr std::size_t kMaxBytes = std::numeric_limits<std::uint32_t>::max();

}  // namespace

MessageTexts::MessageTexts(const MessageTexts& other) {
    m_Blocks.reserve(other.m_Blocks.size());
    for (const Block& from : other.m_Blocks) {
        Block& to = m_Blocks.emplace_back();
        // An empty block is still added, so that block indexes mean the same in the copy.
        if (from.size == 0) continue;
        if (!Resize(to, from.size)) throw std::bad_alloc();
        std::memcpy(to.bytes.get(), from.bytes.get(), from.size);
        to.size = from.size;
    }
}

bool MessageTexts::Resize(Block& block, std::size_t capacity) {
    void* bytes = std::realloc(block.bytes.get(), capacity);
    if (!bytes) return false;
    (void)block.bytes.release();
    // The old pointer had to be released first, because realloc has already freed or reused it.
    // When realloc fails, the block stays as it was.
    block.bytes.reset(static_cast<char*>(bytes));
    block.capacity = capacity;
    return true;
}

bool MessageTexts::AppendElsewhere(TextSpan& span, std::string_view text) {
    const std::size_t needed = span.length + text.size();
    if (needed > kMaxBytes) return false;
    const bool last = span.length != 0 && IsLast(span);
    if (last && span.offset == 0) {
        // The cycle's text fills its block alone: the block grows.
        Block& block = m_Blocks.back();
        // From a capacity of 1000, a need of 1500 asks for 2000 and a need of 2500 for 2500. If
        // the larger request fails, the exact size is tried.
        const std::size_t doubled = block.capacity < kMaxBytes / 2 ? 2 * block.capacity : kMaxBytes;
        if (!Resize(block, doubled > needed ? doubled : needed) && !Resize(block, needed)) return false;
    } else {
        // A new block, with the span's text so far moved to its start.
        std::size_t capacity = needed > kBlockSize / 2 ? 2 * needed : kBlockSize;
        if (capacity > kMaxBytes) capacity = kMaxBytes;
        try {
            m_Blocks.emplace_back();
        } catch (const std::bad_alloc&) {
            return false;
        }
        Block& block = m_Blocks.back();
        if (!Resize(block, capacity)) {
            m_Blocks.pop_back();
            return false;
        }
        if (span.length != 0) {
            const Block& from = m_Blocks[span.block];
            std::memcpy(block.bytes.get(), from.bytes.get() + span.offset, span.length);
            // A span that ended its block leaves no bytes behind: the block ends before it.
            if (last) m_Blocks[span.block].size = span.offset;
        }
        block.size = span.length;
        span.block = static_cast<std::uint32_t>(m_Blocks.size() - 1);
        span.offset = 0;
        if (m_Blocks.size() >= 2) TrimBlock(m_Blocks[m_Blocks.size() - 2]);
    }
    Block& block = m_Blocks.back();
    // The text must not lie in these blocks, since the resizing above can move or free their
    // bytes.
    std::memcpy(block.bytes.get() + block.size, text.data(), text.size());
    block.size += text.size();
    span.length = static_cast<std::uint32_t>(needed);
    return true;
}

void MessageTexts::TrimBlock(Block& block) {
    if (block.size == block.capacity) return;
    if (block.size == 0) {
        block.bytes.reset();
        block.capacity = 0;
        return;
    }
    // If the shrink fails, the block keeps its bytes and capacity, so the result can be ignored.
    Resize(block, block.size);
}

void MessageTexts::Trim() {
    // Earlier blocks were trimmed when the next one was started.
    if (!m_Blocks.empty()) TrimBlock(m_Blocks.back());
}

std::size_t MessageTexts::Size() const {
    std::size_t bytes = 0;
    for (const Block& block : m_Blocks) bytes += block.size;
    return bytes;
}

std::size_t MessageTexts::Capacity() const {
    std::size_t bytes = 0;
    for (const Block& block : m_Blocks) bytes += block.capacity;
    return bytes;
}
