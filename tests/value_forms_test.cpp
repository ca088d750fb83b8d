/*
 * Checks how PayPal's dates, times and amounts are read from text, and how the form they are
 * written in is guessed. The reading functions are held against tables of texts with the exact
 * value or a refusal. The guessing classes are fed texts one after another through note, which
 * answers whether a text agrees with those before, and are then asked for the date form or decimal
 * mark; that result is what the reading functions take as their order or mark. The last test
 * compares the quick and the full way of reading on many altered texts.
 */
#include "paypal/value_forms.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace kavrel;

namespace kavrel {

// Lets failing checks print both dates.
void PrintTo(const CalendarDate& date, std::ostream* out)
{
    *out << date.year << '-' << date.month << '-' << date.day;
}

} // namespace kavrel

namespace {

constexpr auto dmy = DateOrder::day_month_year;
constexpr auto mdy = DateOrder::month_day_year;
constexpr auto ymd = DateOrder::year_month_day;

struct DateCase {
    const char* text;
    DateOrder order;
    std::optional<CalendarDate> date;
};

constexpr std::nullopt_t no_date = std::nullopt;

// Cents fit a long long in every case below; gtest cannot print __int128.
std::optional<long long> amount(std::string_view text, DecimalMark mark)
{
    const std::optional<Cents> cents = parse_amount(text, mark);
    if (!cents)
        return std::nullopt;
    // The largest amount in the tables is 1234567890123456789 cents, below the limit of about 9.22
    // * 10^18; a larger case must compare cents_digits instead, as the test of 24 digits does.
    return static_cast<long long>(*cents);
}

struct AmountCase {
    const char* text;
    std::optional<long long> cents;
};

// Refusal is apart from zero: "0,00" must give 0 and "-" must give no value at all.
constexpr std::nullopt_t rejected = std::nullopt;

void expect_amounts(DecimalMark mark, std::initializer_list<AmountCase> cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(amount(c.text, mark), c.cents) << '"' << c.text << '"';
}

DateFormGuess guess_dates(const std::vector<const char*>& texts)
{
    DateFormGuess guess;
    for (const char* text : texts)
        EXPECT_TRUE(guess.note(text)) << text;
    return guess;
}

DecimalMarkGuess guess_mark(const std::vector<const char*>& texts)
{
    // Here note also accepts texts that are no amounts, such as "abc,12"; a contradicting mark is
    // what makes it return false. Dates differ: their note refuses "Date" and the empty text.
    DecimalMarkGuess guess;
    for (const char* text : texts)
        EXPECT_TRUE(guess.note(text)) << text;
    return guess;
}

} // namespace

TEST(dates, every_supported_form_reads_to_its_calendar_date)
{
    // Years of two digits turn at 70: 69 gives 2069 and 70 gives 1970. Day and month take one or
    // two digits, the year two or four, and both separators must be the same. A time may follow
    // after a blank but must itself be valid, so 25:00 refuses the whole text. 2000 is a leap year
    // as a multiple of 400, 2100 is not.
    const DateCase cases[] = {
        // D-M-YYYY and DD-MM-YYYY
        { "6-12-2017", dmy, CalendarDate { 2017, 12, 6 } },
        { "26-07-2018", dmy, CalendarDate { 2018, 7, 26 } },
        // DD.MM.YYYY
        { "31.01.2023", dmy, CalendarDate { 2023, 1, 31 } },
        // D/M/YYYY and M/D/YYYY: the same text in both orders
        { "1/4/2018", dmy, CalendarDate { 2018, 4, 1 } },
        { "1/4/2018", mdy, CalendarDate { 2018, 1, 4 } },
        { "29/7/2025", dmy, CalendarDate { 2025, 7, 29 } },
        { "3/27/2018", mdy, CalendarDate { 2018, 3, 27 } },
        // MM/DD/YY with both centuries
        { "09/01/11", mdy, CalendarDate { 2011, 9, 1 } },
        { "01/01/69", mdy, CalendarDate { 2069, 1, 1 } },
        { "12/31/70", mdy, CalendarDate { 1970, 12, 31 } },
        { "12/31/99", mdy, CalendarDate { 1999, 12, 31 } },
        // YYYY/MM/DD and YYYY-MM-DD
        { "2018/10/11", ymd, CalendarDate { 2018, 10, 11 } },
        { "2018-10-11", ymd, CalendarDate { 2018, 10, 11 } },
        { "2018-1-2", ymd, CalendarDate { 2018, 1, 2 } },
        // blanks around and a time after a blank
        { "  31.01.2023\t", dmy, CalendarDate { 2023, 1, 31 } },
        { "09/01/11 7:57:03", mdy, CalendarDate { 2011, 9, 1 } },
        { "2018/10/11  23:59", ymd, CalendarDate { 2018, 10, 11 } },
        // leap years
        { "29-02-2024", dmy, CalendarDate { 2024, 2, 29 } },
        { "29-02-2000", dmy, CalendarDate { 2000, 2, 29 } },
        { "29-02-2023", dmy, no_date },
        { "29-02-2100", dmy, no_date },
        // impossible dates
        { "31-02-2020", dmy, no_date },
        { "31-04-2020", dmy, no_date },
        { "00-00-0000", dmy, no_date },
        { "01-01-0000", dmy, no_date },
        { "13/13/2020", dmy, no_date },
        { "13/13/2020", mdy, no_date },
        { "12/31/2020", dmy, no_date },
        { "31/12/2020", mdy, no_date },
        // wrong shapes
        { "", dmy, no_date },
        { "   ", mdy, no_date },
        { "12:00:00", dmy, no_date },
        { "31-03-2023x", dmy, no_date },
        { "31-03-2023 x", dmy, no_date },
        { "31-03-2023 25:00", dmy, no_date },
        { "31-03-2023T12:00", dmy, no_date },
        { "1.4/2018", dmy, no_date },
        { "1/4/201", mdy, no_date },
        { "1/4/20180", mdy, no_date },
        { "123/4/2018", mdy, no_date },
        { "1//2018", mdy, no_date },
        { "1/4", mdy, no_date },
        { "2018.10.011", ymd, no_date },
        { "31-03/2023", dmy, no_date },
        { "2023-03/31", ymd, no_date },
        { "31 03 2023", dmy, no_date },
        { "2023-3-031", ymd, no_date },
        { "2023-03-31", dmy, no_date },
        { "31-03-2023", ymd, no_date },
        { "2023.03.31", ymd, CalendarDate { 2023, 3, 31 } },
        { "-1/4/2018", mdy, no_date },
        // the shape must suit the order
        { "2018/10/11", dmy, no_date },
        { "2018/10/11", mdy, no_date },
        { "11/10/2018", ymd, no_date },
        { "1/4/2018", DateOrder::unknown, no_date },
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_date(c.text, c.order), c.date)
            << '"' << c.text << "\" order " << static_cast<int>(c.order);
}

TEST(dates, times_read_to_seconds_since_midnight)
{
    // The hour may have one digit, minutes and seconds need two, and the seconds may be missing.
    // "7:57:03" gives 25200 + 3420 + 3 = 28623. Midnight gives 0, which the optional keeps apart
    // from a refusal.
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        { "7:57:03", 7 * 3600 + 57 * 60 + 3 },
        { "23:59:59", 86399 },
        { "00:00", 0 },
        { " 9:05 ", 9 * 3600 + 5 * 60 },
        { "12:30:00", 45000 },
        { "24:00", std::nullopt },
        { "12:60", std::nullopt },
        { "12:00:60", std::nullopt },
        { "7:5", std::nullopt },
        { "123:00", std::nullopt },
        { ":30", std::nullopt },
        { "12:00:", std::nullopt },
        { "12:00:00:00", std::nullopt },
        { "12:00 PM", std::nullopt },
        { "12", std::nullopt },
        { "-1:00", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& [text, seconds] : cases)
        EXPECT_EQ(parse_time(text), seconds) << '"' << text << '"';
}

TEST(value_forms, date_order_is_decided_by_the_first_telling_date)
{
    // "1/4/2018" fits both orders and leaves the guess open; 27 cannot be a month, so the second
    // text settles month first.
    DateFormGuess month_first;
    EXPECT_TRUE(month_first.note("1/4/2018"));
    EXPECT_FALSE(month_first.decided());
    EXPECT_TRUE(month_first.note("3/27/2018 14:02:11"));
    EXPECT_TRUE(month_first.decided());
    // The fallback handed to form is the opposite of the order expected, so the check fails if the
    // fallback wins over the evidence.
    const DateForm us = month_first.form(dmy);
    EXPECT_EQ(us.order, mdy);
    EXPECT_EQ(us.separator, '/');
    EXPECT_FALSE(us.padded);
    EXPECT_FALSE(us.two_digit_year);
    EXPECT_EQ(describe_date_form(us), "M/D/YYYY");

    const DateFormGuess day_first = guess_dates({ "01/02/2009", "22/10/2009" });
    EXPECT_TRUE(day_first.decided());
    EXPECT_EQ(day_first.form(mdy).order, dmy);
    EXPECT_EQ(describe_date_form(day_first.form(mdy)), "DD/MM/YYYY");

    // A leading year settles the order by itself, although 10 and 11 could each be a month: there
    // is one order that begins with the year.
    const DateFormGuess year_first = guess_dates({ "2018/10/11" });
    EXPECT_TRUE(year_first.decided());
    EXPECT_EQ(year_first.form(dmy).order, ymd);
    EXPECT_EQ(describe_date_form(year_first.form(dmy)), "YYYY/MM/DD");
}

TEST(value_forms, ambiguous_dates_take_the_fallback)
{
    // No day or month here is above 12, so both orders remain possible and form returns whichever
    // one it is given.
    const DateFormGuess guess = guess_dates({ "01.02.2023", "12.11.2023", " 03.04.2023 " });
    EXPECT_FALSE(guess.decided());
    EXPECT_EQ(guess.form(dmy).order, dmy);
    EXPECT_EQ(guess.form(mdy).order, mdy);
    EXPECT_EQ(describe_date_form(guess.form(dmy)), "DD.MM.YYYY");
    EXPECT_EQ(describe_date_form(guess.form(mdy)), "MM.DD.YYYY");

    const DateFormGuess nothing;
    EXPECT_FALSE(nothing.decided());
    EXPECT_EQ(nothing.form(mdy).order, mdy);
}

TEST(value_forms, contradicting_and_broken_dates_are_refused_and_change_nothing)
{
    // Each refused text must leave the guess as it was. The later "1/4/2018", the order and the
    // separator show that none of them got in, not even "2018/10/11", which is a good date by
    // itself.
    DateFormGuess guess = guess_dates({ "3/27/2018" });
    EXPECT_FALSE(guess.note("22/10/2009")); // day first after month first
    EXPECT_FALSE(guess.note("2018/10/11")); // year first in a year-last file
    EXPECT_FALSE(guess.note("31/02/2020")); // no date in any order
    EXPECT_FALSE(guess.note("13/13/2020"));
    EXPECT_FALSE(guess.note("Date"));
    EXPECT_FALSE(guess.note(""));
    EXPECT_TRUE(guess.note("1/4/2018"));
    EXPECT_EQ(guess.form(dmy).order, mdy);
    EXPECT_EQ(guess.form(dmy).separator, '/');

    DateFormGuess day_first = guess_dates({ "13-01-2020" });
    EXPECT_FALSE(day_first.note("2020-01-13"));
    EXPECT_FALSE(day_first.note("01-13-2020"));
    EXPECT_EQ(day_first.form(mdy).order, dmy);

    DateFormGuess year_first = guess_dates({ "2020-01-13" });
    EXPECT_FALSE(year_first.note("01-02-2020"));
    EXPECT_EQ(year_first.form(dmy).order, ymd);
}

TEST(value_forms, date_forms_are_described_as_the_file_writes_them)
{
    // One flag covers the padding of day and month together: "6-12-2017" shows a bare 6, so the
    // form is D-M even though the month has two digits.
    const std::pair<std::vector<const char*>, const char*> files[] = {
        { { "6-12-2017", "30-12-2017" }, "D-M-YYYY" }, { { "26-07-2018" }, "DD-MM-YYYY" },
        { { "31.01.2023" }, "DD.MM.YYYY" }, { { "29/7/2025" }, "D/M/YYYY" },
        { { "09/01/11", "09/13/11" }, "MM/DD/YY" },
        { { "09/01/2011", "09/13/11" }, "MM/DD/YYYY" }, // not every year short
        { { "2018-1-20" }, "YYYY-M-D" }, { { "2018-01-20" }, "YYYY-MM-DD" },
        { { "1-4-2018", "3/27/2018" }, "M/D/YYYY" }, // mixed separators
    };
    for (const auto& [texts, described] : files)
        EXPECT_EQ(describe_date_form(guess_dates(texts).form(dmy)), described) << described;

    // A NUL says that no single separator holds for the file; the description above still writes
    // that case with slashes.
    EXPECT_EQ(guess_dates({ "1-4-2018", "3/27/2018" }).form(dmy).separator, '\0');
    EXPECT_EQ(describe_date_form(DateForm {}), "");
}

TEST(amounts_strict, decimal_comma)
{
    expect_amounts(DecimalMark::comma,
        {
            { "1.234,56", 123456 },
            { "-4.000,00", -400000 },
            { "1.234.567,89", 123456789 },
            { "-2\u00a0026,41", -202641 },
            { "-2\u202f026,41", -202641 },
            { "-2 026,41", -202641 },
            { "1'234,56", 123456 },
            { "17", 1700 },
            { "-397", -39700 },
            { "-2246", -224600 },
            { "1309,4", 130940 },
            { "0,00", 0 },
            { "-0,35", -35 },
            { "+5,00", 500 },
            { "  12,50 ", 1250 },
            { "0001,00", 100 },
            { "1.000", 100000 },
            { "1.000,5", 100050 },
            { "12.345.678,9", 1234567890 },
            { "12345678901234567,89", 1234567890123456789 },
            { "-1.234.567.890.123.456,78", -123456789012345678 },
            { "1,5 ", 150 },
            { "", rejected },
            { "  ", rejected },
            { "-", rejected },
            { "(5,00)", rejected },
            { "1e308", rejected },
            { "0x10", rejected },
            { "12,50-", rejected },
            { "--5", rejected },
            { "- 5", rejected },
            { "5,,00", rejected },
            { "5,", rejected },
            { ",50", rejected },
            { "1,234", rejected },
            { "1,2345", rejected },
            { "1.5", rejected },
            { "1.50", rejected },
            { "1,234.56", rejected },
            { "1234.567,00", rejected },
            { "1.234 567,00", rejected },
            { "1.234.56", rejected },
            { "5,00 EUR", rejected },
            { "5,00\u00a0EUR", rejected },
            { "\u20ac5,00", rejected },
            { "5,0O", rejected },
            { "1.99,10", rejected },
            { "1.2345,00", rejected },
            { "12.", rejected },
            { "1.000.", rejected },
            { "1,5a", rejected },
            { "1,555", rejected },
        });
}

TEST(amounts_strict, decimal_point)
{
    // The mirror of the table before: "1,234" is 123400 cents, as the comma groups thousands,
    // while "1.234" would have three decimals and is refused.
    expect_amounts(DecimalMark::point,
        {
            { "1,234.56", 123456 },
            { "1,525.00", 152500 },
            { "-4,000.00", -400000 },
            { "-2\u00a0026.41", -202641 },
            { "1,234", 123400 },
            { "17", 1700 },
            { "-2246", -224600 },
            { "14.99", 1499 },
            { "-0.59", -59 },
            { "0.00", 0 },
            { "1309.4", 130940 },
            { "1.234,56", rejected },
            { "1309,4", rejected },
            { "-0,59", rejected },
            { "1.234", rejected },
            { "12.50-", rejected },
            { "5..00", rejected },
            { "$5.00", rejected },
            { "1,23.45", rejected },
        });
}

TEST(amounts_strict, unknown_mark_reads_three_digits_as_thousands)
{
    // With no mark known, a single mark followed by three digits groups thousands and one followed
    // by one or two is the decimal mark. Of two different marks the last is the decimal one, so
    // "1.234,567" is refused for its three decimals.
    expect_amounts(DecimalMark::unknown,
        {
            { "1.234,56", 123456 },
            { "1,234.56", 123456 },
            { "1,234", 123400 },
            { "1.234", 123400 },
            { "1.234.567", 123456700 },
            { "1309,4", 130940 },
            { "-0.59", -59 },
            { "-2\u00a0026,41", -202641 },
            { "1,234,56", rejected }, // the thousands mark cannot also be the decimal one
            { "1.234,567", rejected },
            { "1,234.567", rejected },
            { "1,2345", rejected },
            { "5,,00", rejected },
        });
}

TEST(amounts_strict, twenty_four_whole_digits_at_most)
{
    const auto nines = parse_amount("999.999.999.999.999.999.999.999,99", DecimalMark::comma);
    ASSERT_TRUE(nines);
    EXPECT_EQ(cents_digits(*nines), "99999999999999999999999999");
    const auto negative = parse_amount("-123456789012345678901234.56", DecimalMark::point);
    ASSERT_TRUE(negative);
    // Negated first, so that the digits can be compared without a sign.
    EXPECT_EQ(cents_digits(-*negative), "12345678901234567890123456");
    // Leading zeros add no digits of value.
    EXPECT_TRUE(parse_amount("0000123456789012345678901234,00", DecimalMark::comma));
    // One digit and eight groups of three make 25 digits, one too many, with a mark known or not.
    EXPECT_FALSE(parse_amount("1.000.000.000.000.000.000.000.000,00", DecimalMark::comma));
    EXPECT_FALSE(parse_amount("1000000000000000000000000", DecimalMark::unknown));
}

TEST(value_forms, decimal_mark_is_decided_from_the_amounts)
{
    // "50" and "1.234" say nothing certain and are passed over; "-4.000,00" is the first text to
    // settle the comma, with the point before it as thousands mark.
    const DecimalMarkGuess german
        = guess_mark({ "", "50", "-4.000,00", "1.234", "1.875,88", "-0,35", "1309,4" });
    EXPECT_TRUE(german.decided());
    EXPECT_FALSE(german.mixed());
    EXPECT_EQ(german.mark(), DecimalMark::comma);

    const DecimalMarkGuess english = guess_mark({ "1,234", "1,525.00", "-0.59", "17" });
    EXPECT_EQ(english.mark(), DecimalMark::point);

    EXPECT_EQ(guess_mark({ "-2\u00a0026,41" }).mark(), DecimalMark::comma);
    EXPECT_EQ(guess_mark({ "14.99" }).mark(), DecimalMark::point);
    EXPECT_EQ(guess_mark({ " 1.5 " }).mark(), DecimalMark::point);

    // Thousands groups alone, and texts that are no amounts, leave the mark open.
    for (const char* text :
        { "1,234", "1.234", "1.234.567", "-2246", "", "abc,12", "12,50-", "1,2345", "1.234,567" }) {
        const DecimalMarkGuess open = guess_mark({ text });
        EXPECT_FALSE(open.decided()) << text;
        EXPECT_EQ(open.mark(), DecimalMark::unknown) << text;
    }
}

TEST(value_forms, contradicting_decimal_marks_are_reported)
{
    // A contradiction makes note return false and sets mixed, but the mark stays usable: a later
    // text that agrees is accepted and a later one that does not is refused again.
    DecimalMarkGuess guess;
    EXPECT_TRUE(guess.note("1.234,56"));
    EXPECT_FALSE(guess.note("1,234.56"));
    EXPECT_TRUE(guess.mixed());
    EXPECT_EQ(guess.mark(), DecimalMark::comma); // the first evidence stays
    EXPECT_TRUE(guess.note("-0,35"));
    EXPECT_FALSE(guess.note("0.59"));

    // "1,234" and "1.234" can both be thousands, so they do not count as contradicting each other.
    DecimalMarkGuess ambiguous_first = guess_mark({ "1,234", "1.234" });
    EXPECT_FALSE(ambiguous_first.mixed());
    EXPECT_TRUE(ambiguous_first.note("3,50"));
    EXPECT_FALSE(ambiguous_first.mixed());
}

// The usual shapes of amounts, dates and times are read by short ways; a leading blank sends
// a text the full way. Both must agree on every text, read or refused.
TEST(value_forms, short_ways_read_every_text_as_the_full_way_does)
{
    // Checks the base, then the base with one character replaced, then with two. j starts after i,
    // so a pair of places comes up once. The length never changes. "-1,5" with an alphabet of nine
    // characters gives 1 + 4 * 9 + 6 * 81 = 523 texts.
    const auto each_variant = [](std::string base, std::string_view alphabet, auto&& check) {
        check(base);
        for (std::size_t i = 0; i < base.size(); ++i)
            for (const char c : alphabet) {
                std::string once = base;
                once[i] = c;
                check(once);
                for (std::size_t j = i + 1; j < base.size(); ++j)
                    for (const char d : alphabet) {
                        std::string twice = once;
                        twice[j] = d;
                        check(twice);
                    }
            }
    };
    int differing = 0;
    for (const DecimalMark mark : { DecimalMark::comma, DecimalMark::point }) {
        const auto check = [&](const std::string& text) {
            // The count goes up only where the results differ, since && stops before it otherwise;
            // nine texts at most are printed. The count is shared by the amounts, dates and times.
            if (parse_amount(text, mark) != parse_amount(" " + text, mark) && ++differing < 10)
                ADD_FAILURE() << '"' << text << '"';
        };
        for (const char* base : { "1.234,56", "-12.345,67", "1,234.56", "-0,35", "123456789",
                 "1.234.567,8", "12345678901234567,89", "9999999999999999,99", "-1,5" })
            each_variant(base, "0179.,- a", check);
    }
    for (const DateOrder order : { dmy, mdy, ymd }) {
        const auto check = [&](const std::string& text) {
            if (parse_date(text, order) != parse_date(" " + text, order) && ++differing < 10)
                ADD_FAILURE() << '"' << text << '"';
        };
        // Impossible dates are among the bases, so that agreement is checked on refusals as well
        // as on dates read.
        for (const char* base :
            { "31-12-2024", "2024-12-31", "29.02.2024", "29/02/2023", "12/31/2024", "00-00-0000" })
            each_variant(base, "01239-./ a", check);
    }
    const auto check_time = [&](const std::string& text) {
        if (parse_time(text) != parse_time(" " + text) && ++differing < 10)
            ADD_FAILURE() << '"' << text << '"';
    };
    for (const char* base : { "23:59:59", "00:00:00", "24:00:00", "29:18:53", "12:60:61" })
        each_variant(base, "01259: a", check_time);
    // Fails also for differences beyond the nine printed, and gives their full number.
    EXPECT_EQ(differing, 0);
}
