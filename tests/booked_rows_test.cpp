/*
 * Checks how a written time and its zone become a moment that can be compared. read_zone turns the
 * zone's text into an offset in seconds or, when the offset is unknown, a nonzero key; moment_of
 * combines that reading with the time, or marks the time unknown.
 */
#include "convert/booked_rows.h"

#include <gtest/gtest.h>

using namespace kavrel;

TEST(booked_rows, zones_make_times_moments_that_compare)
{
    const struct {
        const char* zone;
        std::optional<std::int32_t> offset;
    } zones[] = {
        { "CET", 3600 },
        { "CEST", 7200 },
        { " pdt ", -7 * 3600 },
        { "AEDT", 11 * 3600 },
        { "GMT", 0 },
        { "GMT+02:00", 7200 },
        { "UTC-5", -5 * 3600 },
        { "+0530", 5 * 3600 + 1800 },
        { "-03:30", -(3 * 3600 + 1800) },
        { "+15:00", std::nullopt },
        { "+1:5", std::nullopt },
        { "Europe/Berlin", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& z : zones) {
        const ZoneReading reading = read_zone(z.zone);
        EXPECT_EQ(reading.offset, z.offset) << z.zone;
        // GMT has the known offset 0, so the key, not a zero offset, tells an unknown zone.
        EXPECT_EQ(reading.key != 0, !z.offset) << z.zone;
    }
    // The night clocks go back: 02:30 summer time came before 02:10 winter time.
    const ZoneReading summer = read_zone("CEST");
    const ZoneReading winter = read_zone("CET");
    // In UTC, 02:30 CEST is 9000 - 7200 = 1800 seconds and 02:10 CET is 7800 - 3600 = 4200.
    EXPECT_LT(moment_of("02:30:00", &summer).seconds, moment_of("02:10:00", &winter).seconds);
    // A zone of unknown offset keeps the time as written and names its zone, as written.
    const ZoneReading berlin = read_zone("Europe/Berlin");
    EXPECT_EQ(moment_of("02:30:00", &berlin).seconds, 9000);
    EXPECT_EQ(moment_of("02:30:00", &berlin).zone, read_zone(" europe/berlin").key);
    EXPECT_NE(berlin.key, read_zone("America/New_York").key);
    EXPECT_EQ(moment_of("02:30:00", nullptr).seconds, 9000);
    EXPECT_EQ(moment_of("02:30:00", nullptr).zone, 0u);
    for (const char* time : { "29:18:53", "24:00:00", "", "12:61:00" })
        EXPECT_EQ(moment_of(time, &summer).seconds, RowMoment::unknown) << time;
}
