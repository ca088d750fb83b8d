#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kavrel {

// Money in hundredths. Wide enough that no sum over any file can overflow.
__extension__ typedef __int128 Cents;

// std::hash has no __int128 in strict ISO mode; balances fit in 64 bits in all but made-up files,
// and the fold keeps the high half for those.
struct CentsHash {
    std::size_t operator()(Cents value) const noexcept
    {
        __extension__ typedef unsigned __int128 Bits;
        const auto bits = static_cast<Bits>(value);
        return std::hash<std::uint64_t> {}(static_cast<std::uint64_t>(bits ^ (bits >> 64)));
    }
};

struct AmountValue {
    Cents cents = 0;
    bool valid = false;
};

// Keeps "-" and the digits of an amount as written in the CSV file and puts "." before the
// last two of them: "1.234,56" and "1,234.56" both give "1234.56", "12" gives ".12".
std::string Remove_thousend_dot(std::string_view text);
// Remove_thousend_dot in place.
void normalize_amount(std::string& text);

// The value of a number text (blanks, sign, digits, optional "." and decimals, optional
// exponent, nothing after), rounded to the hundredth. Not valid, and 0, for anything else
// and for numbers of more than 24 whole digits.
AmountValue amount_value(std::string_view text);

// Decimal digits of a non-negative whole number.
std::string cents_digits(Cents value);

} // namespace kavrel
