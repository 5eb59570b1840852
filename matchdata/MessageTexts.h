#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "matchdata/SharedText.h"

// Where one cycle's text lies in the message texts of a log.
struct TextSpan {
    std::uint32_t block = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

// The board-message texts of a log, each cycle's text in one piece, every text kept once. A
// log adds its messages cycle after cycle, so they go one after the other into blocks of
// kBlockSize bytes (the heap hands such blocks back to the next log); a cycle's text that
// outgrows its block moves, whole, into the next one.
class MessageTexts {
public:
    static constexpr std::size_t kBlockSize = 120 * 1024;

    MessageTexts() = default;
    MessageTexts(const MessageTexts& other);
    MessageTexts& operator=(const MessageTexts&) = delete;

    // Adds text at the end of a cycle's span. False when memory is exhausted (nothing changes).
    bool Append(TextSpan& span, std::string_view text) {
        if (!m_Blocks.empty() && text.size() <= m_Blocks.back().capacity - m_Blocks.back().size &&
            (span.length == 0 || IsLast(span))) {
            Block& last = m_Blocks.back();
            if (span.length == 0) span = {static_cast<std::uint32_t>(m_Blocks.size() - 1), static_cast<std::uint32_t>(last.size), 0};
            if (!text.empty()) std::memcpy(last.bytes.get() + last.size, text.data(), text.size());
            last.size += text.size();
            span.length = static_cast<std::uint32_t>(span.length + text.size());
            return true;
        }
        return text.empty() || AppendElsewhere(span, text);
    }
    // Empties every block.
    void Clear() { m_Blocks.clear(); }
    // Gives back the room beyond the texts.
    void Trim();

    std::string_view View(TextSpan span) const {
        return span.length == 0 ? std::string_view() : std::string_view(m_Blocks[span.block].bytes.get() + span.offset, span.length);
    }
    // Bytes the cycles' texts take in the blocks (with any left behind by a move), and bytes
    // the blocks hold.
    std::size_t Size() const;
    std::size_t Capacity() const;

private:
    struct Free {
        void operator()(char* p) const noexcept { std::free(p); }
    };
    struct Block {
        std::unique_ptr<char, Free> bytes;
        std::size_t size = 0;
        std::size_t capacity = 0;
    };

    bool IsLast(TextSpan span) const {
        return span.block + 1 == m_Blocks.size() && span.offset + span.length == m_Blocks.back().size;
    }
    // Append when the text does not fit where the span ends.
    bool AppendElsewhere(TextSpan& span, std::string_view text);
    static bool Resize(Block& block, std::size_t capacity);
    // Gives back a block's room beyond its texts.
    static void TrimBlock(Block& block);

    std::vector<Block> m_Blocks;
};

// Message texts that the match store's cycles share instead of copying them. A text handed
// out never changes under its holder: texts still shared are copied before they change and
// are left to their holders, not emptied.
class SharedMessageTexts {
public:
    SharedMessageTexts() : m_pTexts(std::make_shared<MessageTexts>()) {}

    // False when memory is exhausted; std::bad_alloc when a copy cannot be made.
    bool Append(TextSpan& span, std::string_view text) { return Writable().Append(span, text); }
    void Clear() {
        if (m_pTexts.use_count() > 1) {
            m_pTexts = std::make_shared<MessageTexts>();
        } else {
            m_pTexts->Clear();
        }
    }
    void Trim() {
        if (m_pTexts.use_count() == 1) m_pTexts->Trim();
    }
    std::string_view View(TextSpan span) const { return m_pTexts->View(span); }
    SharedText Share(TextSpan span) const {
        const std::string_view text = View(span);
        return text.empty() ? SharedText() : SharedText(m_pTexts, text);
    }

private:
    // Stays for a player changed after a fill (its AddMessage and Reset are public); a load never is.
    MessageTexts& Writable() {
        if (m_pTexts.use_count() > 1) m_pTexts = std::make_shared<MessageTexts>(*m_pTexts);
        return *m_pTexts;
    }

    std::shared_ptr<MessageTexts> m_pTexts;
};
