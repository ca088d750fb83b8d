#include "convert/booker.h"

#include <algorithm>
#include <unordered_map>

namespace kavrel {

void keep_first_lines(std::vector<std::uint64_t>& lines, std::uint64_t line)
{
    lines.insert(std::lower_bound(lines.begin(), lines.end(), line), line);
    if (lines.size() > reported_lines)
        lines.pop_back();
}

namespace {

    void note_finding(BalanceFindings& findings, std::uint64_t line)
    {
        ++findings.count;
        keep_first_lines(findings.first_lines, line);
    }

    // An order of rows[first, last), all with a balance, in which each row's balance follows
    // from the one before, from start on when there is one; nullopt when there is none. The rows
    // are the edges of a graph of balances and the order a trail through all of them
    // (Hierholzer's), which at each balance takes the row listed first.
    std::optional<std::vector<std::size_t>> chained_order(
        const std::vector<BookedRow>& rows, std::size_t first, std::size_t last, const Cents* start)
    {
        const auto before_of = [&](std::size_t i) { return *rows[i].balance - rows[i].net(); };
        struct Leaving {
            std::vector<std::size_t> rows; // in listed order
            std::size_t taken = 0;
            std::int64_t surplus = 0; // rows that leave the balance less rows that arrive there
        };
        std::unordered_map<Cents, Leaving, CentsHash> from;
        for (std::size_t i = first; i < last; ++i) {
            from[before_of(i)].rows.push_back(i);
            ++from[before_of(i)].surplus;
            --from[*rows[i].balance].surplus;
        }
        Cents head = start ? *start : before_of(first);
        if (!start) {
            // A trail starts where more rows leave than arrive. A circle could start anywhere:
            // it starts with a credit that a debit among the rows spends, as a card charge or a
            // bank transfer is booked before the payment it funds.
            std::size_t found = last;
            for (std::size_t i = first; i < last && found == last; ++i)
                if (from[before_of(i)].surplus > 0)
                    found = i;
            for (std::size_t i = first; i < last && found == last; ++i) {
                if (rows[i].net() <= 0)
                    continue;
                const Leaving& spent = from[*rows[i].balance];
                if (std::any_of(spent.rows.begin(), spent.rows.end(),
                        [&](std::size_t k) { return rows[k].net() < 0; }))
                    found = i;
            }
            if (found != last)
                head = before_of(found);
        }
        constexpr std::size_t none = ~std::size_t(0);
        std::vector<std::size_t> trail;
        trail.reserve(last - first);
        std::vector<std::pair<Cents, std::size_t>> path { { head, none } };
        while (!path.empty()) {
            const auto leaving = from.find(path.back().first);
            if (leaving != from.end() && leaving->second.taken < leaving->second.rows.size()) {
                const std::size_t row = leaving->second.rows[leaving->second.taken++];
                path.emplace_back(*rows[row].balance, row);
                continue;
            }
            if (path.back().second != none)
                trail.push_back(path.back().second);
            path.pop_back();
        }
        std::reverse(trail.begin(), trail.end());
        if (trail.size() != last - first || before_of(trail.front()) != head)
            return std::nullopt;
        for (std::size_t i = 1; i < trail.size(); ++i)
            if (before_of(trail[i]) != *rows[trail[i - 1]].balance)
                return std::nullopt;
        return trail;
    }

    // For rows[first, last), all with a balance, that no order chains whole: from before (or
    // the first row that no other row leads into and that leads on), the row listed first that
    // continues the chain, else the next row listed.
    std::vector<std::size_t> linked_order(const std::vector<BookedRow>& rows, std::size_t first,
        std::size_t last, const Cents* before)
    {
        const auto before_of = [&](std::size_t i) { return *rows[i].balance - rows[i].net(); };
        std::unordered_map<Cents, std::vector<std::size_t>, CentsHash> starting_at;
        std::unordered_map<Cents, std::size_t, CentsHash> ending_at;
        for (std::size_t i = last; i-- > first;) {
            starting_at[before_of(i)].push_back(i); // back() is the earliest
            ++ending_at[*rows[i].balance];
        }
        std::vector<bool> used(last - first, false);
        std::vector<std::size_t> order;
        order.reserve(last - first);
        std::size_t scan = first;
        const auto next_unused = [&]() {
            while (used[scan - first])
                ++scan;
            return scan;
        };
        const auto unused_from = [&](Cents value) -> std::optional<std::size_t> {
            const auto found = starting_at.find(value);
            if (found == starting_at.end())
                return std::nullopt;
            auto& candidates = found->second;
            while (!candidates.empty() && used[candidates.back() - first])
                candidates.pop_back();
            if (candidates.empty())
                return std::nullopt;
            return candidates.back();
        };
        std::optional<Cents> current;
        if (before)
            current = *before;
        for (std::size_t i = first; i < last && !current; ++i)
            if (!ending_at.count(before_of(i)) && starting_at.count(*rows[i].balance))
                current = before_of(i);
        while (order.size() < last - first) {
            const std::optional<std::size_t> linked
                = current ? unused_from(*current) : std::optional<std::size_t> {};
            const std::size_t taken = linked ? *linked : next_unused();
            used[taken - first] = true;
            order.push_back(taken);
            current = *rows[taken].balance;
        }
        return order;
    }

    // Puts rows of one moment (oldest first) into an order their balances chain in: PayPal
    // lists rows of one second in no reliable order. Of the orders that chain, the listed one
    // stands (a row of amount 0.00 goes where it is listed), but a circle whose start nothing
    // tells starts with a funding credit. Where no order chains them all, the chain is followed
    // as far as it goes.
    void chain_rows(
        std::vector<BookedRow>& rows, std::size_t first, std::size_t last, const Cents* before)
    {
        if (last - first < 2)
            return;
        for (std::size_t i = first; i < last; ++i)
            if (!rows[i].balance)
                return;
        const auto before_of = [&](std::size_t i) { return *rows[i].balance - rows[i].net(); };
        bool chained = true;
        for (std::size_t i = first + 1; i < last && chained; ++i)
            chained = before_of(i) == *rows[i - 1].balance;
        const bool circle = before_of(first) == *rows[last - 1].balance;
        if (chained && (before ? before_of(first) == *before : !circle))
            return;
        auto order = chained_order(rows, first, last, before);
        // A break before the moment leaves the order among its rows to tell.
        if (!order && before)
            order = chained_order(rows, first, last, nullptr);
        if (!order)
            order = linked_order(rows, first, last, before);
        std::vector<BookedRow> ordered;
        ordered.reserve(last - first);
        for (const std::size_t i : *order)
            ordered.push_back(std::move(rows[i]));
        std::move(
            ordered.begin(), ordered.end(), rows.begin() + static_cast<std::ptrdiff_t>(first));
    }

} // namespace

Booker::Booker(StatementWriter& writer, bool newest_first, bool balances, bool times, Cents start)
    : writer_(writer)
    , newest_first_(newest_first)
    , balances_(balances)
    , times_(times)
{
    // Without balances the oldest opening is taken as zero.
    if (!balances_)
        running_ = newest_first_ ? start : Cents(0);
}

void Booker::hold_group(bool listed)
{
    held_ = std::move(group_);
    held_listed_ = listed;
    group_.clear();
    held_text_.swap(group_text_);
    group_text_.clear();
}

void Booker::flush()
{
    if (group_.empty())
        return;
    // Both listings of a long date see it as long, wherever their pieces end.
    const bool listed = long_date_ || group_.size() >= max_group_rows;
    order_date(group_, listed);
    // The first date has no neighbour on the side the balances come from: it waits for
    // the second, so that either row order finds the same balance before it.
    if (!started_) {
        started_ = true;
        hold_group(listed);
        return;
    }
    // Dates without a balance wait with the first until one comes: the balance between
    // them is known only from it, in either row order.
    if (balances_ && !running_ && !held_.empty() && !any_balance(held_) && !any_balance(group_)
        && waiting_rows_ + held_.size() < max_group_rows) {
        waiting_rows_ += held_.size();
        earlier_.push_back({ std::move(held_), std::move(held_text_), held_listed_ });
        hold_group(listed);
        return;
    }
    if (!held_.empty()) {
        std::vector<BookedRow>& older = newest_first_ ? group_ : held_;
        std::vector<BookedRow>& newer = newest_first_ ? held_ : group_;
        std::optional<Cents> between = meeting_balance(older, newer);
        if (!between && balances_)
            between = newest_first_ ? tail_balance(group_) : head_before(group_);
        std::optional<Cents> before;
        if (between && balances_)
            before = newest_first_ ? *between : *between - net_of(held_);
        book_held(before);
    }
    book_group(group_, group_text_, before_from_running(group_), listed);
}

void Booker::finish()
{
    flush();
    if (held_.empty())
        return;
    // Rows of a currency without a single balance start at 0.00, in either row order.
    std::optional<Cents> before;
    if (balances_ && !running_ && !any_balance(held_)) {
        before = 0;
        if (!newest_first_)
            for (const WaitingDate& date : earlier_)
                *before += net_of(date.rows);
    }
    book_held(before);
}

bool Booker::any_balance(const std::vector<BookedRow>& rows)
{
    return std::any_of(rows.begin(), rows.end(), [](const BookedRow& row) { return row.balance; });
}

void Booker::book_held(std::optional<Cents> before)
{
    if (before && !earlier_.empty()) {
        // Back to the balance before the first waiting date, over those after it.
        if (newest_first_) {
            *before += net_of(held_);
            for (std::size_t i = 1; i < earlier_.size(); ++i)
                *before += net_of(earlier_[i].rows);
        } else {
            for (const WaitingDate& date : earlier_)
                *before -= net_of(date.rows);
        }
    }
    for (std::size_t i = 0; i < earlier_.size(); ++i) {
        WaitingDate& date = earlier_[i];
        book_group(
            date.rows, date.text, i == 0 ? before : before_from_running(date.rows), date.listed);
    }
    if (!earlier_.empty())
        before = before_from_running(held_);
    earlier_.clear();
    waiting_rows_ = 0;
    book_group(held_, held_text_, before, held_listed_);
}

Cents Booker::net_of(const std::vector<BookedRow>& rows)
{
    Cents net = 0;
    for (const BookedRow& row : rows)
        net += row.net();
    return net;
}

bool Booker::all_balanced(const std::vector<BookedRow>& rows, std::size_t first, std::size_t last)
{
    for (std::size_t i = first; i < last; ++i)
        if (!rows[i].balance)
            return false;
    return true;
}

bool Booker::chains_as_listed(const std::vector<BookedRow>& rows)
{
    if (!all_balanced(rows, 0, rows.size()))
        return false;
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (*rows[i].balance - rows[i].net() != *rows[i - 1].balance)
            return false;
    return true;
}

bool Booker::times_compare(const std::vector<BookedRow>& rows)
{
    return std::all_of(rows.begin(), rows.end(), [&](const BookedRow& row) {
        return row.moment != RowMoment::unknown && row.zone == rows.front().zone;
    });
}

void Booker::order_date(std::vector<BookedRow>& rows, bool listed) const
{
    if (newest_first_)
        std::reverse(rows.begin(), rows.end());
    const auto earlier = [](const BookedRow& a, const BookedRow& b) { return a.moment < b.moment; };
    if (listed || !times_ || std::is_sorted(rows.begin(), rows.end(), earlier)
        || !times_compare(rows) || chains_as_listed(rows))
        return;
    std::stable_sort(rows.begin(), rows.end(), earlier);
}

bool Booker::same_run(const BookedRow& a, const BookedRow& b) const
{
    return !times_ || in_one_moment(a, b);
}

std::optional<Cents> Booker::tail_balance(const std::vector<BookedRow>& rows) const
{
    std::size_t first = rows.size() - 1;
    while (first > 0 && same_run(rows[first - 1], rows.back()))
        --first;
    if (!all_balanced(rows, first, rows.size())) {
        // As head_before: the nearest row that has a balance tells.
        Cents net = 0;
        for (std::size_t i = rows.size(); i-- > 0;) {
            if (rows[i].balance)
                return *rows[i].balance + net;
            net += rows[i].net();
        }
        return std::nullopt;
    }
    std::unordered_map<Cents, std::size_t, CentsHash> befores;
    for (std::size_t i = first; i < rows.size(); ++i)
        ++befores[*rows[i].balance - rows[i].net()];
    std::optional<Cents> tail;
    for (std::size_t i = first; i < rows.size(); ++i) {
        const Cents after = *rows[i].balance;
        const auto found = befores.find(after);
        const std::size_t others
            = (found == befores.end() ? 0 : found->second) - (rows[i].net() == 0 ? 1 : 0);
        if (others == 0) {
            if (tail)
                return rows.back().balance;
            tail = after;
        }
    }
    return tail ? tail : rows.back().balance;
}

std::optional<Cents> Booker::head_before(const std::vector<BookedRow>& rows) const
{
    std::size_t last = 1;
    while (last < rows.size() && same_run(rows[last], rows.front()))
        ++last;
    const auto before = [&](std::size_t i) { return rows[i].balance.value_or(0) - rows[i].net(); };
    if (!all_balanced(rows, 0, last)) {
        // An empty Balance is no balance of 0.00: the nearest row that has one tells.
        Cents net = 0;
        for (const BookedRow& row : rows) {
            net += row.net();
            if (row.balance)
                return *row.balance - net;
        }
        return std::nullopt;
    }
    std::unordered_map<Cents, std::size_t, CentsHash> afters;
    for (std::size_t i = 0; i < last; ++i)
        ++afters[*rows[i].balance];
    std::optional<Cents> head;
    for (std::size_t i = 0; i < last; ++i) {
        const auto found = afters.find(before(i));
        const std::size_t others
            = (found == afters.end() ? 0 : found->second) - (rows[i].net() == 0 ? 1 : 0);
        if (others == 0) {
            if (head)
                return before(0);
            head = before(i);
        }
    }
    return head ? *head : before(0);
}

std::optional<Cents> Booker::chain_end(
    const std::vector<BookedRow>& rows, std::size_t first, std::size_t last, int end)
{
    std::unordered_map<Cents, std::int64_t, CentsHash> surplus;
    for (std::size_t i = first; i < last; ++i) {
        ++surplus[*rows[i].balance - rows[i].net()];
        --surplus[*rows[i].balance];
    }
    for (std::size_t i = first; i < last; ++i) {
        const Cents value = end > 0 ? *rows[i].balance - rows[i].net() : *rows[i].balance;
        if (surplus[value] == end)
            return value;
    }
    return std::nullopt;
}

std::optional<Cents> Booker::meeting_balance(
    const std::vector<BookedRow>& older, const std::vector<BookedRow>& newer) const
{
    std::size_t first = older.size() - 1;
    while (first > 0 && same_run(older[first - 1], older.back()))
        --first;
    std::size_t last = 1;
    while (last < newer.size() && same_run(newer[last], newer.front()))
        ++last;
    if (!all_balanced(older, first, older.size()) || !all_balanced(newer, 0, last))
        return std::nullopt;
    const auto start = chain_end(newer, 0, last, 1);
    const auto end = chain_end(older, first, older.size(), -1);
    const auto ends_in = [&](Cents value, const std::vector<BookedRow>& rows, std::size_t from,
                             std::size_t to, bool after) {
        for (std::size_t i = from; i < to; ++i)
            if ((after ? *rows[i].balance : *rows[i].balance - rows[i].net()) == value)
                return true;
        return false;
    };
    if (start && end)
        return *start == *end ? start : std::nullopt;
    if (start)
        return ends_in(*start, older, first, older.size(), true) ? start : std::nullopt;
    if (end)
        return ends_in(*end, newer, 0, last, false) ? end : std::nullopt;
    for (std::size_t i = first; i < older.size(); ++i)
        for (std::size_t k = 0; k < last; ++k)
            if (*newer[k].balance - newer[k].net() == *older[i].balance)
                return older[i].balance;
    return std::nullopt;
}

std::optional<Cents> Booker::before_from_running(const std::vector<BookedRow>& rows) const
{
    if (!balances_ || !running_)
        return std::nullopt;
    return newest_first_ ? *running_ - net_of(rows) : *running_;
}

void Booker::start_running(const std::vector<BookedRow>& rows, std::optional<Cents> start)
{
    if (!balances_ || running_ || rows.empty()
        || (newest_first_ ? rows.back() : rows.front()).balance)
        return;
    Cents net = 0;
    if (newest_first_) {
        for (std::size_t i = rows.size(); i-- > 0;) {
            if (rows[i].balance) {
                running_ = *rows[i].balance + net;
                return;
            }
            net += rows[i].net();
        }
        if (start)
            running_ = *start + net;
        return;
    }
    for (const BookedRow& row : rows) {
        net += row.net();
        if (row.balance) {
            running_ = *row.balance - net;
            return;
        }
    }
    running_ = start;
}

void Booker::book_group(
    std::vector<BookedRow>& rows, std::string& text, std::optional<Cents> start, bool listed)
{
    // A plain value: GCC takes an optional __int128 for uninitialised here.
    bool known = balances_ && start.has_value();
    Cents before = known ? *start : 0;
    for (std::size_t first = 0; first < rows.size();) {
        std::size_t last = first + 1;
        if (!times_ && !listed)
            last = rows.size();
        while (last < rows.size() && in_one_moment(rows[last], rows[first]))
            ++last;
        chain_rows(rows, first, last, known ? &before : nullptr);
        // The next moment starts where this one ends, also when nothing told where this
        // one started.
        known = balances_ && rows[last - 1].balance.has_value();
        if (known)
            before = *rows[last - 1].balance;
        first = last;
    }
    start_running(rows, start);
    if (newest_first_)
        std::reverse(rows.begin(), rows.end());
    for (BookedRow& row : rows)
        book(row, std::string_view(text).substr(row.text_start, row.text_length));
    rows.clear();
    text.clear();
}

// Inline: it books each row, and only book_group calls it.
inline void Booker::book(BookedRow& row, std::string_view lines)
{
    if (!newest_first_) {
        const Cents after = row.balance.value_or(running_.value_or(0) + row.net());
        if (row.balance && running_ && *running_ + row.net() != *row.balance)
            note_finding(findings_, row.offset);
        running_ = after;
        writer_.add(row, lines, after);
        return;
    }
    // running_ is the balance before the newer row booked last.
    const Cents after = row.balance.value_or(running_.value_or(0));
    if (row.balance && running_ && *row.balance != *running_)
        note_finding(findings_, newer_line_);
    running_ = after - row.net();
    newer_line_ = row.offset;
    writer_.add(row, lines, after);
}

} // namespace kavrel
