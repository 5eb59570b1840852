/*
 * Copies a text into a shared block and prints it.
 */
#include "matchdata/SharedText.h"

#include <ostream>

SharedText::SharedText(std::string_view text) {
    if (text.empty()) return;
    auto copy = std::make_shared<const std::string>(text);
    // The view looks at the shared copy, never at the argument, whose bytes may go first.
    m_Text = *copy;
    m_pOwner = std::move(copy);
}

std::ostream& operator<<(std::ostream& out, const SharedText& text) { return out << text.m_Text; }
