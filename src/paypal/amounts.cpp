#include "paypal/amounts.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace kavrel {

namespace {

    constexpr std::size_t max_whole_digits = 24;

    bool is_digit(char c) { return c >= '0' && c <= '9'; }

    // The value of a run of at most 38 decimal digits.
    Cents digits_value(std::string_view digits)
    {
        Cents value = 0;
        for (const char c : digits)
            value = value * 10 + (c - '0');
        return value;
    }

} // namespace

void normalize_amount(std::string& text)
{
    std::size_t kept = 0;
    for (const char c : text)
        if (c == '-' || is_digit(c))
            text[kept++] = c;
    // Shift the last two characters right to make room for the point.
    const std::size_t point = kept < 2 ? 0 : kept - 2;
    text.resize(kept + 1);
    for (std::size_t at = kept; at > point; --at)
        text[at] = text[at - 1];
    text[point] = '.';
}

std::string Remove_thousend_dot(std::string_view text)
{
    std::string normalised(text);
    normalize_amount(normalised);
    return normalised;
}

namespace {

    // The usual shape, as Remove_thousend_dot writes it: optional "-", up to 16 digits with a
    // "." before the last two (or fewer) of them. Read without building any text.
    bool plain_amount(std::string_view text, AmountValue& value)
    {
        std::size_t at = 0;
        const bool negative = !text.empty() && text[0] == '-';
        if (negative)
            at = 1;
        long long number = 0;
        std::size_t digits = 0;
        std::size_t decimals = 0;
        bool point = false;
        for (; at < text.size(); ++at) {
            const char c = text[at];
            if (is_digit(c)) {
                // Up to 16 digits leave room for the two decimals the result may still need.
                if (++digits > 16)
                    return false; // longer numbers take the general way
                number = number * 10 + (c - '0');
                if (point)
                    ++decimals;
            } else if (c == '.' && !point) {
                point = true;
            } else {
                return false;
            }
        }
        if (digits == 0 || decimals > 2)
            return false;
        if (decimals < 2)
            number *= decimals == 1 ? 10 : 100;
        value = { negative ? -Cents(number) : Cents(number), true };
        return true;
    }

    // The exponent of "e-3", "E+10" and the like at text[at], moving at past it; 0 when there is
    // none (a bare "e" is left over and makes the text no number).
    long long read_exponent(std::string_view text, std::size_t& at)
    {
        if (at >= text.size() || (text[at] != 'e' && text[at] != 'E'))
            return 0;
        std::size_t e = at + 1;
        bool negative = false;
        if (e < text.size() && (text[e] == '+' || text[e] == '-'))
            negative = text[e++] == '-';
        const std::size_t start = e;
        long long exponent = 0;
        while (e < text.size() && is_digit(text[e])) {
            exponent = std::min(exponent * 10 + (text[e] - '0'), 1'000'000LL);
            ++e;
        }
        if (e == start)
            return 0;
        at = e;
        return negative ? -exponent : exponent;
    }

    // whole.fraction x 10^exponent in cents, to the nearest hundredth; nullopt beyond the
    // digits an amount may have.
    std::optional<Cents> scaled_cents(
        std::string_view whole, std::string_view fraction, long long exponent)
    {
        std::string digits(whole);
        digits.append(fraction);
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
        if (digits.empty())
            return Cents(0);
        // cents = digits * 10^shift
        const long long shift = exponent - static_cast<long long>(fraction.size()) + 2;
        const long long length = static_cast<long long>(digits.size());
        if (length + shift > static_cast<long long>(max_whole_digits) + 2)
            return std::nullopt;
        Cents cents = 0;
        if (shift >= 0) {
            cents = digits_value(digits);
            for (long long i = 0; i < shift; ++i)
                cents *= 10;
            return cents;
        }
        const long long kept = length + shift;
        if (kept > 0)
            cents
                = digits_value(std::string_view(digits).substr(0, static_cast<std::size_t>(kept)));
        if (kept >= 0 && digits[static_cast<std::size_t>(kept)] >= '5')
            cents += 1; // nearest hundredth
        return cents;
    }

} // namespace

AmountValue amount_value(std::string_view text)
{
    if (AmountValue value; plain_amount(text, value))
        return value;

    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    const std::size_t whole_start = at;
    while (at < text.size() && is_digit(text[at]))
        ++at;
    const std::string_view whole = text.substr(whole_start, at - whole_start);
    std::string_view fraction;
    if (at < text.size() && text[at] == '.') {
        const std::size_t fraction_start = ++at;
        while (at < text.size() && is_digit(text[at]))
            ++at;
        fraction = text.substr(fraction_start, at - fraction_start);
    }
    if (whole.empty() && fraction.empty())
        return {};
    const long long exponent = read_exponent(text, at);
    if (at != text.size())
        return {};
    const auto cents = scaled_cents(whole, fraction, exponent);
    if (!cents)
        return {};
    return { negative ? -*cents : *cents, true };
}

std::string cents_digits(Cents value)
{
    if (value <= static_cast<Cents>(UINT64_MAX))
        return std::to_string(static_cast<std::uint64_t>(value));
    std::string digits;
    while (value > 0) {
        digits.push_back(static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    }
    std::reverse(digits.begin(), digits.end());
    return digits;
}

} // namespace kavrel
