#pragma once

#include "paypal/amounts.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavrel {

struct CalendarDate {
    std::int32_t year = 0; // four digits
    std::int32_t month = 0; // 1-12
    std::int32_t day = 0; // 1-31, valid for the month and year (leap years)
    auto operator<=>(const CalendarDate&) const = default;
};

// text without the blanks and tabs around it.
std::string_view trim_blanks(std::string_view text);

enum class DateOrder { unknown, day_month_year, month_day_year, year_month_day };

// How a file writes its dates, decided from the dates themselves.
struct DateForm {
    DateOrder order = DateOrder::unknown;
    char separator = 0; // '-', '.' or '/', the one the file uses ('\0' when mixed)
    bool padded = true; // every day and month had two digits
    bool two_digit_year = false; // years written with two digits (09/01/11)
};

// Collects evidence about the date order from a file's date texts.
class DateFormGuess {
public:
    // Notes one date text. Returns false when the text is no date in any supported form
    // (three runs of 1-2 / 1-2 / 2 or 4 digits, or 4 / 1-2 / 1-2 digits, parted by one of
    // "-", ".", "/"; blanks around it allowed; a time after a blank is ignored), or when it
    // contradicts what earlier texts fixed (a first part above 12 after a second part above 12,
    // a year-first text in a day-first file, ...).
    bool note(std::string_view text);
    // True once the texts seen fix the order: a four-digit first part (year first), a first
    // part above 12 (day first), a second part above 12 (month first).
    bool decided() const;
    // Some text noted so far was a date.
    bool noted() const { return noted_; }
    // The form: the decided order, else fallback (the caller passes the header language's
    // usual order: month-day-year for US English, day-month-year otherwise).
    DateForm form(DateOrder fallback) const;

private:
    // One bit per DateOrder that reads every text noted so far.
    unsigned possible_orders_ = 0b1110;
    char separator_ = 0;
    bool separators_mixed_ = false;
    bool padded_ = true;
    bool any_two_digit_year_ = false;
    bool any_four_digit_year_ = false;
    bool noted_ = false;
};

// The calendar date of text in the given order; nullopt when it does not read (wrong shape,
// month 13, 31 February, 00-00-0000, year-first text in a day-first order, ...). Two-digit
// years are 2000-2069 for 00-69 and 1970-1999 for 70-99.
std::optional<CalendarDate> parse_date(std::string_view text, DateOrder order);

// "D-M-YYYY", "DD.MM.YYYY", "M/D/YYYY", "MM/DD/YY", "YYYY/MM/DD" ...: the form as a user reads
// it (D/M for unpadded, DD/MM for padded parts).
std::string describe_date_form(const DateForm& form);

// Seconds since midnight of "H:MM", "HH:MM", "H:MM:SS" or "HH:MM:SS" (blanks around allowed);
// nullopt for anything else or an impossible time.
std::optional<std::int32_t> parse_time(std::string_view text);

enum class DecimalMark { unknown, comma, point };

// Collects evidence about a file's decimal mark from its amount texts.
class DecimalMarkGuess {
public:
    // Notes one amount text (may be empty). Evidence: when both "." and "," occur, the last one
    // is the decimal mark; a single mark followed by one or two digits at the end is the
    // decimal mark ("-0,35", "14.99", "1309,4"); a single mark followed by exactly three digits
    // is a thousands separator and no evidence ("1,234" could be either: leave it undecided);
    // blanks and no-break spaces (U+00A0, U+202F) are thousands separators. Returns false when
    // the text contradicts evidence seen before (decimal comma in one amount, decimal point in
    // another), so the caller can report that line.
    bool note(std::string_view text);
    bool decided() const;
    bool mixed() const; // some text contradicted the evidence
    DecimalMark mark() const; // unknown when no text decided it

private:
    DecimalMark mark_ = DecimalMark::unknown;
    bool mixed_ = false;
};

// The value of an amount text in hundredths, strictly: optional blanks, optional leading "-"
// (or "+"), digits with optional thousands separators (the other mark, blank, U+00A0, U+202F,
// "'") between digit groups, then optionally the decimal mark and one or two digits. A whole
// number ("17", "-397", JPY "-2246") is whole units: 1700, -39700, -224600. With mark unknown, a
// mark followed by exactly three digits is read as thousands and one followed by one or two
// digits as decimals. nullopt for anything else: empty text, "(5,00)", "1e308", "0x10",
// "12,50-", "--5", "5,,00", a decimal part of three or more digits, letters, currency signs,
// a mark that is not the file's (a "." in a decimal-comma file where "." cannot be a thousands
// separator, e.g. "1.5"), and more than 24 whole digits.
std::optional<Cents> parse_amount(std::string_view text, DecimalMark mark);

} // namespace kavrel
