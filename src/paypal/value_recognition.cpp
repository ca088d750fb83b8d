#include "paypal/value_recognition.h"

#include "paypal/date_evidence.h"
#include "paypal/value_forms.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>

namespace kavrel {

namespace {

    // A column is of a kind when this share of its non-empty values is.
    constexpr double most = 0.9;

    bool capitals(std::string_view text)
    {
        return std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    }

    bool reads_as_date(std::string_view text)
    {
        for (const DateOrder order :
            { DateOrder::day_month_year, DateOrder::month_day_year, DateOrder::year_month_day })
            if (parse_date(text, order))
                return true;
        return false;
    }

    bool reads_as_zone(std::string_view text)
    {
        if (zone_convention(text) != ZoneConvention::unknown)
            return true;
        // Offsets ("GMT+02:00", "+0100") and names of the zone database ("America/Mexico_City").
        if (text.starts_with("GMT") || text.starts_with("UTC") || text.starts_with('+')
            || text.starts_with('-'))
            return text.size() <= 12;
        const std::size_t slash = text.find('/');
        return slash != std::string_view::npos && slash > 0 && text[0] >= 'A' && text[0] <= 'Z'
            && text.find(' ') == std::string_view::npos;
    }

    // PayPal's transaction IDs: 17 capitals and digits, with both.
    bool reads_as_transaction_id(std::string_view text)
    {
        if (text.size() != 17)
            return false;
        bool letter = false;
        bool digit = false;
        for (const char c : text) {
            if (c >= 'A' && c <= 'Z')
                letter = true;
            else if (c >= '0' && c <= '9')
                digit = true;
            else
                return false;
        }
        return letter && digit;
    }

    struct ColumnKinds {
        std::size_t filled = 0;
        std::size_t dates = 0;
        std::size_t times = 0;
        std::size_t zones = 0;
        std::size_t codes = 0; // three capitals
        std::size_t amounts = 0;
        std::size_t ids = 0;
        std::size_t impacts = 0; // Balance Impact words
        std::size_t mails = 0;
        std::size_t codes_like = 0; // digits and no blank: an ID or a number, not a name
        std::set<std::string_view> distinct;

        bool mostly(std::size_t count) const
        {
            return filled > 0 && static_cast<double>(count) >= most * static_cast<double>(filled);
        }
        bool text() const
        {
            return filled > 0 && dates + times + amounts + ids + codes + mails == 0
                && !mostly(codes_like);
        }
    };

    class Sample {
    public:
        Sample(const std::vector<std::vector<std::string>>& rows, std::size_t columns)
            : rows_(rows)
            , kinds_(columns)
        {
            for (const auto& row : rows)
                for (std::size_t c = 0; c < columns && c < row.size(); ++c)
                    if (const std::string_view value = trim_blanks(row[c]); !value.empty())
                        marks_.note(value);
            for (const auto& row : rows)
                for (std::size_t c = 0; c < columns && c < row.size(); ++c)
                    note(kinds_[c], trim_blanks(row[c]));
        }

        std::size_t columns() const { return kinds_.size(); }
        std::size_t rows() const { return rows_.size(); }
        const ColumnKinds& kinds(std::size_t c) const { return kinds_[c]; }
        std::string_view value(std::size_t row, std::size_t c) const
        {
            return c < rows_[row].size() ? trim_blanks(rows_[row][c]) : std::string_view();
        }
        std::optional<Cents> amount(std::size_t row, std::size_t c) const
        {
            return parse_amount(value(row, c), marks_.mark());
        }
        bool mostly_filled(std::size_t c, double share) const
        {
            return static_cast<double>(kinds_[c].filled) >= share * static_cast<double>(rows());
        }

    private:
        void note(ColumnKinds& kinds, std::string_view value)
        {
            if (value.empty())
                return;
            ++kinds.filled;
            if (kinds.distinct.size() <= value_sample_rows)
                kinds.distinct.insert(value);
            if (reads_as_date(value))
                ++kinds.dates;
            else if (parse_time(value))
                ++kinds.times;
            else if (parse_amount(value, marks_.mark()))
                ++kinds.amounts;
            if (reads_as_zone(value))
                ++kinds.zones;
            if (value.size() == 3 && capitals(value))
                ++kinds.codes;
            if (reads_as_transaction_id(value))
                ++kinds.ids;
            if (balance_impact_of(value) != BalanceImpact::unknown)
                ++kinds.impacts;
            if (value.find('@') != std::string_view::npos)
                ++kinds.mails;
            if (value.find(' ') == std::string_view::npos
                && value.find_first_of("0123456789") != std::string_view::npos)
                ++kinds.codes_like;
        }

        const std::vector<std::vector<std::string>>& rows_;
        std::vector<ColumnKinds> kinds_;
        DecimalMarkGuess marks_;
    };

    using Column = std::optional<std::size_t>; // counted from 0

    template <class Test> Column first_column(const Sample& sample, Test&& test)
    {
        for (std::size_t c = 0; c < sample.columns(); ++c)
            if (test(sample.kinds(c), c))
                return c;
        return std::nullopt;
    }

    struct Triple {
        std::size_t gross = 0;
        std::size_t fee = 0;
        std::size_t net = 0;
    };

    // Gross, fee and net: three amount columns where gross + fee = net on the rows that have all
    // three. Columns side by side come first, as PayPal writes them, then a fee that is not
    // always 0, then the most rows that agree.
    std::optional<Triple> amount_triple(
        const Sample& sample, const std::vector<std::size_t>& amounts)
    {
        std::optional<Triple> best;
        std::tuple<bool, bool, std::size_t> best_rank {};
        for (std::size_t i = 0; i < amounts.size(); ++i)
            for (std::size_t j = i + 1; j < amounts.size(); ++j)
                for (std::size_t k = j + 1; k < amounts.size(); ++k) {
                    const Triple triple { amounts[i], amounts[j], amounts[k] };
                    std::size_t complete = 0;
                    std::size_t agree = 0;
                    bool gross_moves = false;
                    bool fee_moves = false;
                    for (std::size_t row = 0; row < sample.rows(); ++row) {
                        const auto gross = sample.amount(row, triple.gross);
                        // PayPal leaves the fee empty where there is none.
                        const auto fee = sample.value(row, triple.fee).empty()
                            ? std::optional<Cents>(0)
                            : sample.amount(row, triple.fee);
                        const auto net = sample.amount(row, triple.net);
                        if (!gross || !fee || !net)
                            continue;
                        ++complete;
                        agree += *gross + *fee == *net;
                        gross_moves = gross_moves || *gross != 0;
                        fee_moves = fee_moves || *fee != 0;
                    }
                    if (complete == 0 || !gross_moves
                        || static_cast<double>(agree) < most * static_cast<double>(complete))
                        continue;
                    const bool side_by_side
                        = triple.fee == triple.gross + 1 && triple.net == triple.fee + 1;
                    const std::tuple<bool, bool, std::size_t> rank { side_by_side, fee_moves,
                        agree };
                    if (!best || rank > best_rank) {
                        best = triple;
                        best_rank = rank;
                    }
                }
        return best;
    }

    // How often a balance column follows an amount column from row to row of a currency, read
    // oldest first and newest first: the pairs of rows compared and, of the better order, those
    // where the balance changed by the amount of the newer row.
    struct Chain {
        std::size_t pairs = 0;
        std::size_t agree = 0;
    };

    Chain balance_chain(
        const Sample& sample, std::size_t balance, std::size_t amount, Column currency)
    {
        std::unordered_map<std::string_view, std::size_t> last_row;
        Chain chain;
        std::size_t oldest_first = 0;
        std::size_t newest_first = 0;
        for (std::size_t row = 0; row < sample.rows(); ++row) {
            const std::string_view code = currency ? sample.value(row, *currency) : "";
            const auto after = sample.amount(row, balance);
            if (!after)
                continue;
            const auto before = last_row.find(code);
            if (before != last_row.end()) {
                const std::size_t previous = before->second;
                const auto previous_balance = sample.amount(previous, balance);
                const auto change = sample.amount(row, amount);
                const auto previous_change = sample.amount(previous, amount);
                ++chain.pairs;
                oldest_first += change && *previous_balance + *change == *after;
                newest_first += previous_change && *after + *previous_change == *previous_balance;
            }
            last_row[code] = row;
        }
        chain.agree = std::max(oldest_first, newest_first);
        return chain;
    }

    // The balance: the column whose change from row to row of a currency is the net amount of
    // the newer row, in either listing order. Holds on at least half of such pairs (memos and
    // holds change nothing).
    Column balance_column(const Sample& sample, const std::vector<std::size_t>& amounts,
        const Triple& triple, Column currency)
    {
        Column best;
        std::size_t best_agree = 0;
        for (const std::size_t candidate : amounts) {
            if (candidate == triple.gross || candidate == triple.fee || candidate == triple.net)
                continue;
            const Chain chain = balance_chain(sample, candidate, triple.net, currency);
            if (chain.pairs > 0 && 2 * chain.agree >= chain.pairs && chain.agree > best_agree) {
                best = candidate;
                best_agree = chain.agree;
            }
        }
        return best;
    }

    struct SingleAmount {
        std::size_t amount = 0;
        std::size_t balance = 0;
    };

    // A download with one signed amount and no fee: without the triple, only a balance that
    // follows that amount per currency shows it is one of PayPal's, so the chain must hold on
    // two pairs of rows in three and at least twice (a bank's date and amount columns alone
    // prove nothing). The pair of columns that agrees most often wins.
    std::optional<SingleAmount> single_amount(
        const Sample& sample, const std::vector<std::size_t>& amounts, Column currency)
    {
        if (!currency)
            return std::nullopt;
        std::optional<SingleAmount> best;
        std::size_t best_agree = 0;
        for (const std::size_t amount : amounts) {
            bool moves = false;
            for (std::size_t row = 0; row < sample.rows() && !moves; ++row)
                moves = sample.amount(row, amount).value_or(0) != 0;
            if (!moves)
                continue;
            for (const std::size_t balance : amounts) {
                if (balance == amount)
                    continue;
                const Chain chain = balance_chain(sample, balance, amount, currency);
                if (chain.agree < 2 || 3 * chain.agree < 2 * chain.pairs)
                    continue;
                if (!best || chain.agree > best_agree) {
                    best = SingleAmount { amount, balance };
                    best_agree = chain.agree;
                }
            }
        }
        return best;
    }

    struct Found {
        std::array<Column, export_value_count> columns {};
        bool single_amount = false; // the gross is the only amount: no fee, no net
        void set(ExportValue value, Column column)
        {
            columns[static_cast<std::size_t>(value)] = column;
        }
    };

    bool taken(const Found& found, std::size_t c)
    {
        return std::any_of(found.columns.begin(), found.columns.end(),
            [&](const Column& column) { return column == c; });
    }

    // Name and type, among the columns of free text: the name varies most, the type is the first
    // other column that repeats some of its words (before the status, which repeats one).
    void text_columns(const Sample& sample, Found& found)
    {
        const auto free_text = [&](std::size_t c) {
            return !taken(found, c) && sample.kinds(c).text() && sample.mostly_filled(c, 0.5);
        };
        Column name;
        std::size_t most_distinct = 0;
        for (std::size_t c = 0; c < sample.columns(); ++c) {
            const std::size_t distinct = sample.kinds(c).distinct.size();
            if (free_text(c) && distinct > 1 && 2 * distinct > sample.kinds(c).filled
                && distinct > most_distinct) {
                name = c;
                most_distinct = distinct;
            }
        }
        Column type;
        for (std::size_t c = 0; c < sample.columns() && !type; ++c) {
            const std::size_t distinct = sample.kinds(c).distinct.size();
            if (free_text(c) && c != name && distinct > 1 && distinct < sample.kinds(c).filled)
                type = c;
        }
        found.set(ExportValue::name, name);
        found.set(ExportValue::type, type);
    }

    Found find_columns(const Sample& sample)
    {
        Found found;
        const Column date = first_column(sample, [&](const ColumnKinds& kinds, std::size_t c) {
            return kinds.mostly(kinds.dates) && sample.mostly_filled(c, most);
        });
        const Column time = first_column(sample,
            [&](const ColumnKinds& kinds, std::size_t) { return kinds.mostly(kinds.times); });
        const Column zone = first_column(sample, [&](const ColumnKinds& kinds, std::size_t c) {
            return kinds.mostly(kinds.zones) && kinds.amounts == 0 && c != date;
        });
        const Column currency = first_column(sample, [&](const ColumnKinds& kinds, std::size_t c) {
            return kinds.mostly(kinds.codes) && c != zone && sample.mostly_filled(c, 0.5);
        });
        std::vector<std::size_t> amounts;
        for (std::size_t c = 0; c < sample.columns(); ++c)
            if (sample.kinds(c).mostly(sample.kinds(c).amounts) && c != date)
                amounts.push_back(c);
        found.set(ExportValue::date, date);
        found.set(ExportValue::time, time);
        found.set(ExportValue::time_zone, zone);
        found.set(ExportValue::currency, currency);
        if (const auto triple = amount_triple(sample, amounts)) {
            found.set(ExportValue::gross, triple->gross);
            found.set(ExportValue::fee, triple->fee);
            found.set(ExportValue::net, triple->net);
            found.set(ExportValue::balance, balance_column(sample, amounts, *triple, currency));
        } else if (const auto single = single_amount(sample, amounts, currency)) {
            found.set(ExportValue::gross, single->amount);
            found.set(ExportValue::balance, single->balance);
            found.single_amount = true;
        }
        const Column id = first_column(sample, [&](const ColumnKinds& kinds, std::size_t c) {
            return kinds.mostly(kinds.ids) && sample.mostly_filled(c, most);
        });
        found.set(ExportValue::transaction_id, id);
        found.set(ExportValue::reference, id);
        found.set(ExportValue::balance_impact,
            first_column(sample, [&](const ColumnKinds& kinds, std::size_t c) {
                return kinds.mostly(kinds.impacts) && sample.mostly_filled(c, most);
            }));
        text_columns(sample, found);
        return found;
    }

    using FoundBy = ExportColumn::FoundBy;

    // Puts value in the column counted from 0 at, unless a title placed the value or gave that
    // column to another value: titles outweigh values and positions.
    void place(ExportLayout& layout, const std::vector<std::string>& header_fields,
        ExportValue value, std::size_t at, FoundBy found_by)
    {
        ExportColumn& column = layout.columns[static_cast<std::size_t>(value)];
        const auto number = static_cast<std::int32_t>(at + 1);
        const bool titled_otherwise = std::any_of(
            layout.columns.begin(), layout.columns.end(), [&](const ExportColumn& other) {
                return other.found_by == FoundBy::title && other.column == number;
            });
        if ((column.column > 0 && column.found_by == FoundBy::title) || titled_otherwise)
            return;
        column.column = number;
        column.title = at < header_fields.size() ? raw_title(header_fields[at]) : "";
        column.found_by = found_by;
    }

    // The export has no column for value, as its values or its fixed layout show: nothing is
    // read for it, not even where the settings point.
    void place_none(ExportLayout& layout, ExportValue value, FoundBy found_by)
    {
        ExportColumn& column = layout.columns[static_cast<std::size_t>(value)];
        if (column.column == 0 || column.found_by != FoundBy::title)
            column = ExportColumn { 0, "", found_by };
    }

    bool found_by_values(const ExportColumn& column) { return column.found_by == FoundBy::values; }

    // Whether what the values found stands where the fixed layout has it. Name and type are the
    // values' guess between two columns of text, so they may stand elsewhere.
    bool stands_as(const ExportLayout& layout, const ExportLayout& fixed)
    {
        if (layout.column_count != fixed.column_count)
            return false;
        for (std::size_t value = 0; value < export_value_count; ++value) {
            const auto kind = static_cast<ExportValue>(value);
            const bool text = kind == ExportValue::name || kind == ExportValue::type;
            if (!text && found_by_values(layout.columns[value])
                && layout.columns[value].column != fixed.columns[value].column)
                return false;
        }
        return true;
    }

    // What values cannot tell (an invoice number from other text, a name from a type) stands
    // where the fixed layout has it; what it lacks the export lacks.
    void take_fixed_layout(ExportLayout& layout, const ExportLayout& fixed,
        const std::vector<std::string>& header_fields)
    {
        for (std::size_t value = 0; value < export_value_count; ++value) {
            const auto kind = static_cast<ExportValue>(value);
            const ExportColumn& column = layout.columns[value];
            const std::int32_t fixed_column = fixed.columns[value].column;
            if (column.column > 0 && column.found_by == FoundBy::title)
                continue;
            if (fixed_column == 0)
                place_none(layout, kind, FoundBy::position);
            else if (column.column != fixed_column)
                place(layout, header_fields, kind, static_cast<std::size_t>(fixed_column - 1),
                    FoundBy::position);
        }
        layout.family = fixed.family;
    }

} // namespace

bool values_may_recognise(const ExportLayout& layout)
{
    return layout.not_recognised == NotRecognised::too_few_titles
        || layout.not_recognised == NotRecognised::no_date
        || layout.not_recognised == NotRecognised::no_amount;
}

void recognise_by_values(ExportLayout& layout, const std::vector<std::string>& header_fields,
    const std::vector<std::vector<std::string>>& rows)
{
    if (!values_may_recognise(layout) || rows.empty())
        return;
    const Sample sample(rows, layout.column_count);
    const Found found = find_columns(sample);
    const auto by_values
        = [&](ExportValue value) { return found.columns[static_cast<std::size_t>(value)]; };
    const bool shape = (layout.has(ExportValue::date) || by_values(ExportValue::date))
        && (layout.has(ExportValue::gross) || by_values(ExportValue::gross))
        && (by_values(ExportValue::currency) || by_values(ExportValue::balance)
            || layout.has(ExportValue::currency));
    if (!shape)
        return;
    for (std::size_t value = 0; value < export_value_count; ++value)
        if (const Column at = found.columns[value])
            place(layout, header_fields, static_cast<ExportValue>(value), *at, FoundBy::values);
    if (!layout.has(ExportValue::date) || !layout.has(ExportValue::gross))
        return;
    layout.not_recognised = NotRecognised::none;
    layout.family = layout.titles_family;
    if (found.single_amount) {
        // The one amount is gross and net, as the simple download's titles have it.
        place_none(layout, ExportValue::fee, FoundBy::values);
        place_none(layout, ExportValue::net, FoundBy::values);
        layout.family = ExportFamily::simple;
    }
    // English is what a header of no known title was taken for: it is in no language known.
    if (std::none_of(layout.columns.begin(), layout.columns.end(), [](const ExportColumn& column) {
            return column.column > 0 && column.found_by == FoundBy::title;
        }))
        layout.language = ExportLanguage::unknown;
    for (const ExportLayout& fixed : usual_layouts())
        if (stands_as(layout, fixed)) {
            take_fixed_layout(layout, fixed, header_fields);
            return;
        }
}

} // namespace kavrel
