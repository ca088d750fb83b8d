/*
 * Cuts a generated CSV export into parts of many sizes and checks that the prepared rows are
 * complete, in file order and given up only at a record boundary. rows_file builds the text,
 * hand_out runs PreparedParts over it and adds up the results, and record_starts supplies
 * reference offsets from one sequential reader. The two tests differ in the tenth name: plain text
 * must need no reader, while line breaks inside its quotes may end the run early.
 */
#include "convert/prepared_parts.h"
#include "export_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace kavrel;

namespace {

ExportColumns default_columns()
{
    return configured_columns(kavrel::testing::example_settings(), ExportColumns {});
}

// Where each record of csv after the header starts, as one reader finds them.
std::set<std::uint64_t> record_starts(const std::string& csv)
{
    StringSource source(csv);
    ExportRowReader reader(source, default_columns());
    std::set<std::uint64_t> starts;
    ExportRow row;
    while (reader.next(row))
        starts.insert(row.offset);
    return starts;
}

// Totals of one run. resumes gets one offset at most, because hand_out stops at the first, and
// last then stays false.
struct Handed {
    std::uint64_t rows = 0;
    std::uint64_t booked = 0;
    std::vector<std::uint64_t> resumes;
    bool last = false;
};

Handed hand_out(const std::string& csv, std::size_t part_bytes)
{
    const ConversionSettings settings = kavrel::testing::example_settings();
    StringSource source(csv);
    // The parts start at the first data row, two bytes past the start of the header's CR LF.
    const std::uint64_t start = csv.find("\r\n") + 2;
    PreparedParts parts(source, start, part_bytes,
        PreparedParts::Plan {
            default_columns(), DateOrder::day_month_year, DecimalMark::point, &settings });
    Handed handed;
    while (const PreparedPart* part = parts.next()) {
        handed.rows += part->tally.rows;
        handed.booked += part->rows.size();
        for (std::size_t i = 1; i < part->rows.size(); ++i)
            EXPECT_LT(part->rows[i - 1].offset, part->rows[i].offset);
        // The rows of this part are already counted above, so a part that asks to resume still
        // contributes those before the resume point.
        if (part->resume_at) {
            handed.resumes.push_back(*part->resume_at);
            break;
        }
        if ((handed.last = part->last))
            break;
    }
    return handed;
}

std::string rows_file(int count, const std::string& name_of_tenth)
{
    std::string csv = kavrel::testing::export_header + "\r\n";
    // The day runs from 10 to 27, so it has two digits and exists in March: n = 17 gives 27, n =
    // 18 gives 10 again.
    for (int n = 1; n <= count; ++n)
        csv += kavrel::testing::payment(std::to_string(10 + n % 18) + "-03-2024",
                   n == 10 ? name_of_tenth : "Name " + std::to_string(n), "EUR",
                   std::to_string(n) + ".00", "-0.10", "", "")
            + "\r\n";
    return csv;
}

} // namespace

TEST(prepared_parts, whole_lines_are_prepared_in_parts_without_a_reader)
{
    const std::string csv = rows_file(40, "Name 10");
    // A part of one byte is far shorter than a row, yet all 40 rows must come out once, whichever
    // part a row is cut by.
    for (const std::size_t part_bytes : { 1, 50, 299, 300, 301, 1000, 4096 }) {
        const Handed handed = hand_out(csv, part_bytes);
        EXPECT_TRUE(handed.resumes.empty()) << part_bytes;
        EXPECT_TRUE(handed.last) << part_bytes;
        EXPECT_EQ(handed.rows, 40u) << part_bytes;
        EXPECT_EQ(handed.booked, 40u) << part_bytes;
    }
}

TEST(prepared_parts, a_line_break_inside_quotes_leaves_the_rest_to_a_reader_at_a_record)
{
    // Each part that starts inside the tenth record's name must give way at a record boundary.
    const std::string csv = rows_file(40, std::string(20, '\n') + "Ten" + std::string(20, '\n'));
    const std::set<std::uint64_t> starts = record_starts(csv);
    std::size_t resumed = 0;
    // The step of 7 is shorter than each run of 20 line breaks in the name, so the sizes tried
    // cannot all jump over them.
    for (std::size_t part_bytes = 1; part_bytes <= csv.size(); part_bytes += 7) {
        const Handed handed = hand_out(csv, part_bytes);
        if (handed.resumes.empty()) {
            EXPECT_EQ(handed.rows, 40u) << part_bytes;
            continue;
        }
        ++resumed;
        EXPECT_TRUE(starts.count(handed.resumes.front())) << part_bytes;
        // The parts before hold every row before the record the reader goes on with.
        const auto before = std::distance(starts.begin(), starts.find(handed.resumes.front()));
        // The distance in the ordered set is the number of earlier records: a resume at the tenth
        // record means 9 rows.
        EXPECT_EQ(handed.rows, static_cast<std::uint64_t>(before)) << part_bytes;
    }
    // Without this the test would also pass if no size ever led to a resume.
    EXPECT_GT(resumed, 0u);
}
