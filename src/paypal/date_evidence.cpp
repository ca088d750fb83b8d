/*
 * Works out whether ambiguous dates put the day or the month first, from the evidence around them.
 * note() takes the rows one by one and keeps the first time zone met of each convention, the kinds
 * of currency seen, and whether each currency's dates keep running one way under both readings.
 * decide() then weighs that state together with the dates' own form, the separator and a caller's
 * choice, and names what decided. Rows have to be noted in file order and before decide(), because
 * the sequence test compares neighbouring dates.
 */
#include "paypal/date_evidence.h"

#include "settings/conversion_settings.h"

#include <algorithm>

namespace kavrel {

namespace {

    bool listed(std::string_view text, std::initializer_list<std::string_view> list)
    {
        return std::find(list.begin(), list.end(), text) != list.end();
    }

    bool starts_with(std::string_view text, std::string_view prefix)
    {
        return text.substr(0, prefix.size()) == prefix;
    }

    // America/* names of the United States and Canada; the rest of the Americas mostly writes
    // the day first, so another America/* name tells nothing.
    bool us_or_canada_zone(std::string_view name)
    {
        if (starts_with(name, "US/") || starts_with(name, "Canada/")
            || starts_with(name, "America/Indiana/") || starts_with(name, "America/Kentucky/")
            || starts_with(name, "America/North_Dakota/") || name == "Pacific/Honolulu")
            return true;
        if (!starts_with(name, "America/"))
            return false;
        // Drops the 8 characters of "America/", so the list holds bare city names;
        // "America/Mexico_City" is compared as "Mexico_City" and is not found.
        return listed(name.substr(8),
            { "New_York", "Chicago", "Denver", "Los_Angeles", "Phoenix", "Anchorage", "Adak",
                "Boise", "Detroit", "Juneau", "Sitka", "Nome", "Yakutat", "Metlakatla", "Menominee",
                "Indianapolis", "Louisville", "Toronto", "Montreal", "Vancouver", "Edmonton",
                "Winnipeg", "Regina", "Halifax", "Moncton", "St_Johns", "Whitehorse", "Dawson",
                "Dawson_Creek", "Yellowknife", "Iqaluit", "Glace_Bay", "Goose_Bay" });
    }

} // namespace

ZoneConvention zone_convention(std::string_view zone)
{
    zone = trim_blanks(zone);
    if (listed(zone,
            { "PST", "PDT", "EST", "EDT", "CST", "CDT", "MST", "MDT", "HST", "AKST", "AKDT", "HAST",
                "HADT" })
        || us_or_canada_zone(zone))
        return ZoneConvention::month_first;
    // Has to come before the broader prefixes below: "Europe/London" and "Asia/Kolkata" would
    // otherwise match "Europe/" and "Asia/" and lose their English-speaking class.
    if (listed(zone,
            { "GMT", "BST", "IST", "AEST", "AEDT", "ACST", "ACDT", "AWST", "NZST", "NZDT", "SGT",
                "HKT", "Europe/London", "Europe/Dublin", "Europe/Belfast", "Pacific/Auckland",
                "Asia/Kolkata", "Asia/Calcutta", "Asia/Singapore", "Asia/Hong_Kong" })
        || starts_with(zone, "Australia/"))
        return ZoneConvention::day_first_english;
    if (listed(zone, { "WET", "WEST", "CET", "CEST", "MET", "MEST", "EET", "EEST", "MSK", "JST" })
        || starts_with(zone, "Europe/") || starts_with(zone, "Asia/")
        || starts_with(zone, "Africa/"))
        return ZoneConvention::day_first;
    return ZoneConvention::unknown;
}

void DateOrderEvidence::note(
    std::string_view date, std::string_view zone, std::string_view currency)
{
    zone = trim_blanks(zone);
    if (!zone.empty()) {
        // Neighbouring rows mostly repeat the zone, so the lists are searched only when the text
        // changes.
        if (zone != last_zone_) {
            last_zone_.assign(zone);
            last_convention_ = zone_convention(zone);
        }
        std::string& first = zones_[static_cast<std::size_t>(last_convention_)];
        if (first.empty())
            first = last_zone_;
    }

    currency = trim_blanks(currency);
    // Only valid codes count as currency evidence, but the run tracking below still groups rows by
    // whatever text stands here, even an empty one.
    if (currency_code_valid(currency)) {
        if (currency == "USD" || currency == "CAD")
            usd_or_cad_ = true;
        else if (currency == "GBP" || currency == "AUD" || currency == "NZD") {
            if (english_currency_.empty())
                english_currency_ = currency;
        } else if (other_currency_.empty())
            other_currency_ = currency;
    }

    // Each currency's rows run one way in either listing; a statement report lists the
    // currencies one after the other.
    if (last_run_ >= runs_.size() || runs_[last_run_].currency != currency) {
        const auto found = std::find_if(runs_.begin(), runs_.end(),
            [&](const CurrencyRun& run) { return run.currency == currency; });
        // When nothing is found this equals the old size, which is exactly the index of the run
        // appended next.
        last_run_ = static_cast<std::size_t>(found - runs_.begin());
        if (found == runs_.end())
            runs_.push_back(CurrencyRun { std::string(currency), {}, {} });
    }
    // Taken only after the possible push_back, which may move the elements and leave an earlier
    // reference dangling.
    CurrencyRun& run = runs_[last_run_];
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const auto read = parse_date(date, readings[i]);
        if (!read)
            continue;
        // Equal dates say nothing about direction. 01/02, 02/02, 01/03 rises day first (1 Feb, 2
        // Feb, 1 Mar), but month first it goes 2 Jan, 2 Feb, 3 Jan and breaks. A broken run stays
        // broken, since it never equals the new direction.
        if (run.last[i] && *read != *run.last[i]) {
            const Run way = *read > *run.last[i] ? Run::rising : Run::falling;
            if (run.runs[i] == Run::level)
                run.runs[i] = way;
            else if (run.runs[i] != way)
                run.runs[i] = Run::broken;
        }
        run.last[i] = read;
    }
}

std::optional<DateOrder> DateOrderEvidence::sequence_order() const
{
    // One broken currency rules a reading out for the whole file. If both readings survive, or
    // neither does, the sequence decides nothing.
    std::array<bool, 2> one_way { true, true };
    for (const CurrencyRun& run : runs_)
        for (std::size_t i = 0; i < readings.size(); ++i)
            if (run.runs[i] == Run::broken)
                one_way[i] = false;
    if (one_way[0] == one_way[1])
        return std::nullopt;
    return one_way[0] ? readings[0] : readings[1];
}

std::optional<DateOrder> DateOrderEvidence::zone_order(std::string& detail) const
{
    const auto first = [&](ZoneConvention convention) -> const std::string& {
        return zones_[static_cast<std::size_t>(convention)];
    };
    const std::string& month_first = first(ZoneConvention::month_first);
    const std::string& english = first(ZoneConvention::day_first_english);
    const std::string& other = first(ZoneConvention::day_first);
    // Zones of both conventions in one file tell nothing.
    if (!month_first.empty()) {
        if (!english.empty() || !other.empty())
            return std::nullopt;
        detail = month_first;
        return DateOrder::month_day_year;
    }
    if (!english.empty()) {
        detail = english;
        return DateOrder::day_month_year;
    }
    // Under an English header a zone such as CET is no proof of day-first dates, so it is passed
    // over here.
    if (!other.empty() && !english_) {
        detail = other;
        return DateOrder::day_month_year;
    }
    return std::nullopt;
}

std::optional<DateOrder> DateOrderEvidence::currency_order(std::string& detail) const
{
    // US and Canadian dollars are held by accounts of every country.
    if (usd_or_cad_)
        return std::nullopt;
    // With an English header a single currency outside GBP, AUD and NZD cancels the evidence;
    // other headers accept any valid currency except USD and CAD.
    if (english_) {
        if (english_currency_.empty() || !other_currency_.empty())
            return std::nullopt;
        detail = english_currency_;
        return DateOrder::day_month_year;
    }
    detail = english_currency_.empty() ? other_currency_ : english_currency_;
    if (detail.empty())
        return std::nullopt;
    return DateOrder::day_month_year;
}

DateOrderDecision DateOrderEvidence::decide(
    const DateFormGuess& dates, char separator, DateOrder chosen, DateOrder fallback) const
{
    // The tests run from strongest to weakest and the first that answers wins, so their order is
    // part of the result.
    if (chosen != DateOrder::unknown)
        return { chosen, DateEvidence::chosen, {} };
    if (!dates.noted())
        return { fallback, DateEvidence::none, {} };
    if (dates.decided())
        return { dates.form(DateOrder::unknown).order, DateEvidence::dates, {} };
    if (const auto order = sequence_order())
        return { *order, DateEvidence::sequence, {} };
    if (separator == '-' || separator == '.')
        return { DateOrder::day_month_year, DateEvidence::separator, std::string(1, separator) };
    std::string zone;
    std::string currency;
    const auto by_zone = zone_order(zone);
    const auto by_currency = currency_order(currency);
    // Currencies can only point to day first, so this clash means a month-first zone beside them,
    // such as PST with EUR; neither is preferred.
    if (by_zone && by_currency && *by_zone != *by_currency)
        return { DateOrder::unknown, DateEvidence::undecided, {} };
    if (by_zone)
        return { *by_zone, DateEvidence::time_zone, zone };
    if (by_currency)
        return { *by_currency, DateEvidence::currency, currency };
    return { DateOrder::unknown, DateEvidence::undecided, {} };
}

} // namespace kavrel
