#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

namespace lc::console {

// An entry whose text is not a whole number. It ends the handler that reads the entry, so the
// commands before it stay sent and none after it goes out.
class NumberFieldError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

// The value field for an entry's text: blanks at both ends removed, then a whole decimal number
// with an optional sign, zero-filled to at least four characters ("7" -> "0007", "-5" -> "-005",
// "500000" -> "500000"). Nothing for a blank entry, whose command is skipped. With timer_limit the
// number is capped at TIMER_US_MAX; no other bound applies, since limiting is the controller's
// business. Throws NumberFieldError for any other text.
std::optional<QString> number_field(const QString &entry_text, bool timer_limit);

} // namespace lc::console
