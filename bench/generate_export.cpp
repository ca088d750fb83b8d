// Writes a PayPal-like "history of all activities" export for benchmarks: a header of 40 titles,
// then one line per activity, newest first over about two years, every field in double quotes,
// CR LF line ends. Columns sit where the default settings look for them (date 1, name 4, type 5,
// currency 7, gross 8, fee 9, reference 13, address 15, invoice 33, balance 36). Each currency
// keeps its own balance, consistent from line to line: balance of the older line = balance of
// the newer one - its gross - its fee.
//
// Usage: kavrel-generate-export ROWS OUTPUT [SEED]

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <string_view>

namespace {

// Shared by the titles array and LineBuilder::end(), so the header and the padded lines keep the
// same width.
constexpr std::size_t column_count = 40;

// The order is the contract: the numbers given to LineBuilder::at() in main are positions in this
// list counted from 1, so "Reference Txn ID" is 25 and "Balance" is 36.
constexpr std::array<std::string_view, column_count> titles { "Date", "Time", "Time Zone", "Name",
    "Type", "Status", "Currency", "Gross", "Fee", "Net", "From Email Address", "To Email Address",
    "Transaction ID", "Address Status", "Shipping Address", "Item Title", "Item ID",
    "Shipping and Handling Amount", "Insurance Amount", "Sales Tax", "Option 1 Name",
    "Option 1 Value", "Option 2 Name", "Option 2 Value", "Reference Txn ID", "Custom Number",
    "Quantity", "Receipt ID", "Country", "Contact Phone Number", "Subject", "Note",
    "Invoice Number", "Country Code", "Balance Impact", "Balance", "Buyer Wallet", "Tip",
    "Discount", "Seller ID" };

// None of these texts may hold a double quote, since fields are written unescaped. The length of a
// list matters too: pick() reduces a draw by it, so adding an entry changes the output for a given
// seed.
constexpr std::array<std::string_view, 24> first_names { "Anna", "Lukas", "Sophie", "Jan", "Emma",
    "Pieter", "Zoë", "Łukasz", "Chloé", "Jörg", "María", "Giulia", "Noah", "Olivia", "Mateo",
    "Fatima", "Liam", "Agnieszka", "Sven", "Inès", "Tomás", "Eva", "Hugo", "Mila" };
constexpr std::array<std::string_view, 24> last_names { "Müller", "de Vries", "Janssen", "Nowak",
    "García", "Rossi", "Dubois", "Smith", "Kowalski", "Schmidt", "van den Berg", "Dvořák", "Jensen",
    "Bakker", "Fischer", "Martin", "López", "Bianchi", "Lefèvre", "Novak", "O'Brien", "Wiśniewska",
    "Peeters", "Andersson" };
constexpr std::array<std::string_view, 10> companies { "Acme Supplies, Inc.",
    "Bakker & Zonen, B.V.", "Smith, Jones and Partners Ltd", "Café Müller GmbH",
    "Nordlicht Design, AB", "Rossi, Bianchi & C. S.r.l.", "Tiny Parcel Co.",
    "Les Ateliers Dubois, SARL", "Kowalski i Syn, Sp. z o.o.", "Mercado Verde, S.L." };
constexpr std::array<std::string_view, 12> streets { "Keizersgracht", "Hauptstraße",
    "Rue de la Paix", "High Street", "Via Roma", "Calle Mayor", "ul. Marszałkowska", "Kungsgatan",
    "Grote Markt", "Lindenweg", "Boulevard Haussmann", "Mill Lane" };
// One place is picked per line and supplies the address, the country column and the country code,
// so the three agree.
struct Place {
    std::string_view city;
    std::string_view postcode;
    std::string_view country;
    std::string_view code;
};
constexpr std::array<Place, 10> places { { { "Amsterdam", "1015 CJ", "Netherlands", "NL" },
    { "Berlin", "10115", "Germany", "DE" }, { "Paris", "75002", "France", "FR" },
    { "Leeds", "LS1 4AP", "United Kingdom", "GB" }, { "Milano", "20121", "Italy", "IT" },
    { "Madrid", "28013", "Spain", "ES" }, { "Warszawa", "00-001", "Poland", "PL" },
    { "Stockholm", "111 52", "Sweden", "SE" }, { "Antwerpen", "2000", "Belgium", "BE" },
    { "Wien", "1010", "Austria", "AT" } } };
constexpr std::array<std::string_view, 12> items { "Ceramic mug, blue (set of 4)", "Gift card",
    "Linen tea towel", "Hand-bound notebook A5", "Replacement charger 65 W",
    "Wool socks, size 39-42", "Concert ticket", "Monthly subscription",
    "Vintage poster, harbour at night", "Espresso beans 1 kg", "Bicycle bell", "E-book" };
constexpr std::array<std::string_view, 5> credit_types { "Express Checkout Payment",
    "Website Payment", "Mobile Payment", "Subscription Payment", "General Payment" };
// "General Payment" is in both lists, so the type alone does not tell a credit from a debit.
constexpr std::array<std::string_view, 3> debit_types { "General Payment", "Payment Refund",
    "PreApproved Payment Bill User Payment" };

// Mostly EUR, as for a shop in the euro area.
struct Currency {
    std::string_view code;
    // Share of the lines relative to the sum of all weights. The sum is 100 here, but main adds it
    // up itself and needs only that it is above zero.
    int weight;
    std::int64_t final_balance; // in cents, on the newest line
};
constexpr std::array<Currency, 6> currencies { { { "EUR", 80, 1'234'567 }, { "USD", 8, 254'310 },
    { "GBP", 5, 98'765 }, { "CHF", 3, 43'210 }, { "PLN", 2, 120'000 }, { "SEK", 2, 305'000 } } };

// All draws advance one engine, so adding, removing or reordering a draw changes everything
// generated after it. Reducing the engine's output by modulo avoids the standard distributions,
// whose results differ between library implementations. The bound must not be 0, so pick() needs a
// list that is not empty.
class Random {
public:
    explicit Random(std::uint64_t seed)
        : engine_(seed)
    {
    }
    // A whole number from 0 to bound - 1.
    std::uint64_t below(std::uint64_t bound) { return engine_() % bound; }
    bool chance(int percent) { return below(100) < static_cast<std::uint64_t>(percent); }
    template <class List> auto pick(const List& list) { return list[below(list.size())]; }
    // Between low and high, spread evenly on a log scale: many small amounts, some large ones.
    std::int64_t log_uniform(std::int64_t low, std::int64_t high)
    {
        // Dropping 11 of the 64 bits leaves 53, which a double holds exactly; dividing by 2^53
        // gives a value from 0 up to but not including 1.
        const double unit = static_cast<double>(engine_() >> 11) / 9007199254740992.0;
        // Equals low * (high / low)^unit, so low must be above zero. With 100 and 300,000, a unit
        // of 0.5 gives about 5,477, far below the arithmetic middle.
        const double value = std::exp(std::log(static_cast<double>(low))
            + unit * (std::log(static_cast<double>(high)) - std::log(static_cast<double>(low))));
        return static_cast<std::int64_t>(value);
    }

private:
    std::mt19937_64 engine_;
};

// Cents as the export writes them: "1.234,56", "-0,35".
void append_amount(std::string& out, std::int64_t cents)
{
    // The sign is written apart because -35 / 100 is 0, which would lose the minus of "-0,35".
    if (cents < 0) {
        out += '-';
        cents = -cents;
    }
    const std::string digits = std::to_string(cents / 100);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A dot goes before a digit when the digits left, itself included, are a multiple of
        // three: for 1234567 cents the digits are "12345", the dot falls before the 3, and the
        // result is "12.345,67".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += '.';
        out += digits[i];
    }
    out += ',';
    out += static_cast<char>('0' + cents % 100 / 10);
    out += static_cast<char>('0' + cents % 10);
}

// Expects a value that is not negative and keeps its last two digits, with a leading zero: 5
// becomes "05".
void append_two_digits(std::string& out, std::int64_t value)
{
    out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
}

struct Civil {
    std::int64_t year;
    std::int64_t month;
    std::int64_t day;
};

// Gregorian date of a day count since 1970-01-01.
Civil civil_from_days(std::int64_t days)
{
    // Moves the start to 0000-03-01. Counting years from March puts the leap day at the end of a
    // year, so month lengths need no leap-year case. Day 20088 becomes 739556.
    days += 719468;
    // Rounds down for negative counts too; 146097 is the number of days in 400 Gregorian years.
    // 739556 gives era 5 and day_of_era 9071.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t day_of_era = days - era * 146097;
    // Takes out the leap days before dividing by 365: (9071 - 6 + 0 - 0) / 365 = 24.
    const std::int64_t year_of_era
        = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year
        = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    // Month 0 is March. Day 305 of the year gives (1525 + 2) / 153 = 9, and the next two lines
    // turn that into day 31 of month 12.
    const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
    const std::int64_t day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
    const std::int64_t month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
    // January and February close a year that began in March, so they belong to the next calendar
    // year.
    return { era * 400 + year_of_era + (month <= 2 ? 1 : 0), month, day };
}

// Takes one draw per character and does not check for repeats.
void append_id(std::string& out, Random& random, std::size_t length)
{
    static constexpr std::string_view alphabet = "0123456789ABCDEFGHJKLMNPRSTUVWXYZ";
    for (std::size_t i = 0; i < length; ++i)
        out += alphabet[random.below(alphabet.size())];
}

// Each field() closes the field before it and opens its own, and end() closes the last one. The
// returned reference is the whole output buffer, not a separate field, so a field's text must be
// complete before the next one is opened.
class LineBuilder {
public:
    explicit LineBuilder(std::string& out)
        : out_(out)
    {
    }
    // Opens the next field; the caller appends its text, which holds no double quote.
    std::string& field()
    {
        if (count_ > 0)
            out_ += "\",\"";
        else
            out_ += '"';
        ++count_;
        return out_;
    }
    void field(std::string_view text) { field() += text; }
    // Opens field number column (from 1), leaving the fields before it empty.
    std::string& at(std::size_t column)
    {
        // After 20 fields, at(25) opens 21 to 24 empty and then 25. Columns must be asked for in
        // ascending order: once a column has been passed, the loop does nothing and the text lands
        // in the next free one.
        while (count_ + 1 < column)
            field();
        return field();
    }
    void end()
    {
        // Pads to the full width, so optional columns at the end of a line can simply be left out.
        while (count_ < column_count)
            field();
        out_ += "\"\r\n";
    }

private:
    std::string& out_;
    std::size_t count_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: kavrel-generate-export ROWS OUTPUT [SEED]\n";
        return 64;
    }
    std::uint64_t rows = 0;
    std::uint64_t seed = 20240101;
    // Accepts a number only if it takes up the whole text: "12x", "-5", an empty text and a value
    // too large for 64 bits are all refused.
    const auto parse = [](const char* text, std::uint64_t& value) {
        const char* end = text + std::strlen(text);
        const auto [stop, error] = std::from_chars(text, end, value);
        return error == std::errc() && stop == end;
    };
    if (!parse(argv[1], rows) || (argc == 4 && !parse(argv[3], seed))) {
        std::cerr << "kavrel-generate-export: ROWS and SEED are whole numbers\n";
        return 64;
    }
    // Binary mode keeps the CR LF pairs as written on platforms that translate line ends.
    std::FILE* file = std::fopen(argv[2], "wb");
    if (!file) {
        std::cerr << "kavrel-generate-export: cannot create " << argv[2] << ": "
                  << std::strerror(errno) << '\n';
        return 1;
    }

    Random random(seed);
    // The running balance per currency, by index in currencies. It starts at the newest line's
    // value and is carried back in time.
    std::array<std::int64_t, currencies.size()> balances {};
    int weight_total = 0;
    for (std::size_t i = 0; i < currencies.size(); ++i) {
        balances[i] = currencies[i].final_balance;
        weight_total += currencies[i].weight;
    }

    // Newest first: from the last second of 2024 back over two years.
    constexpr std::int64_t span = 730LL * 86400;
    std::int64_t moment = 20088LL * 86400 + 86399; // 2024-12-31 23:59:59
    // Average seconds between two lines: 10,000 rows give 63,072,000 / 10,000 = 6307. With more
    // rows than seconds in the span the quotient is 0, and the minimum of 1 keeps time moving
    // back.
    const std::int64_t mean_step
        = rows > 0 ? std::max<std::int64_t>(1, span / static_cast<std::int64_t>(rows)) : 1;

    std::string out;
    // Twice the size at which the loop flushes, so a line that crosses the threshold fits without
    // a reallocation.
    out.reserve(2 << 20);
    {
        LineBuilder header(out);
        for (const auto title : titles)
            header.field(title);
        // The titles already fill every column, so only the last quote and the line end remain.
        out += "\"\r\n";
    }

    for (std::uint64_t row = 0; row < rows; ++row) {
        std::size_t currency = 0;
        // Weighted choice: a ticket of 85 is not below EUR's 80, leaves 5, and 5 is below USD's 8,
        // so USD is taken. The ticket is below the sum of the weights, so the index stays in
        // range.
        for (int ticket = static_cast<int>(random.below(static_cast<std::uint64_t>(weight_total)));
             ticket >= currencies[currency].weight; ++currency)
            ticket -= currencies[currency].weight;
        std::int64_t& balance = balances[currency];

        // Walking back in time a credit lowers the balance and a debit raises it; a credit that
        // would leave the older balance below zero becomes a debit, and a low balance is now and
        // then explained by a withdrawal to the bank, so balances stay plausible.
        enum class Kind { credit, debit, withdrawal } kind = Kind::credit;
        std::int64_t gross = random.log_uniform(100, 300'000);
        // One in ten is free of charge; otherwise the fee is 2.49 % plus 35 cents, as a negative
        // number. A gross of 10,000 cents gives -(249 + 35) = -284.
        std::int64_t fee = random.chance(10) ? 0 : -(gross * 249 / 10000 + 35);
        // The chance is drawn only when the balance is below 200,00, so the number of draws per
        // line varies with the balance.
        if (balance < 20'000 && random.chance(5)) {
            kind = Kind::withdrawal;
            gross = -random.log_uniform(100'000, 1'000'000);
            fee = 0;
        } else if (!random.chance(65) || gross + fee > balance) {
            kind = Kind::debit;
            gross = -random.log_uniform(100, 80'000);
            fee = 0;
        }

        // Needs a moment that is not negative, or the remainder below would be negative as well.
        // While mean_step is not raised to its minimum, the steps add up to at most twice the
        // span, about four years.
        const Civil date = civil_from_days(moment / 86400);
        const std::int64_t second_of_day = moment % 86400;
        // Goes by whole months and affects only the label; the clock time is not shifted.
        const bool summer = date.month >= 4 && date.month <= 10;
        const bool company = random.chance(20);
        const bool with_address = kind == Kind::credit && random.chance(45);
        const Place place = random.pick(places);

        LineBuilder line(out);
        // This and the other named field references below are all the same buffer, out; each is
        // valid for appending only until the next field is opened.
        std::string& date_field = line.field();
        append_two_digits(date_field, date.day);
        date_field += '-';
        append_two_digits(date_field, date.month);
        date_field += '-';
        date_field += std::to_string(date.year);
        std::string& time_field = line.field();
        append_two_digits(time_field, second_of_day / 3600);
        time_field += ':';
        append_two_digits(time_field, second_of_day / 60 % 60);
        time_field += ':';
        append_two_digits(time_field, second_of_day % 60);
        line.field(summer ? "CEST" : "CET");
        std::string& name = line.field();
        // The field has been opened already, so leaving it empty keeps the later columns in place.
        if (kind == Kind::withdrawal) {
            // PayPal leaves the name of a withdrawal empty.
        } else if (company) {
            name += random.pick(companies);
        } else if (random.chance(12)) {
            name += random.pick(last_names);
            name += ", ";
            name += random.pick(first_names);
        } else {
            name += random.pick(first_names);
            name += ' ';
            name += random.pick(last_names);
        }
        line.field(kind == Kind::withdrawal ? std::string_view("General Withdrawal")
                : kind == Kind::credit      ? random.pick(credit_types)
                                            : random.pick(debit_types));
        line.field("Completed");
        line.field(currencies[currency].code);
        append_amount(line.field(), gross);
        append_amount(line.field(), fee);
        append_amount(line.field(), gross + fee);
        std::string& from = line.field();
        if (kind == Kind::credit)
            from += "customer" + std::to_string(random.below(90'000) + 10'000) + "@example.com";
        else
            from += "shop@example.org";
        // Stays empty for a withdrawal, which has no recipient address.
        std::string& to = line.field();
        if (kind == Kind::credit)
            to += "shop@example.org";
        else if (kind == Kind::debit)
            to += "supplier" + std::to_string(random.below(900) + 100) + "@example.net";
        append_id(line.field(), random, 17);
        line.field(with_address ? "Confirmed" : "Non-Confirmed");
        std::string& address = line.field();
        if (with_address) {
            address += random.pick(streets);
            address += ' ';
            address += std::to_string(random.below(180) + 1);
            address += ", ";
            address += place.postcode;
            address += ' ';
            address += place.city;
            address += ", ";
            address += place.country;
        }
        // Both branches open exactly two fields, the item title and its ID, so the amounts after
        // them stay in columns 18 to 20.
        if (kind != Kind::withdrawal && random.chance(60)) {
            line.field(random.pick(items));
            append_id(line.field(), random, 8);
        } else {
            line.field();
            line.field();
        }
        line.field("0,00");
        line.field("0,00");
        line.field("0,00");
        // Twenty fields are open by now. The optional ones from here on are placed by number, and
        // their order must stay ascending.
        if (kind == Kind::debit && random.chance(30))
            append_id(line.at(25), random, 17);
        if (kind != Kind::withdrawal)
            line.at(27) += "1";
        if (kind == Kind::credit)
            line.at(29) += place.country;
        if (kind == Kind::credit && random.chance(15))
            line.at(32) += "Order note: please wrap, no invoice in the parcel";
        if (kind == Kind::credit && random.chance(70))
            line.at(33) += "INV-" + std::to_string(date.year) + '-'
                + std::to_string(random.below(900'000) + 100'000);
        if (kind == Kind::credit)
            line.at(34) += place.code;
        line.at(35) += gross < 0 ? "Debit" : "Credit";
        // Written before the subtraction below, because the column shows the balance after this
        // line's activity.
        append_amount(line.at(36), balance);
        line.end();

        // Steps back to the older balance: 1,234,567 after a credit of 10,000 with a fee of -284
        // becomes 1,224,851. No balance goes below zero, since a credit is kept only if its net
        // fits and the other kinds raise the balance.
        balance -= gross + fee;
        // Draws from 0 to twice the mean, both included, so the average step is mean_step and
        // neighbouring lines may share the same second.
        moment -= static_cast<std::int64_t>(
            random.below(static_cast<std::uint64_t>(2 * mean_step) + 1));

        // Checked only between lines, so each block written ends with a complete line.
        if (out.size() >= (1 << 20)) {
            if (std::fwrite(out.data(), 1, out.size(), file) != out.size())
                break;
            out.clear();
        }
    }
    // Writes what the last flush left over. If nothing is left, fwrite returns 0, which equals the
    // size and counts as success.
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // Closing comes first in the condition so that it happens even after a failed write; buffered
    // data may reach the disk only then, so its result counts too.
    if (std::fclose(file) != 0 || !written) {
        std::cerr << "kavrel-generate-export: cannot write " << argv[2] << ": "
                  << std::strerror(errno) << '\n';
        return 1;
    }
    return 0;
}
