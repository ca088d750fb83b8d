#pragma once

#include "paypal/value_forms.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavrel {

// What fixed the order of a date's parts.
enum class DateEvidence {
    none, // no date read: the header language's usual order stands, nothing depends on it
    chosen, // the user chose the order
    dates, // a date reads in one order only (a part above 12, a four-digit first part)
    sequence, // only one order keeps each currency's dates running one way
    separator, // "." or "-": nobody writes the month first with these
    time_zone, // the time-zone column names zones of one convention
    currency, // the currencies are those of day-first countries
    undecided, // the dates read both ways and nothing else tells: the order is unknown
};

struct DateOrderDecision {
    DateOrder order = DateOrder::unknown; // unknown when undecided
    DateEvidence evidence = DateEvidence::none;
    std::string detail; // the time zone, currency or separator that decided
};

// How a time-zone cell's zone writes its dates, as far as the zone tells.
enum class ZoneConvention {
    unknown, // not listed, an offset ("GMT+02:00"), a zone of mixed practice (America/Mexico_City)
    month_first, // the United States and Canada: PST, EST, America/New_York ...
    day_first, // continental Europe, Asia, Africa: CET, EEST, Europe/Berlin, Asia/Tokyo ...
    day_first_english, // English-speaking day-first countries: GMT, BST, AEST, Europe/London ...
};
ZoneConvention zone_convention(std::string_view zone);

// Collects what besides the dates themselves tells day-first from month-first dates, while the
// dates read both ways. English headers (and unrecognised ones) come from US accounts as well as
// from European ones writing the month first (a real Dutch account's English export with CET
// writes M/D/YYYY), so for them only the zones and currencies of English-speaking day-first
// countries count as day-first evidence.
class DateOrderEvidence {
public:
    explicit DateOrderEvidence(bool english_header)
        : english_(english_header)
    {
    }
    // Notes one row's date, time zone and currency texts (any may be empty).
    void note(std::string_view date, std::string_view zone, std::string_view currency);
    // The order that the noted evidence and dates fix; chosen, when known, wins.
    DateOrderDecision decide(
        const DateFormGuess& dates, char separator, DateOrder chosen, DateOrder fallback) const;

private:
    // Day first, then month first.
    static constexpr std::array<DateOrder, 2> readings { DateOrder::day_month_year,
        DateOrder::month_day_year };
    enum class Run : std::uint8_t { level, rising, falling, broken };
    struct CurrencyRun {
        std::string currency;
        std::array<std::optional<CalendarDate>, 2> last;
        std::array<Run, 2> runs { Run::level, Run::level };
    };
    std::optional<DateOrder> sequence_order() const;
    std::optional<DateOrder> zone_order(std::string& detail) const;
    std::optional<DateOrder> currency_order(std::string& detail) const;

    bool english_;
    std::vector<CurrencyRun> runs_;
    std::size_t last_run_ = 0;
    std::string last_zone_;
    ZoneConvention last_convention_ = ZoneConvention::unknown;
    // The first zone of each convention met, by ZoneConvention.
    std::array<std::string, 4> zones_;
    bool usd_or_cad_ = false;
    std::string english_currency_; // first GBP, AUD or NZD met
    std::string other_currency_; // first other currency met
};

} // namespace kavrel
