#pragma once
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

// A text that many holders share without copying it: a view into a block that shared
// ownership keeps alive for as long as one of them holds it.
class SharedText {
public:
    SharedText() = default;
    // A copy of the text, held by this value alone.
    explicit SharedText(std::string_view text);
    // A piece of a block that owner keeps alive.
    SharedText(std::shared_ptr<const void> owner, std::string_view text)
        : m_pOwner(std::move(owner)), m_Text(text) {}

    std::string_view view() const { return m_Text; }
    std::string str() const { return std::string(m_Text); }
    std::size_t size() const { return m_Text.size(); }
    bool empty() const { return m_Text.empty(); }

    friend bool operator==(const SharedText& a, std::string_view b) { return a.m_Text == b; }
    friend std::ostream& operator<<(std::ostream& out, const SharedText& text);

private:
    std::shared_ptr<const void> m_pOwner;
    std::string_view m_Text;
};
