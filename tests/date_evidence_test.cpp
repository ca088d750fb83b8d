/*
 * Checks how the order of day and month is settled for dates such as 01/03/2026 that read both
 * ways. The first test maps single time zones to a convention. The second feeds lists of rows
 * through decide, which passes each date to DateFormGuess and, while that is undecided, the whole
 * row to DateOrderEvidence, and then asks for the order along with the evidence that gave it.
 */
#include "paypal/date_evidence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kavrel;

TEST(date_evidence, time_zones_by_the_way_their_countries_write_dates)
{
    struct Case {
        const char* zone;
        ZoneConvention convention;
    };
    // Matching is exact apart from blanks around the name: " BST " is recognised, but "pst" in
    // lower case is not, and "GMT+02:00" is not taken for GMT.
    const Case cases[] = {
        { "PST", ZoneConvention::month_first },
        { "EDT", ZoneConvention::month_first },
        { "AKST", ZoneConvention::month_first },
        { "America/Los_Angeles", ZoneConvention::month_first },
        { "America/Indiana/Knox", ZoneConvention::month_first },
        { "America/Toronto", ZoneConvention::month_first },
        { "GMT", ZoneConvention::day_first_english },
        { " BST ", ZoneConvention::day_first_english },
        { "AEDT", ZoneConvention::day_first_english },
        { "Europe/London", ZoneConvention::day_first_english },
        { "Australia/Sydney", ZoneConvention::day_first_english },
        { "CET", ZoneConvention::day_first },
        { "EEST", ZoneConvention::day_first },
        { "Europe/Berlin", ZoneConvention::day_first },
        { "Asia/Tokyo", ZoneConvention::day_first },
        { "Africa/Lagos", ZoneConvention::day_first },
        // The rest of the Americas mostly writes the day first: no evidence either way.
        { "America/Sao_Paulo", ZoneConvention::unknown },
        { "America/Mexico_City", ZoneConvention::unknown },
        { "GMT+02:00", ZoneConvention::unknown },
        { "pst", ZoneConvention::unknown },
        { "", ZoneConvention::unknown },
    };
    for (const Case& c : cases)
        EXPECT_EQ(zone_convention(c.zone), c.convention) << c.zone;
}

namespace {

struct DatedRow {
    std::string date;
    std::string zone;
    // Besides being evidence itself, the currency separates sequences: in a report that lists EUR
    // and then starts again with USD, the dates jump back at the change, and only within each
    // currency do they run one way.
    std::string currency;
};

// Notes the rows as the export scan does: the evidence only while the dates read both ways.
DateOrderDecision decide(
    const std::vector<DatedRow>& rows, bool english, DateOrder chosen = DateOrder::unknown)
{
    // english tells whether the export is in English. It changes the weight of the same rows: CET
    // with euros decides for the day first in a French export and decides nothing in an English
    // one.
    DateFormGuess dates;
    DateOrderEvidence evidence(english);
    char separator = 0;
    for (const DatedRow& row : rows) {
        // Keeps the first separator met in any row and ignores later ones; 0 means that none was
        // found.
        for (const char c : row.date)
            if (!separator && (c == '/' || c == '-' || c == '.'))
                separator = c;
        dates.note(row.date);
        // Asked after the date was noted, so the row that settles the matter is itself left out.
        // With 01/03/2026 and then 13/03/2026, only the first reaches the evidence.
        if (!dates.decided())
            evidence.note(row.date, row.zone, row.currency);
    }
    // The last argument is the order that comes back when no row holds a date.
    return evidence.decide(dates, separator, chosen, DateOrder::year_month_day);
}

// The first twelve days of March 2026 written day first, in one zone and currency.
std::vector<DatedRow> first_of_march(const std::string& zone, const std::string& currency)
{
    // Days 1 to 12 fit either reading, and both run forward: 1 to 12 March, or the third of
    // January to the third of December. The sequence therefore proves nothing, and the zone or the
    // currency has to decide.
    std::vector<DatedRow> rows;
    for (int day = 1; day <= 12; ++day)
        rows.push_back(
            { (day < 10 ? "0" : "") + std::to_string(day) + "/03/2026", zone, currency });
    return rows;
}

} // namespace

TEST(date_evidence, what_decides_dates_that_read_both_ways)
{
    struct Case {
        const char* what;
        std::vector<DatedRow> rows;
        bool english;
        DateOrder chosen;
        DateOrder order;
        // The cases fix which evidence wins. The user's choice beats all else, and a day above 12,
        // a one-way sequence and a dot as separator each beat a US zone. Zone and currency that
        // contradict each other leave the order undecided.
        DateEvidence evidence;
        // The zone, currency or separator that decided; empty for the other kinds of evidence.
        std::string detail;
    };
    const auto dmy = DateOrder::day_month_year;
    const auto mdy = DateOrder::month_day_year;
    const auto none = DateOrder::unknown;
    // A sequence decides when one reading alone runs steadily. 03/01, 03/02, 04/01 is 1 March, 2
    // March, 1 April with the month first, but 3 January, 3 February, 4 January with the day
    // first. Falling dates count too: 02/03, 01/03, 12/02 goes steadily back with the day first,
    // while with the month first it leaps from January to December.
    const Case cases[] = {
        { "a British export of 1-12 March", first_of_march("GMT", "GBP"), true, none, dmy,
            DateEvidence::time_zone, "GMT" },
        { "a US zone", first_of_march("PDT", "USD"), true, none, mdy, DateEvidence::time_zone,
            "PDT" },
        { "an IANA zone of the United States", first_of_march("America/New_York", "EUR"), true,
            none, mdy, DateEvidence::time_zone, "America/New_York" },
        // A Dutch account's real English export with CET writes M/D/YYYY.
        { "CET and euros in an English export tell nothing", first_of_march("CET", "EUR"), true,
            none, none, DateEvidence::undecided, "" },
        { "CET in a French export", first_of_march("CET", "EUR"), false, none, dmy,
            DateEvidence::time_zone, "CET" },
        { "zones of both conventions",
            { { "01/03/2026", "PST", "USD" }, { "02/03/2026", "GMT", "USD" } }, true, none, none,
            DateEvidence::undecided, "" },
        { "pounds alone", first_of_march("", "GBP"), true, none, dmy, DateEvidence::currency,
            "GBP" },
        { "pounds with a US zone contradict each other", first_of_march("PST", "GBP"), true, none,
            none, DateEvidence::undecided, "" },
        { "US dollars are held everywhere", first_of_march("", "USD"), false, none, none,
            DateEvidence::undecided, "" },
        { "euros in a French export", first_of_march("", "EUR"), false, none, dmy,
            DateEvidence::currency, "EUR" },
        { "only month first runs one way",
            { { "03/01/2026", "CET", "EUR" }, { "03/02/2026", "CET", "EUR" },
                { "04/01/2026", "CET", "EUR" } },
            true, none, mdy, DateEvidence::sequence, "" },
        { "newest first, only day first runs one way",
            { { "02/03/2026", "PST", "USD" }, { "01/03/2026", "PST", "USD" },
                { "12/02/2026", "PST", "USD" } },
            true, none, dmy, DateEvidence::sequence, "" },
        { "each currency runs on its own, as in a statement report",
            { { "03/01/2026", "", "EUR" }, { "03/02/2026", "", "EUR" }, { "04/01/2026", "", "EUR" },
                { "03/01/2026", "", "USD" }, { "04/01/2026", "", "USD" } },
            true, none, mdy, DateEvidence::sequence, "" },
        { "a separator nobody writes the month first with", { { "01.03.2026", "PST", "USD" } },
            true, none, dmy, DateEvidence::separator, "." },
        { "a day above 12 goes before any zone",
            { { "01/03/2026", "PST", "USD" }, { "13/03/2026", "PST", "USD" } }, true, none, dmy,
            DateEvidence::dates, "" },
        { "the user's choice goes before everything", first_of_march("GMT", "GBP"), true, mdy, mdy,
            DateEvidence::chosen, "" },
        { "no date at all", { { "", "GMT", "GBP" } }, true, none, DateOrder::year_month_day,
            DateEvidence::none, "" },
    };
    for (const Case& c : cases) {
        const DateOrderDecision decision = decide(c.rows, c.english, c.chosen);
        EXPECT_EQ(decision.order, c.order) << c.what;
        EXPECT_EQ(decision.evidence, c.evidence) << c.what;
        EXPECT_EQ(decision.detail, c.detail) << c.what;
    }
}
