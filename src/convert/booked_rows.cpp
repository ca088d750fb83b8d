/*
 * Turns rows of an export into booked entries with their statement text, and tallies what happened
 * to each row. RowPreparer settles once what depends only on columns and settings; prepare then
 * counts a row, classifies it, parses its values and appends its text to the caller's string,
 * where BookedRow marks its stretch. RowPreparer carries the last zone reading from row to row, so
 * one object cannot serve two threads at once. Tallies kept apart are joined with add, in the
 * order of their rows.
 */
#include "convert/booked_rows.h"

#include "mt940/statement_lines.h"
#include "mt940/swift_text.h"

#include <algorithm>

namespace kavrel {

// Keeps counts_ in order of first appearance, with index_ giving each code's position there. The
// last match and the first eight entries are tried before index_, so only a code further back or a
// new one costs a string and a hash.
void CurrencyCounter::operator()(std::string_view code, std::uint64_t rows)
{
    // Most rows repeat the currency of the row before: look there first.
    if (last_ < counts_.size() && same_short_text(counts_[last_].code, code)) {
        counts_[last_].rows += rows;
        return;
    }
    // A file holds few currencies: looking along the first ones costs less than a hash.
    const std::size_t near = std::min<std::size_t>(counts_.size(), 8);
    for (std::size_t i = 0; i < near; ++i)
        if (same_short_text(counts_[i].code, code)) {
            last_ = i;
            counts_[i].rows += rows;
            return;
        }
    // The size before the push is the position a new code will get, so index_ and counts_ must
    // grow together.
    const auto [at, added] = index_.try_emplace(std::string(code), counts_.size());
    last_ = at->second;
    if (added)
        counts_.push_back({ at->first, rows });
    else
        counts_[last_].rows += rows;
}

// Currencies new to this counter go behind its own, so order of first appearance survives: EUR,
// USD joined with USD, GBP gives EUR, USD, GBP.
void CurrencyCounter::add(const CurrencyCounter& later)
{
    for (const CurrencyCount& currency : later.counts_)
        (*this)(currency.code, currency.rows);
}

std::vector<CurrencyCount> CurrencyCounter::take()
{
    // The positions refer to the list being handed out; left in place, they would point past the
    // end of the next one.
    index_.clear();
    last_ = 0;
    return std::move(counts_);
}

void RowTally::add(const RowTally& later)
{
    rows += later.rows;
    booked += later.booked;
    taken += later.taken;
    skipped.other_currency += later.skipped.other_currency;
    skipped.memo += later.skipped.memo;
    skipped.cart_item += later.skipped.cart_item;
    currencies.add(later.currencies);
}

namespace {

    struct NamedZone {
        std::string_view name;
        std::int32_t minutes; // east of UTC
    };

    // The abbreviations exports write; ambiguous ones (IST, CST for China) take the reading
    // PayPal's own accounts use.
    constexpr NamedZone named_zones[] = { { "UTC", 0 }, { "GMT", 0 }, { "Z", 0 }, { "WET", 0 },
        { "WEST", 60 }, { "BST", 60 }, { "CET", 60 }, { "CEST", 120 }, { "MEZ", 60 },
        { "MESZ", 120 }, { "EET", 120 }, { "EEST", 180 }, { "MSK", 180 }, { "HKT", 480 },
        { "SGT", 480 }, { "AWST", 480 }, { "JST", 540 }, { "KST", 540 }, { "ACST", 570 },
        { "ACDT", 630 }, { "AEST", 600 }, { "AEDT", 660 }, { "NZST", 720 }, { "NZDT", 780 },
        { "BRT", -180 }, { "BRST", -120 }, { "ART", -180 }, { "NST", -210 }, { "NDT", -150 },
        { "AST", -240 }, { "ADT", -180 }, { "EST", -300 }, { "EDT", -240 }, { "CST", -360 },
        { "CDT", -300 }, { "MST", -420 }, { "MDT", -360 }, { "PST", -480 }, { "PDT", -420 },
        { "AKST", -540 }, { "AKDT", -480 }, { "HST", -600 } };

    bool is_digit(char c) { return c >= '0' && c <= '9'; }

    // "+01:00", "-0500", "+1", "+5:30": minutes east of UTC.
    std::optional<std::int32_t> numeric_offset(std::string_view text)
    {
        // The shortest offset is a sign and one digit; the sign is required, so a bare "0100" is
        // refused.
        if (text.size() < 2 || (text[0] != '+' && text[0] != '-'))
            return std::nullopt;
        const std::int32_t sign = text[0] == '-' ? -1 : 1;
        std::string_view digits = text.substr(1);
        std::int32_t hours = 0;
        std::int32_t minutes = 0;
        std::size_t at = 0;
        // Takes at most two digits as hours, which leaves "30" of "+0530" and ":30" of "+5:30" for
        // the minutes.
        while (at < digits.size() && at < 2 && is_digit(digits[at]))
            hours = hours * 10 + (digits[at++] - '0');
        if (at == 0)
            return std::nullopt;
        // Minutes without a colon need two hour digits before them: "+0530" gives 5 and 30, while
        // "+530" reads 53 as hours and is refused below.
        if (at == 2 && digits.size() == 4 && is_digit(digits[2]) && is_digit(digits[3]))
            minutes = (digits[2] - '0') * 10 + (digits[3] - '0');
        else if (at < digits.size()) {
            if (digits.size() != at + 3 || digits[at] != ':' || !is_digit(digits[at + 1])
                || !is_digit(digits[at + 2]))
                return std::nullopt;
            minutes = (digits[at + 1] - '0') * 10 + (digits[at + 2] - '0');
        }
        if (hours > 14 || minutes > 59)
            return std::nullopt;
        // The sign covers the minutes too: "-03:30" is -(3 * 60 + 30) = -210.
        return sign * (hours * 60 + minutes);
    }

    // Expects capitals without blanks, as read_zone prepares them. Names are tried before numbers.
    std::optional<std::int32_t> offset_minutes(std::string_view zone)
    {
        for (const NamedZone& named : named_zones)
            if (zone == named.name)
                return named.minutes;
        // "GMT+1" becomes "+1" and gives 60. Bare "GMT" and "UTC" were already found in the table.
        if (zone.size() > 3 && (zone.substr(0, 3) == "GMT" || zone.substr(0, 3) == "UTC"))
            zone.remove_prefix(3);
        return numeric_offset(zone);
    }

    // Goes by the first character after spaces and tabs, not by the parsed value, so "-0.00"
    // counts as negative and blank text does not.
    bool written_negative(std::string_view text)
    {
        const std::size_t first = text.find_first_not_of(" \t");
        return first != std::string_view::npos && text[first] == '-';
    }

    // YYMMDD.
    void append_mt940_date(std::string& out, const CalendarDate& date)
    {
        // Writes the last two digits with a leading zero: 7 March 2024 becomes 240307.
        const auto two = [&](std::int32_t value) {
            out += static_cast<char>('0' + value / 10 % 10);
            out += static_cast<char>('0' + value % 10);
        };
        two(date.year % 100);
        two(date.month);
        two(date.day);
    }

    // Appends the :61: and :86: lines of a booked row; the :61: line ends in code. The standard
    // dialect's lines hold only X characters already; the designed dialect's are mended where a
    // reader would refuse them: the :61: line when its code needs it, the :86: line when its
    // texts do.
    void append_entry_lines(std::string& text, const BookedRow& booked, const InfoTexts& info,
        const ConversionSettings& settings, std::string_view code, bool code_to_mend,
        bool info_to_mend)
    {
        // The text already holds the lines of earlier rows; start tells finish_line where this one
        // begins.
        std::size_t start = text.size();
        text += ":61:";
        append_mt940_date(text, booked.date);
        append_entry_date(text, settings);
        text += booked.debit ? 'D' : 'C';
        append_amount(text, booked.gross);
        text += code;
        if (code_to_mend)
            finish_line(text, start);
        else
            text += "\r\n";
        // Taken anew only after the :61: line is finished, since mending may change its length.
        start = text.size();
        append_info_line(text, info, settings);
        if (info_to_mend)
            finish_line(text, start);
        else
            text += "\r\n";
    }

    std::string type_code(std::string_view code, const ConversionSettings& settings)
    {
        std::string written;
        append_type_code(written, code, settings);
        return written;
    }

    // Counts a row by its kind; true when it is booked.
    bool count_kind(RowKind kind, RowTally& tally)
    {
        switch (kind) {
        case RowKind::booked:
            // Counted before any value is parsed: a row that then fails in prepare is in booked
            // but not in taken.
            ++tally.booked;
            return true;
        case RowKind::other_currency:
            ++tally.skipped.other_currency;
            break;
        case RowKind::memo:
            ++tally.skipped.memo;
            break;
        case RowKind::cart_item:
            ++tally.skipped.cart_item;
            break;
        }
        return false;
    }

} // namespace

// Blanks are dropped and ASCII letters capitalised first, so "gmt + 1" and "GMT+1" read alike. The
// result has either an offset or a key made from the unknown name.
ZoneReading read_zone(std::string_view zone)
{
    std::string written;
    for (const char c : zone)
        if (c != ' ' && c != '\t')
            written += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    ZoneReading reading;
    if (const auto minutes = offset_minutes(written)) {
        // In seconds, to match the times: "+01:00" gives 60 minutes, hence 3600. The key keeps its
        // default.
        reading.offset = *minutes * 60;
        return reading;
    }
    // FNV-1a: zones compare by name, and a name is never key 0.
    std::uint64_t key = 14695981039346656037u;
    for (const char c : written)
        key = (key ^ static_cast<unsigned char>(c)) * 1099511628211u;
    reading.key = key == 0 ? 1 : key;
    return reading;
}

// A time that does not parse gives a default moment and no error, so it does not stop the row from
// being booked.
RowMoment moment_of(std::string_view time, const ZoneReading* zone)
{
    RowMoment moment;
    const auto seconds = parse_time(time);
    if (!seconds)
        return moment;
    moment.seconds = *seconds;
    if (zone) {
        // Local time minus the offset east is UTC: noon at +02:00 is 43200 - 7200 = 36000. An
        // unknown zone subtracts nothing, and its key marks the seconds as local to it. Just after
        // midnight the result can be negative.
        moment.seconds -= zone->offset.value_or(0);
        moment.zone = zone->key;
    }
    return moment;
}

// The type codes are written here once and appended as they are to each row. codes_to_mend_ reads
// both, so they must be declared before it in the class. With entries null, prepare writes the
// :61: and :86: lines itself.
RowPreparer::RowPreparer(const ExportColumns& columns, DateOrder date_order, DecimalMark mark,
    const ConversionSettings& settings, const EntryWriter* entries)
    : columns_(columns)
    , date_order_(date_order)
    , mark_(mark)
    , settings_(settings)
    , balances_(has_column(columns, ExportValue::balance))
    , currencies_(has_column(columns, ExportValue::currency))
    , times_(has_column(columns, ExportValue::time))
    , zones_(has_column(columns, ExportValue::time_zone))
    , debit_code_(type_code(settings.sepa_code_debit, settings))
    , credit_code_(type_code(settings.sepa_code_credit, settings))
    , codes_to_mend_(
          mt940_text(debit_code_) != debit_code_ || mt940_text(credit_code_) != credit_code_)
    , info_checked_(settings.mt940_dialect != dialect_standard)
    , prefix_to_mend_(mt940_text(settings.invoice_prefix) != settings.invoice_prefix)
    , classify_(columns, settings.currency_code)
    , entries_(entries)
{
    // read_moment reads a zone only when it differs from last_zone_, so the reading must match
    // that value before the first row.
    last_zone_reading_ = read_zone(last_zone_);
    // Both arms need the same array type, so the unstructured one is padded with repeated names.
    const auto values = settings.mt940_format == format_structured
        ? std::array { ExportValue::reference, ExportValue::type, ExportValue::name,
              ExportValue::address, ExportValue::invoice }
        : std::array { ExportValue::invoice, ExportValue::name, ExportValue::name,
              ExportValue::name, ExportValue::name };
    for (std::size_t n = 0; n < values.size(); ++n)
        info_values_[n] = index_of(values[n]);
    // Keeps info_to_mend off the padding: only invoice and name are checked when the format is not
    // structured.
    info_value_count_ = settings.mt940_format == format_structured ? 5 : 2;
}

// Decides whether the :86: line goes through finish_line; one doubtful value is enough.
bool RowPreparer::info_to_mend(const ExportRow& row) const
{
    if (!info_checked_)
        return false;
    // The prefix is the same for all rows, so one that needs mending settles the answer without
    // looking at the values.
    if (prefix_to_mend_)
        return true;
    for (std::size_t n = 0; n < info_value_count_; ++n) {
        const std::size_t i = info_values_[n];
        // Unquoted texts live in strings of their own, with nothing known after them.
        if (may_need_mending(row.text[i], row.text[i].data() != row.unquoted[i].data()))
            return true;
    }
    return false;
}

// Inline: prepare runs it for every booked row.
[[gnu::always_inline]] inline void RowPreparer::read_moment(const ExportRow& row, BookedRow& booked)
{
    // Rows mostly share their zone: it is read again only when it changes.
    if (zones_ && row[ExportValue::time_zone] != last_zone_) {
        // The zone is compared as written, so "cet" after "CET" is read again, with the same
        // result.
        last_zone_ = row[ExportValue::time_zone];
        last_zone_reading_ = read_zone(last_zone_);
    }
    const RowMoment moment
        = moment_of(row[ExportValue::time], zones_ ? &last_zone_reading_ : nullptr);
    booked.moment = moment.seconds;
    booked.zone = moment.zone;
}

// Hands the row to the EntryWriter instead of writing lines here. prepare must have filled booked,
// text_start included, because the length is measured from there.
void RowPreparer::append_entry(const ExportRow& row, BookedRow& booked, std::string& text) const
{
    EntryFacts entry;
    entry.date = booked.date;
    entry.time = row[ExportValue::time];
    if (zones_) {
        entry.zone = row[ExportValue::time_zone];
        entry.zone_offset = last_zone_reading_.offset;
    }
    entry.gross = booked.gross;
    entry.debit = booked.debit;
    entry.balance = booked.balance;
    entry.offset = booked.offset;
    entry.type_code = booked.debit ? settings_.sepa_code_debit : settings_.sepa_code_credit;
    entry.reference = row[ExportValue::reference];
    entry.type = row[ExportValue::type];
    entry.name = row[ExportValue::name];
    entry.address = row[ExportValue::address];
    entry.invoice = row[ExportValue::invoice];
    entries_->append_entry(text, entry);
    // The set lowest bit keeps the key from being 0. Hashes 6 and 7 both become 7, so equal keys
    // do not prove equal references.
    if (!entry.reference.empty())
        booked.reference_key = std::hash<std::string_view> {}(entry.reference) | 1;
    booked.text_length = text.size() - booked.text_start;
}

// Every parse that can fail comes before the first append, so a skipped or failing row leaves text
// untouched. problem is set only when the outcome is problem.
RowPreparer::Outcome RowPreparer::prepare(ExportRowReader& reader, ExportRow& row, RowTally& tally,
    std::string& text, BookedRow& booked, RowProblem& problem)
{
    // Counts the currency of skipped rows too, as it runs before the row is classified.
    if (currencies_)
        tally.currencies(row[ExportValue::currency]);
    ++tally.rows;
    if (!count_kind(classify_(row), tally))
        return Outcome::skipped;
    // Skipped rows never get here and are spared this step; the values below are read after it.
    reader.complete(row);
    const auto fails = [&](RowProblem::Kind kind, ExportValue value) {
        problem = { kind, value };
        return Outcome::problem;
    };
    // Clears what the caller's object held from an earlier row: fee, balance and moment are set
    // only under conditions and would otherwise carry over.
    booked = BookedRow {};
    booked.offset = row.offset;
    const auto date = parse_date(row[ExportValue::date], date_order_);
    if (!date)
        return fails(RowProblem::Kind::date, ExportValue::date);
    booked.date = *date;
    if (times_)
        read_moment(row, booked);
    const auto gross = parse_amount(row[ExportValue::gross], mark_);
    if (!gross)
        return fails(RowProblem::Kind::amount, ExportValue::gross);
    booked.gross = *gross;
    booked.debit = written_negative(row[ExportValue::gross]);
    // An empty fee is accepted and leaves the default, but one that is filled in must parse. The
    // balance below follows the same rule.
    if (!row[ExportValue::fee].empty()) {
        const auto fee = parse_amount(row[ExportValue::fee], mark_);
        if (!fee)
            return fails(RowProblem::Kind::amount, ExportValue::fee);
        booked.fee = *fee;
    }
    if (balances_ && !row[ExportValue::balance].empty()) {
        booked.balance = parse_amount(row[ExportValue::balance], mark_);
        if (!booked.balance)
            return fails(RowProblem::Kind::amount, ExportValue::balance);
    }
    // Counted only once all values have parsed, which sets it apart from booked.
    ++tally.taken;
    booked.text_start = text.size();
    if (entries_) {
        append_entry(row, booked, text);
        return Outcome::booked;
    }
    append_entry_lines(text, booked,
        InfoTexts { row[ExportValue::reference], row[ExportValue::type], row[ExportValue::name],
            row[ExportValue::address], row[ExportValue::invoice] },
        settings_, booked.debit ? debit_code_ : credit_code_, codes_to_mend_, info_to_mend(row));
    booked.text_length = text.size() - booked.text_start;
    return Outcome::booked;
}

} // namespace kavrel
