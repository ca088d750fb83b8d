/*
 * Reads dates, times and amounts from text, and works out from a series of sample texts which date
 * order and decimal mark they were written with. The parsers try a quick way for the usual shapes
 * first and hand over to a full parse when that declines, so a quick refusal is not yet an error.
 * Dates are read in two steps: the text is split into three digit runs without deciding their
 * meaning, then an order turns the runs into a checked calendar date. The two guess classes gather
 * evidence over repeated note() calls by trying the same parsing code on each sample. Their
 * results supply the order and the mark that the parsers need.
 */
#include "paypal/value_forms.h"

#include <bit>

namespace kavrel {

namespace {

    bool is_digit(char c) { return c >= '0' && c <= '9'; }
    // The digit c stands for; 10 or more when c is no digit.
    unsigned digit_of(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0'; }
    // Whether p[at] is a digit for each at; no branch on each.
    template <class... At> [[gnu::always_inline]] inline bool all_digits(const char* p, At... at)
    {
        // The single & evaluates every operand, so every p[at] is read even after a mismatch;
        // callers must check the length first.
        return ((digit_of(p[at]) <= 9) & ...);
    }
    // Only space and tab count: line breaks and no-break spaces are not trimmed from any value.
    bool is_blank(char c) { return c == ' ' || c == '\t'; }

    // The three digit runs of a date text as written, before any order is applied.
    struct DateParts {
        // The numbers in the order written, so "03/04/2024" gives 3, 4, 2024 whichever of the
        // first two is the day.
        std::int32_t value[3] = {};
        // The lengths are kept because the numbers lose them: they tell a year from a day, "24"
        // from "0024" and "5" from "05".
        std::size_t digits[3] = {};
        char separator = 0;
    };

    bool is_date_separator(char c) { return c == '-' || c == '.' || c == '/'; }

    // Splits a date text of a supported shape; the date itself is not checked yet.
    bool split_date(std::string_view text, DateParts& parts)
    {
        std::size_t at = 0;
        while (at < text.size() && is_blank(text[at]))
            ++at;
        for (int part = 0; part < 3; ++part) {
            std::int32_t value = 0;
            std::size_t digits = 0;
            for (; at < text.size() && is_digit(text[at]); ++at) {
                // Stopping at the fifth digit also keeps value below 10000, so it cannot overflow.
                if (++digits > 4)
                    return false;
                value = value * 10 + (text[at] - '0');
            }
            if (digits == 0)
                return false;
            parts.value[part] = value;
            parts.digits[part] = digits;
            // No separator follows the third run; what may follow it is checked after the loop.
            if (part == 2)
                break;
            // The end test must come first, as text[at] would otherwise read past the view.
            if (at == text.size() || !is_date_separator(text[at]))
                return false;
            if (part == 0)
                parts.separator = text[at];
            else if (text[at] != parts.separator)
                return false;
            ++at;
        }
        if (at < text.size()) {
            // A blank may part the date from its time; anything glued to the date spoils it.
            if (!is_blank(text[at]))
                return false;
            // Blanks alone after the date leave rest empty and are accepted; anything else must be
            // a complete time.
            const std::string_view rest = trim_blanks(text.substr(at));
            if (!rest.empty() && !parse_time(rest))
                return false;
        }
        const auto day_or_month = [](std::size_t digits) { return digits == 1 || digits == 2; };
        // Only three patterns of lengths get through: "1/5/24" (1, 1, 2) and "01/05/2024" (2, 2,
        // 4) end in the year, "2024-1-5" (4, 1, 1) starts with it. A first run of four digits
        // therefore means year first, which the code after this relies on.
        const bool year_last = day_or_month(parts.digits[0]) && day_or_month(parts.digits[1])
            && (parts.digits[2] == 2 || parts.digits[2] == 4);
        const bool year_first = parts.digits[0] == 4 && day_or_month(parts.digits[1])
            && day_or_month(parts.digits[2]);
        return year_last || year_first;
    }

    bool is_leap_year(std::int32_t year)
    {
        // So 2024 and 2000 are leap years and 1900 is not.
        return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    }

    // month must be 1 to 12, because it indexes the table; date_from_parts tests that range
    // earlier in the same condition.
    std::int32_t days_in_month(std::int32_t year, std::int32_t month)
    {
        static constexpr std::int32_t days[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
        return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
    }

    // Applies an order to the split runs and gives nothing when the order does not suit their
    // lengths or the day does not exist, such as 30 February. note() depends on these refusals to
    // rule orders out.
    [[gnu::always_inline]] inline std::optional<CalendarDate> date_from_parts(
        const DateParts& parts, DateOrder order)
    {
        const bool year_first = parts.digits[0] == 4;
        CalendarDate date;
        switch (order) {
        case DateOrder::year_month_day:
            if (!year_first)
                return std::nullopt;
            date = { parts.value[0], parts.value[1], parts.value[2] };
            break;
        case DateOrder::day_month_year:
        case DateOrder::month_day_year: {
            if (year_first)
                return std::nullopt;
            std::int32_t year = parts.value[2];
            // Two-digit years run from 1970 to 2069: "69" becomes 2069 and "70" becomes 1970. A
            // year written with four digits is taken as it stands.
            if (parts.digits[2] == 2)
                year += year < 70 ? 2000 : 1900;
            const bool day_first = order == DateOrder::day_month_year;
            // The fields are year, month, day: "03/04/2024" gives 2024, 4, 3 with the day first
            // and 2024, 3, 4 with the month first.
            date = { year, parts.value[day_first ? 1 : 0], parts.value[day_first ? 0 : 1] };
            break;
        }
        case DateOrder::unknown:
            return std::nullopt;
        }
        // Year 0000 is no calendar year; a file writing it is damaged.
        if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1
            || date.day > days_in_month(date.year, date.month))
            return std::nullopt;
        return date;
    }

    // The bit's position is the enumerator's value, which DateFormGuess::form() turns back into
    // the order.
    unsigned order_bit(DateOrder order) { return 1u << static_cast<unsigned>(order); }

    // Reads exactly two digits at text[at].
    bool two_digits(std::string_view text, std::size_t at, std::int32_t& value)
    {
        // The length test guards both reads, and value is left untouched on failure.
        if (at + 2 > text.size() || !is_digit(text[at]) || !is_digit(text[at + 1]))
            return false;
        value = (text[at] - '0') * 10 + (text[at + 1] - '0');
        return true;
    }

} // namespace

// The result views the same memory as text; a text of blanks only gives an empty view.
std::string_view trim_blanks(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && is_blank(text[begin]))
        ++begin;
    while (end > begin && is_blank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

namespace {

    // split_date for the common shapes DD-MM-YYYY and YYYY-MM-DD (any one separator, ten
    // characters, nothing around); false for any other text. Every row has a date: the digits
    // are read without a loop.
    bool split_ten_character_date(std::string_view text, DateParts& parts)
    {
        // The fixed positions read below all lie within ten characters, so this test has to stay
        // first.
        if (text.size() != 10)
            return false;
        const char* const p = text.data();
        // Does not check its digits: call it only once all_digits has passed for the positions it
        // reads.
        const auto pair
            = [p](std::size_t at) { return digit_of(p[at]) * 10 + digit_of(p[at + 1]); };
        // A separator at position 4 rules out the other shape, which needs a digit there, so a
        // failure inside this branch is final for the quick way.
        if (is_date_separator(p[4]) && p[4] == p[7]) {
            if (!all_digits(p, 0, 1, 2, 3, 5, 6, 8, 9))
                return false;
            // For "2024-03-09" the pairs are 20 and 24, joined to 2024, then 3 and 9.
            parts = { { static_cast<std::int32_t>(pair(0) * 100 + pair(2)),
                          static_cast<std::int32_t>(pair(5)), static_cast<std::int32_t>(pair(8)) },
                { 4, 2, 2 }, p[4] };
            return true;
        }
        if (!is_date_separator(p[2]) || p[5] != p[2] || !all_digits(p, 0, 1, 3, 4, 6, 7, 8, 9))
            return false;
        // For "09.03.2024" the runs stay in written order: 9, 3, then 20 and 24 joined to 2024.
        parts = { { static_cast<std::int32_t>(pair(0)), static_cast<std::int32_t>(pair(3)),
                      static_cast<std::int32_t>(pair(6) * 100 + pair(8)) },
            { 2, 2, 4 }, p[2] };
        return true;
    }

} // namespace

std::optional<CalendarDate> parse_date(std::string_view text, DateOrder order)
{
    DateParts parts;
    // The quick split writes parts only on success, so split_date starts from untouched parts.
    if (!split_ten_character_date(text, parts) && !split_date(text, parts))
        return std::nullopt;
    return date_from_parts(parts, order);
}

// Takes one date text as evidence. It returns false, with the guess unchanged, when the text is no
// date or fits none of the orders still possible.
bool DateFormGuess::note(std::string_view text)
{
    DateParts parts;
    if (!split_date(text, parts))
        return false;
    // Collects every order that makes a real date of this text: "03/04/2024" can be read with the
    // day or the month first, "25/04/2024" only with the day first.
    unsigned readable = 0;
    for (const DateOrder order :
        { DateOrder::day_month_year, DateOrder::month_day_year, DateOrder::year_month_day })
        if (date_from_parts(parts, order))
            readable |= order_bit(order);
    // Testing before narrowing keeps the set from becoming empty: once "25/04/2024" has left only
    // day first, "04/25/2024" is refused and the set stays.
    if ((readable & possible_orders_) == 0)
        return false;
    possible_orders_ &= readable;
    noted_ = true;

    if (separator_ == 0)
        separator_ = parts.separator;
    else if (parts.separator != separator_)
        separators_mixed_ = true;
    const bool year_first = parts.digits[0] == 4;
    // Day and month are runs 1 and 2 when the year leads, otherwise runs 0 and 1; which of the two
    // is the day does not matter here.
    const std::size_t day_month_digits[2]
        = { parts.digits[year_first ? 1 : 0], parts.digits[year_first ? 2 : 1] };
    // A single unpadded day or month settles this for good, while "12" alone cannot show whether
    // padding is used.
    if (day_month_digits[0] != 2 || day_month_digits[1] != 2)
        padded_ = false;
    const std::size_t year_digits = parts.digits[year_first ? 0 : 2];
    (year_digits == 2 ? any_two_digit_year_ : any_four_digit_year_) = true;
    return true;
}

bool DateFormGuess::decided() const { return std::has_single_bit(possible_orders_); }

DateForm DateFormGuess::form(DateOrder fallback) const
{
    DateForm form;
    // With one bit left, the count of zeros below it is the enumerator's value, the reverse of
    // order_bit. With several left, the caller's fallback decides.
    form.order = decided() ? static_cast<DateOrder>(std::countr_zero(possible_orders_)) : fallback;
    form.separator = separators_mixed_ ? '\0' : separator_;
    form.padded = padded_;
    // One four-digit year among the samples is enough to report four-digit years.
    form.two_digit_year = any_two_digit_year_ && !any_four_digit_year_;
    return form;
}

std::string describe_date_form(const DateForm& form)
{
    // Mixed separators still need one to show the order with.
    const char separator = form.separator == 0 ? '/' : form.separator;
    const std::string day = form.padded ? "DD" : "D";
    const std::string month = form.padded ? "MM" : "M";
    const std::string year = form.two_digit_year ? "YY" : "YYYY";
    switch (form.order) {
    case DateOrder::day_month_year:
        return day + separator + month + separator + year;
    case DateOrder::month_day_year:
        return month + separator + day + separator + year;
    case DateOrder::year_month_day:
        // The parentheses matter: "YYYY" + separator would add a char to a pointer instead of
        // joining text. The year is fixed at four letters because split_date takes a leading year
        // only with four digits.
        return "YYYY" + (separator + month) + separator + day;
    case DateOrder::unknown:
        break;
    }
    return {};
}

// Gives the seconds since midnight, 0 to 86399; seconds may be left out, so "13:05" gives 47100.
std::optional<std::int32_t> parse_time(std::string_view text)
{
    // HH:MM:SS, as nearly every row writes it.
    if (text.size() == 8 && text[2] == ':' && text[5] == ':') {
        const char* const p = text.data();
        // The sums are made before the digits are checked. A non-digit gives a meaningless but
        // well-defined unsigned number, which is used only if all_digits passes. " 9:05:07" fails
        // there because of its blank and is then read by the code below as 32707.
        const unsigned hours = digit_of(p[0]) * 10 + digit_of(p[1]);
        const unsigned minutes = digit_of(p[3]) * 10 + digit_of(p[4]);
        const unsigned seconds = digit_of(p[6]) * 10 + digit_of(p[7]);
        if (all_digits(p, 0, 1, 3, 4, 6, 7) && hours <= 23 && minutes <= 59 && seconds <= 59)
            return static_cast<std::int32_t>(hours * 3600 + minutes * 60 + seconds);
    }
    text = trim_blanks(text);
    std::size_t at = 0;
    std::int32_t hours = 0;
    // Reading up to three digits lets the next test refuse a three-digit hour while keeping the
    // number small.
    for (; at < text.size() && at < 3 && is_digit(text[at]); ++at)
        hours = hours * 10 + (text[at] - '0');
    if (at == 0 || at > 2 || at == text.size() || text[at] != ':')
        return std::nullopt;
    std::int32_t minutes = 0;
    if (!two_digits(text, at + 1, minutes))
        return std::nullopt;
    // Passes the colon and both minute digits, to the end of the text or the second colon.
    at += 3;
    std::int32_t seconds = 0;
    if (at < text.size()) {
        // The seconds must end the text, so a fraction or a suffix such as "PM" makes it no time.
        if (text[at] != ':' || !two_digits(text, at + 1, seconds) || at + 3 != text.size())
            return std::nullopt;
    }
    if (hours > 23 || minutes > 59 || seconds > 59)
        return std::nullopt;
    return hours * 3600 + minutes * 60 + seconds;
}

namespace {

    // Only point and comma can be a decimal mark; the others can only part thousands. no_break and
    // narrow are the UTF-8 forms of U+00A0 and U+202F, two and three bytes long.
    enum class Separator : unsigned char { point, comma, apostrophe, blank, no_break, narrow };

    // The width in bytes of the amount separator at text[at], 0 when there is none.
    std::size_t separator_at(std::string_view text, std::size_t at, Separator& kind)
    {
        // at may not exceed the text's size. kind is set only when the width returned is not 0.
        const std::string_view rest = text.substr(at);
        if (rest.starts_with('.'))
            kind = Separator::point;
        else if (rest.starts_with(','))
            kind = Separator::comma;
        else if (rest.starts_with('\''))
            kind = Separator::apostrophe;
        else if (rest.starts_with(' '))
            kind = Separator::blank;
        else if (rest.starts_with("\xC2\xA0"))
            return kind = Separator::no_break, 2;
        else if (rest.starts_with("\xE2\x80\xAF"))
            return kind = Separator::narrow, 3;
        else
            return 0;
        return 1;
    }

    // With the mark unknown, three digits after a mark make a thousands group.
    bool is_decimal_separator(Separator kind, DecimalMark mark, std::size_t digits_after)
    {
        const DecimalMark kind_mark = kind == Separator::comma ? DecimalMark::comma
            : kind == Separator::point                         ? DecimalMark::point
                                                               : DecimalMark::unknown;
        if (kind_mark == DecimalMark::unknown)
            return false;
        if (mark != DecimalMark::unknown)
            return kind_mark == mark;
        // So with the mark unknown "1.234" is read as 1234 and "1.23" as one and 23 hundredths.
        return digits_after != 3;
    }

} // namespace

namespace {

    // parse_amount for the shape nearly every amount has, with the mark known: an optional "-",
    // digits in groups of three parted by the other mark (or not grouped), then optionally the
    // mark and one or two digits, at most 16 whole digits. False for anything else, which
    // parse_amount then reads in full.
    [[gnu::always_inline]] inline bool quick_amount(
        std::string_view text, DecimalMark mark, Cents& value)
    {
        // An unknown mark would be treated as a point here, which is why parse_amount keeps it
        // out.
        const char decimal = mark == DecimalMark::comma ? ',' : '.';
        const char thousands = mark == DecimalMark::comma ? '.' : ',';
        const char* const p = text.data();
        const std::size_t size = text.size();
        // Both the position of the first digit and, further down, the sign: 1 means negative. A
        // leading "+" is left to the full parse.
        const std::size_t start = size != 0 && p[0] == '-' ? 1 : 0;
        std::size_t whole_end = size;
        unsigned fraction = 0;
        // The size test leaves room for at least one whole digit before the mark and two fraction
        // digits.
        if (size >= start + 4 && p[size - 3] == decimal) {
            const unsigned tens = digit_of(p[size - 2]);
            const unsigned ones = digit_of(p[size - 1]);
            if (tens > 9 || ones > 9)
                return false;
            fraction = tens * 10 + ones;
            whole_end = size - 3;
        } else if (size >= start + 3 && p[size - 2] == decimal) {
            const unsigned tens = digit_of(p[size - 1]);
            if (tens > 9)
                return false;
            // A lone fraction digit counts tenths: "1.5" has 50 cents.
            fraction = tens * 10;
            whole_end = size - 2;
        }
        const std::size_t length = whole_end - start;
        if (length == 0 || length > 20)
            return false;
        // Thousands marks stand every fourth place from the right, never first.
        std::uint64_t whole = 0;
        // Counted so that missing marks are noticed after the loop, which checks only the places
        // of those present.
        std::size_t marks = 0;
        for (std::size_t at = start; at < whole_end; ++at) {
            const unsigned digit = digit_of(p[at]);
            if (digit <= 9) {
                // Twenty digits can wrap this unsigned number, but the limit of 16 digits below
                // then discards it.
                whole = whole * 10 + digit;
                continue;
            }
            // In "1.234.567" the marks stand 8 and 4 characters before the end, both multiples of
            // four.
            if (p[at] != thousands || at == start || (whole_end - at) % 4 != 0)
                return false;
            ++marks;
        }
        // Grouping is all or nothing: "1234567.890" has one mark where its 11 characters call for
        // two. A length divisible by four means a first group of four digits, as in "1234.567".
        if (marks != 0 && (marks != (length - 1) / 4 || length % 4 == 0))
            return false;
        if (length - marks > 16)
            return false;
        // With at most 16 whole digits the result stays below 10 to the power of 18.
        const Cents cents = Cents(whole) * 100 + fraction;
        value = start != 0 ? -cents : cents;
        return true;
    }

} // namespace

namespace {

    // parse_amount for every shape; apart, so that the quick way saves no registers for it.
    [[gnu::noinline]] std::optional<Cents> parse_amount_in_full(
        std::string_view text, DecimalMark mark)
    {
        constexpr int max_whole_digits = 24;
        text = trim_blanks(text);
        std::size_t at = 0;
        bool negative = false;
        // Steps over either sign but notes only the minus; a blank after the sign is then refused,
        // as a digit must come next.
        if (at < text.size() && (text[at] == '-' || text[at] == '+'))
            negative = text[at++] == '-';

        Cents whole = 0;
        int significant_digits = 0;
        const auto add_digit = [&](char c) {
            // Leading zeros are not counted, so any number of them passes; the 25th counted digit
            // fails the whole amount.
            if ((significant_digits > 0 || c != '0') && ++significant_digits > max_whole_digits)
                return false;
            whole = whole * 10 + (c - '0');
            return true;
        };
        const std::size_t first_group_start = at;
        for (; at < text.size() && is_digit(text[at]); ++at)
            if (!add_digit(text[at]))
                return std::nullopt;
        // Kept for the first thousands mark, which may follow at most three digits; "1234.567" is
        // refused there. At least one digit is required, so ".50" is no amount.
        const std::size_t first_group = at - first_group_start;
        if (first_group == 0)
            return std::nullopt;

        bool grouped = false;
        // Has no meaning until grouped is true.
        Separator thousands = Separator::point;
        Cents fraction = 0;
        while (at < text.size()) {
            Separator kind;
            const std::size_t width = separator_at(text, at, kind);
            if (width == 0)
                return std::nullopt;
            const std::size_t digits_start = at + width;
            std::size_t digits_end = digits_start;
            while (digits_end < text.size() && is_digit(text[digits_end]))
                ++digits_end;
            const std::size_t digits = digits_end - digits_start;
            const bool reaches_end = digits_end == text.size();
            if (is_decimal_separator(kind, mark, digits)) {
                // The fraction must be one or two digits at the very end. With point as the known
                // mark "1.234" fails here and is not taken for 1234. With the mark unknown
                // "1.234.56" fails because its point already parted thousands.
                if (digits < 1 || digits > 2 || !reaches_end || (grouped && kind == thousands))
                    return std::nullopt;
                fraction = text[digits_start] - '0';
                fraction
                    = digits == 2 ? fraction * 10 + (text[digits_start + 1] - '0') : fraction * 10;
                break;
            }
            // Each thousands separator is followed by a full group of three, and all are alike.
            if (digits != 3 || (grouped ? kind != thousands : first_group > 3))
                return std::nullopt;
            grouped = true;
            thousands = kind;
            for (std::size_t d = digits_start; d < digits_end; ++d)
                if (!add_digit(text[d]))
                    return std::nullopt;
            at = digits_end;
        }
        // "-1 234,5" arrives with whole 1234 and fraction 50 and gives -123450.
        const Cents cents = whole * 100 + fraction;
        return negative ? -cents : cents;
    }

} // namespace

// Gives the amount in hundredths, or nothing for a text that is no amount, an empty one included.
std::optional<Cents> parse_amount(std::string_view text, DecimalMark mark)
{
    if (Cents value = 0; mark != DecimalMark::unknown && quick_amount(text, mark, value))
        return value;
    return parse_amount_in_full(text, mark);
}

// Returns false only when the text contradicts the mark already found; a text that tells nothing
// returns true.
bool DecimalMarkGuess::note(std::string_view text)
{
    text = trim_blanks(text);
    const std::size_t last_point = text.rfind('.');
    const std::size_t last_comma = text.rfind(',');
    const bool has_point = last_point != std::string_view::npos;
    const bool has_comma = last_comma != std::string_view::npos;
    DecimalMark evidence = DecimalMark::unknown;
    if (has_point && has_comma) {
        // The later of the two marks is the decimal one: "1,234.56" points to the point,
        // "1.234,56" to the comma.
        evidence = last_point > last_comma ? DecimalMark::point : DecimalMark::comma;
    } else if (has_point || has_comma) {
        const std::size_t mark_at = has_point ? last_point : last_comma;
        // The first and last place of the mark are the same, so it occurs once; "1,234,567" tells
        // nothing.
        const bool single = text.find(text[mark_at]) == mark_at;
        std::size_t digits = 0;
        for (std::size_t at = mark_at + 1; at < text.size() && is_digit(text[at]); ++at)
            ++digits;
        // Three digits after a lone mark are a thousands group in either kind of file.
        if (single && (digits == 1 || digits == 2) && mark_at + 1 + digits == text.size())
            evidence = has_point ? DecimalMark::point : DecimalMark::comma;
    }
    // Only a text that reads as an amount in that form tells anything about the file.
    if (evidence == DecimalMark::unknown || !parse_amount(text, evidence))
        return true;
    // The first evidence fixes the mark; later texts can only agree with it or set mixed_.
    if (mark_ == DecimalMark::unknown)
        mark_ = evidence;
    if (mark_ == evidence)
        return true;
    mixed_ = true;
    return false;
}

bool DecimalMarkGuess::decided() const { return mark_ != DecimalMark::unknown; }

bool DecimalMarkGuess::mixed() const { return mixed_; }

// Stays unknown until a text gives evidence, and remains the first mark found even when later
// texts disagree, so mixed() has to be asked separately.
DecimalMark DecimalMarkGuess::mark() const { return mark_; }

} // namespace kavrel
