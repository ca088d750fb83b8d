/*
 * Feeds CSV text through scripted byte sources and checks how it is split into records and fields,
 * turned into values, and where and why reading stops. RecordReader pulls bytes from a ByteSource
 * and yields whole records through next_raw or located fields through next_fields; Paypal_line and
 * ExportRowReader are checked on top of that. Small pieces from TrickleSource move the buffer
 * boundaries through the text, and the results must not depend on them. The block finders are
 * compared with find_fields, which acts as the reference. Once a reader yields nothing more, stop
 * gives the reason and offset the place.
 */
#include "byte_sources.h"
#include "csv/records.h"
#include "export_rows.h"
#include "io/read_line.h"
#include "paypal/export_rows.h"
#include "reference/paypal_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace kavrel;
using kavrel::testing::GeneratedSource;
using kavrel::testing::payment;

namespace {

// Hands out its text a few bytes at a time, so every buffer boundary is crossed.
class TrickleSource final : public ByteSource {
public:
    TrickleSource(std::string text, std::size_t piece)
        : text_(std::move(text))
        , piece_(piece)
    {
    }
    std::size_t read(char* destination, std::size_t size) override
    {
        // The count falls to zero once the text is used up, which the reader takes as the end. A
        // piece of zero would look like that from the start, so piece must be positive.
        const std::size_t count = std::min({ size, piece_, text_.size() - position_ });
        std::copy_n(text_.data() + position_, count, destination);
        position_ += count;
        return count;
    }

private:
    std::string text_;
    std::size_t piece_;
    std::size_t position_ = 0;
};

// Hands out its text, then fails as a disk error would.
class FailingSource final : public ByteSource {
public:
    explicit FailingSource(std::string text)
        : text_(std::move(text))
    {
    }
    std::size_t read(char* destination, std::size_t size) override
    {
        // The failure shows only on the read after the last byte, so the whole text is delivered
        // first. A return of zero alone means the end of the input; failed() tells the two apart.
        if (text_.empty()) {
            failed_ = true;
            return 0;
        }
        const std::size_t count = std::min(size, text_.size());
        std::copy_n(text_.data(), count, destination);
        text_.erase(0, count);
        return count;
    }
    bool failed() const override { return failed_; }

private:
    std::string text_;
    bool failed_ = false;
};

// Copies the records so that the list outlives the reader. It ends at the first empty result,
// whatever the reason, so a test that cares about the reason has to drive the reader itself and
// ask stop().
std::vector<std::string> records_of(ByteSource& source)
{
    RecordReader reader(source);
    std::vector<std::string> records;
    while (const auto record = reader.next_raw())
        records.emplace_back(*record);
    return records;
}

} // namespace

TEST(csv_reader, split_fields_follows_quoting_rules)
{
    using Fields = std::vector<std::string>;
    // A quote opens a quoted field only at the field's start, so the one in 5" disk is plain text.
    // Text after a closing quote is appended, which turns "ab"cd into abcd. An empty line still
    // has one field, an empty one.
    const std::pair<const char*, Fields> cases[] = {
        { R"("a","b,c","")", { "a", "b,c", "" } },
        // A doubled quote is one literal quote and shifts nothing.
        { R"("a","a""b","c")", { "a", "a\"b", "c" } },
        { R"("""quoted""")", { "\"quoted\"" } },
        { "a,b", { "a", "b" } },
        { R"("a",)", { "a", "" } },
        { R"(5" disk,x)", { "5\" disk", "x" } },
        { R"("ab"cd,e)", { "abcd", "e" } },
        { R"("unterminated, still one field)", { "unterminated, still one field" } },
        { "\"two\r\nlines\",x", { "two\r\nlines", "x" } },
        { "", { "" } },
    };
    for (const auto& [line, fields] : cases)
        EXPECT_EQ(split_fields(line), fields) << line;
}

TEST(csv_reader, records_end_at_any_line_end_outside_quotes)
{
    // In the run LF CR LF after "e", the LF ends that record and the CR LF then ends an empty one,
    // hence the empty string before "last". The CR LF between multi and line is inside quotes and
    // stays data.
    const std::string text = "\"a\",\"b\"\r\n\"c\"\r\"d\"\n\"multi\r\nline\",\"e\"\n\r\n\"last\"";
    const std::vector<std::string> expected
        = { "\"a\",\"b\"", "\"c\"", "\"d\"", "\"multi\r\nline\",\"e\"", "", "\"last\"" };
    // One-byte pieces part each CR from its LF, so the reader has to wait for the next read before
    // it knows whether an LF belongs to the same line end.
    for (const std::size_t piece :
        { std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(1) << 20 }) {
        TrickleSource source(text, piece);
        EXPECT_EQ(records_of(source), expected) << "piece " << piece;
    }
}

TEST(csv_reader, a_final_line_end_makes_no_extra_record)
{
    for (const char* text : { "\"a\"\r\n", "\"a\"\r", "\"a\"\n", "\"a\"" }) {
        StringSource source(text);
        EXPECT_EQ(records_of(source), std::vector<std::string> { "\"a\"" }) << text;
    }
    // No bytes give no record at all, unlike a blank line, which counts as an empty record.
    StringSource empty("");
    EXPECT_TRUE(records_of(empty).empty());
}

TEST(csv_reader, a_record_of_the_largest_size_stays_whole_across_reads)
{
    // Longer than the first read and than several after it.
    const std::string long_field(max_record_bytes - 6, 'x');
    for (const std::size_t piece : { std::size_t(4093), std::size_t(1) << 21 }) {
        // The six bytes taken off the long field are its two quotes, the comma and the three bytes
        // of "y", so the record without its line end has exactly max_record_bytes.
        TrickleSource source("\"" + long_field + "\",\"y\"\r\n\"z\"\r\n", piece);
        RecordReader reader(source);
        const auto first = reader.next_raw();
        ASSERT_TRUE(first) << "piece " << piece;
        EXPECT_EQ(first->size(), max_record_bytes);
        EXPECT_EQ(split_fields(*first).at(1), "y");
        EXPECT_EQ(reader.next_raw().value_or("none"), "\"z\"");
        EXPECT_FALSE(reader.next_raw());
        EXPECT_EQ(reader.stop(), ReadStop::end);
    }
}

TEST(csv_reader, a_record_beyond_the_limits_stops_the_reader_where_it_starts)
{
    const std::size_t limit = max_record_bytes;
    const std::string largest(limit, 'x');
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::size_t> record_sizes; // of the records handed out before the stop
        ReadStop stop;
        // Where the reader stands after stopping: the size of the input at a normal end, otherwise
        // the start of the refused record. In "one byte longer, last" that is 3, just after a, CR
        // and LF.
        std::uint64_t offset;
    };
    // Line ends do not count towards the size limit, but quotes and quoted line breaks do. Commas
    // number one less than fields: max_header_fields - 1 of them make the widest header accepted,
    // and one more is refused. The field limit concerns the first record alone, so 5000 commas
    // pass in the second, even after an empty header.
    const Case cases[] = {
        { "largest record", largest + "\r\nb", { limit, 1 }, ReadStop::end, limit + 3 },
        { "largest record, lone CR", largest + "\r", { limit }, ReadStop::end, limit + 1 },
        { "largest record, no line end", largest, { limit }, ReadStop::end, limit },
        { "one byte longer", largest + "x\r\nb", {}, ReadStop::too_long, 0 },
        { "one byte longer, last", "a\r\n" + largest + "x", { 1 }, ReadStop::too_long, 3 },
        { "quoted line breaks",
            "a\n\"" + std::string(limit / 2, '\n') + std::string(limit / 2, '\r') + "\"\nb", { 1 },
            ReadStop::too_long, 2 },
        { "unterminated quote", "a\r\"" + largest, { 1 }, ReadStop::too_long, 2 },
        { "largest header", std::string(max_header_fields - 1, ',') + "\r\n,",
            { max_header_fields - 1, 1 }, ReadStop::end, max_header_fields + 2 },
        { "header one field wider", std::string(max_header_fields, ',') + "\r\n,", {},
            ReadStop::too_many_fields, 0 },
        { "wide data record", "h\r\n" + std::string(5000, ','), { 1, 5000 }, ReadStop::end, 5003 },
        { "empty header", "\r\n" + std::string(5000, ','), { 0, 5000 }, ReadStop::end, 5002 },
    };
    // 61681 * 17 bytes end right after the largest record's CR, before its LF.
    for (const std::size_t piece : { std::size_t(4093), std::size_t(61681), std::size_t(1) << 22 })
        for (const Case& c : cases) {
            TrickleSource source(c.text, piece);
            RecordReader reader(source);
            std::vector<std::size_t> sizes;
            while (const auto record = reader.next_raw())
                sizes.push_back(record->size());
            // A refused record must not appear here, not even cut short: the sizes cover just the
            // records before it.
            EXPECT_EQ(sizes, c.record_sizes) << c.what << ", piece " << piece;
            EXPECT_EQ(reader.stop(), c.stop) << c.what << ", piece " << piece;
            EXPECT_EQ(reader.offset(), c.offset) << c.what << ", piece " << piece;
            EXPECT_FALSE(reader.next_raw()) << c.what; // stopped for good
        }
}

TEST(csv_reader, a_refused_record_is_read_no_further)
{
    // 64 MiB stand for inputs of any size: the reader reads about the limit and one read more.
    const std::uint64_t size = std::uint64_t(64) << 20;
    struct Case {
        const char* what;
        std::string prefix;
        std::string pattern;
        ReadStop stop;
        std::uint64_t offset;
    };
    std::string wide_header;
    // The bound is inclusive, so the titles alone are one more than the limit allows, and the
    // comma after the last one adds an empty field.
    for (std::size_t k = 0; k <= max_header_fields; ++k)
        wide_header += "\"Title\",";
    // The third input opens a quote at byte 6, after Date and its CR LF. The line breaks that
    // follow are then data, and the record that starts there runs past the size limit.
    const Case cases[] = {
        { "NUL bytes", "", std::string(1, '\0'), ReadStop::too_long, 0 },
        { "commas", "", ",", ReadStop::too_long, 0 },
        { "one quoted field", "Date\r\n\"", "\r\n", ReadStop::too_long, 6 },
        { "wide header", wide_header + "\r\n", "x,y\r\n", ReadStop::too_many_fields, 0 },
    };
    for (const Case& c : cases) {
        GeneratedSource source(c.prefix, c.pattern, size);
        RecordReader reader(source);
        while (reader.next_raw()) { }
        EXPECT_EQ(reader.stop(), c.stop) << c.what;
        EXPECT_EQ(reader.offset(), c.offset) << c.what;
        // The bound is the record limit plus 2 MiB of reading ahead, which a reader that searched
        // the whole input for the record's end would exceed.
        EXPECT_LE(source.handed_out, max_record_bytes + (std::uint64_t(2) << 20)) << c.what;
    }
}

TEST(csv_reader, reads_start_small_and_grow_on_long_inputs)
{
    // The size of 16 is the length of the prefix: 11 bytes for the header line and 5 for the row.
    GeneratedSource short_input("Date,Name\r\n1,2\r\n", "", 16);
    EXPECT_EQ(records_of(short_input).size(), 2u);
    ASSERT_FALSE(short_input.requests.empty());
    EXPECT_LE(short_input.requests.front(), std::size_t(64) << 10);

    // Larger reads keep long files fast; a piece that fits the processor's cache is parsed while
    // the copy of it is still there.
    const std::string record = "\"31-12-2024\",\"Name\"\r\n";
    // With records of 21 bytes this makes 31,500,000 bytes, enough for the read size to grow to
    // its ceiling.
    const std::uint64_t count = 1'500'000;
    GeneratedSource long_input("", record, count * record.size());
    RecordReader reader(long_input);
    std::uint64_t records = 0;
    while (reader.next_raw())
        ++records;
    EXPECT_EQ(reader.stop(), ReadStop::end);
    EXPECT_EQ(records, count);
    // Equality checks both sides: the reads do reach 256 KiB and do not grow beyond it.
    EXPECT_EQ(*std::max_element(long_input.requests.begin(), long_input.requests.end()),
        std::size_t(256) << 10);
    // 31,500,000 bytes divided by 256 KiB is 120 in whole numbers. The 8 extra requests leave room
    // for the smaller reads at the start, the remainder and the read that finds the end.
    EXPECT_LE(long_input.requests.size(), count * record.size() / (256 << 10) + 8);
}

TEST(csv_reader, a_read_error_stops_the_reader_without_the_broken_record)
{
    FailingSource source("a,b\r\nc,d");
    RecordReader reader(source);
    EXPECT_EQ(reader.next_raw().value_or("none"), "a,b");
    // The bytes c,d did arrive, but without a line end nobody can tell whether the record is
    // complete, so it is withheld instead of being taken as the last record.
    EXPECT_FALSE(reader.next_raw());
    EXPECT_EQ(reader.stop(), ReadStop::read_error);
    EXPECT_TRUE(reader.failed());
    // The withheld record starts at 5, after a,b and its CR LF.
    EXPECT_EQ(reader.offset(), 5u);
}

TEST(csv_reader, paypal_line_fills_fields_by_column_and_normalises_amounts)
{
    ConversionSettings settings = kavrel::testing::example_settings();
    settings.col_balance = settings.col_gross; // two settings may name one column
    StringSource source(
        payment("31-03-2023", "Alice, Ltd", "EUR", "1.234,56", "-0,35", "1001", "9,99") + "\r\n");
    RecordReader reader(source);
    CsvRecord record;
    ASSERT_EQ(Paypal_line(reader, settings, record), LineRead::record);
    EXPECT_EQ(record.date, "31-03-2023");
    EXPECT_EQ(record.name, "Alice, Ltd");
    EXPECT_EQ(record.currency, "EUR");
    // The dot in 1.234,56 groups thousands and is dropped, and the comma becomes the decimal
    // point.
    EXPECT_EQ(record.gross, "1234.56");
    EXPECT_EQ(record.fee, "-0.35");
    // The balance comes from the gross column here, so the 9,99 in the payment's own balance field
    // must not show up.
    EXPECT_EQ(record.balance, "1234.56");
    EXPECT_EQ(record.invoice, "1001");
    EXPECT_EQ(Paypal_line(reader, settings, record), LineRead::end);
}

TEST(csv_reader, a_short_record_never_keeps_the_previous_records_values)
{
    const ConversionSettings settings = kavrel::testing::example_settings();
    // A full record, one with two fields and a blank line go through the same CsvRecord, so a
    // value left over from Alice's row would show in the later ones.
    StringSource source(payment("31-03-2023", "Alice", "EUR", "1,00", "0,00", "1001", "9,99")
        + "\r\n\"01-03-2023\",\"x\"\r\n\r\n");
    RecordReader reader(source);
    CsvRecord record;
    ASSERT_EQ(Paypal_line(reader, settings, record), LineRead::record);
    ASSERT_EQ(Paypal_line(reader, settings, record), LineRead::record);
    EXPECT_EQ(record.date, "01-03-2023");
    EXPECT_EQ(record.name, "");
    EXPECT_EQ(record.currency, "");
    EXPECT_EQ(record.invoice, "");
    EXPECT_EQ(record.balance, "."); // an empty amount normalises to "."
    // A blank line is reported as empty, not as end, so a caller can go on reading after it. The
    // date of the row before must be cleared here too.
    EXPECT_EQ(Paypal_line(reader, settings, record), LineRead::empty);
    EXPECT_EQ(record.date, "");

    ConversionSettings unset = settings;
    // Columns are numbered from 1, and 0 means that the value has no column.
    unset.col_name = 0;
    StringSource again(payment("31-03-2023", "Alice", "EUR", "1,00", "0,00", "1001", "9,99"));
    RecordReader second(again);
    ASSERT_EQ(Paypal_line(second, unset, record), LineRead::record);
    EXPECT_EQ(record.name, "");
}

TEST(read_line, cr_lf_lone_cr_and_lone_lf_each_end_a_line)
{
    // After four, LF and CR are two line ends, since only CR followed by LF forms a pair; that
    // gives the first empty line. The second comes from two CR LF pairs in a row.
    const std::string_view text = "one\r\ntwo\rthree\nfour\n\rfive\r\n\r\nlast";
    std::size_t position = 0;
    for (const std::string_view line : { "one", "two", "three", "four", "", "five", "", "last" })
        EXPECT_EQ(read_line(text, position), line);
    EXPECT_EQ(position, text.size());
    // At the end of the text the result is an empty line, just as for a blank one, so a caller has
    // to compare position with the size to know when to stop.
    EXPECT_EQ(read_line(text, position), "");
    for (const std::string_view ended : { "a\r", "a\n", "a\r\n" }) {
        std::size_t at = 0;
        EXPECT_EQ(read_line(ended, at), "a");
        // The position must move past the whole line end, to 2 for a lone CR or LF and to 3 for
        // the pair; otherwise the next call would find an additional empty line.
        EXPECT_EQ(at, ended.size()) << ::testing::PrintToString(ended);
    }
}

namespace {

// A field's text as the exact parser gives it: always decoded from the raw bytes.
std::string exact_text(const detail::RawField& field)
{
    std::string text;
    detail::decode_field(field.raw, text);
    return text;
}

// Reads a field by the shortcut: when plain is set, plain_text already is the value, otherwise raw
// has to be decoded. Comparing the result with exact_text checks that plain is set only where
// decoding would change nothing.
std::string fast_text(const detail::RawField& field)
{
    return field.plain ? std::string(field.plain_text) : exact_text(field);
}

// A record of well-formed fields, some of them quoted with commas and line breaks inside, now
// and then spoilt by a doubled quote, text after a closing quote or a quote inside an unquoted
// field.
std::string field_record(std::mt19937& random)
{
    const std::string inner = ",\r\nab";
    std::string record;
    // One to twelve fields, each with 0 to 39 characters of text, so a record may fit into one
    // 64-byte block or cross several.
    const std::size_t fields = 1 + random() % 12;
    for (std::size_t k = 0; k < fields; ++k) {
        if (k > 0)
            record += ',';
        std::string text(random() % 40, ' ');
        for (char& c : text)
            c = inner[random() % inner.size()];
        // On average 3 fields in 16 are spoilt. A record of several fields is then still often
        // well formed, which keeps enough of them on the fast path.
        switch (random() % 16) {
        case 0:
            record += "\"" + text + "\"\"x\""; // a doubled quote
            break;
        case 1:
            record += "\"" + text + "\"x"; // text after the closing quote
            break;
        case 2:
            record += "a\"b"; // a quote inside an unquoted field
            break;
        default:
            if (random() % 2) {
                record += "\"" + text + "\"";
            } else {
                // An unquoted field cannot hold separators, so they are taken out; left in, they
                // would split it into more fields or end the record early.
                text.erase(std::remove_if(text.begin(), text.end(),
                               [](char c) { return c == ',' || c == '\r' || c == '\n'; }),
                    text.end());
                record += text;
            }
        }
    }
    // The start of another record follows, so the finder sees quotes and commas beyond the line
    // end, which it must not count into this record.
    return record + (random() % 2 ? "\r\n" : "\n") + "\"next\",record";
}

using BlockFinder
    = std::size_t (*)(const char*, std::size_t, bool, detail::RecordFields&, std::size_t);

// The block finders this processor runs: the baseline always, AVX2 where it has AVX2.
std::vector<std::pair<std::string, BlockFinder>> block_finders()
{
    std::vector<std::pair<std::string, BlockFinder>> finders {
        { "baseline", &detail::find_regular_fields_baseline },
    };
#if defined(KAVREL_AVX2_FIELDS)
    // The AVX2 code may be built in while the processor lacks the instructions, and calling it
    // there would crash, so support is asked for at run time.
    if (detail::avx2_fields_supported())
        finders.emplace_back("avx2", &detail::find_regular_fields_avx2);
#endif
    return finders;
}

} // namespace

// A finder may decline a text as irregular, but an answer it does give must match find_fields in
// bytes taken, record length, field count and the value of each field it was asked to keep.
TEST(csv_reader, block_parser_agrees_with_the_exact_parser)
{
    for (const auto& [name, finder] : block_finders()) {
        // Random records over the characters that matter, long enough to cross 64-byte blocks,
        // records of well-formed fields, and runs of commas that fill whole blocks with fields.
        std::mt19937 random(20261215);
        // Quotes and the letter a each fill two of the eight places, so each is drawn a quarter of
        // the time and broken quoting is common.
        const std::string alphabet = "\"\",,\r\naab";
        std::size_t regular = 0;
        std::size_t plain = 0;
        std::size_t limited = 0;
        // One field list for all rounds, as the reader keeps one: nothing may leak from the
        // record before.
        detail::RecordFields fast;
        // Rounds take turns by remainder of 3: a quoted start before random text, random text
        // alone, and field_record. The run of commas goes before the first two kinds only: rounds
        // 1 and 21 get it, round 11 does not.
        for (int round = 0; round < 30000; ++round) {
            std::string text;
            if (round % 3 == 2) {
                text = field_record(random);
            } else {
                text.assign(random() % 200, ' ');
                for (char& c : text)
                    c = alphabet[random() % alphabet.size()];
                if (round % 3 == 0) // mostly well-formed quoting
                    text = "\"" + std::string(random() % 90, 'x') + "\",\"a\"\"b\"," + text;
                if (round % 10 == 1)
                    text = std::string(random() % 300, ',') + text;
            }
            // Every other record keeps only its first few fields.
            const std::size_t keep = round % 2 ? detail::all_fields : random() % 6;
            // Both readings of one text are tried: as a buffer with more bytes to come, and as the
            // end of the input, where a last record needs no line end.
            for (const bool at_end : { false, true }) {
                // The reference gets a fresh field list each time, while fast carries over.
                // Anything stale in fast therefore shows up as a difference.
                detail::RecordFields exact;
                const std::size_t fast_taken = finder(text.data(), text.size(), at_end, fast, keep);
                const std::size_t exact_taken
                    = detail::find_fields(text.data(), text.size(), at_end, exact);
                // Declining is allowed, since the exact parser can then take over. The counts
                // checked after the loop make sure that a finder which declines too much does not
                // pass.
                if (fast_taken == detail::irregular)
                    continue;
                ++regular;
                const std::string where = name + " " + ::testing::PrintToString(text) + " at_end "
                    + (at_end ? "1" : "0");
                // Compared before the check for incomplete, so that the finders must also agree on
                // whether the record has ended. An incomplete record has no fields worth
                // comparing.
                ASSERT_EQ(fast_taken, exact_taken) << where;
                if (exact_taken == detail::incomplete)
                    continue;
                plain += fast.plain_quotes ? 1 : 0;
                limited += exact.count > keep ? 1 : 0;
                ASSERT_EQ(fast.length, exact.length) << where;
                // The count covers the fields beyond keep as well. A record of 12 fields with keep
                // at 5 must report 12, though only the first 5 are compared below.
                ASSERT_EQ(fast.count, exact.count) << where;
                const std::size_t kept = std::min(exact.count, keep);
                // At least the fields asked for must be there; a finder may keep more.
                ASSERT_GE(fast.kept, kept) << where;
                for (std::size_t k = 1; k <= kept; ++k) {
                    ASSERT_EQ(fast.field(k).raw, exact.field(k).raw) << where << " field " << k;
                    ASSERT_EQ(fast_text(fast.field(k)), exact_text(exact.field(k)))
                        << where << " field " << k;
                }
            }
        }
        // The comparison really ran on many records, many of them read without decoding, and
        // many with fields beyond those kept.
        EXPECT_GT(regular, 5000u) << name;
        EXPECT_GT(plain, 3000u) << name;
        EXPECT_GT(limited, 2000u) << name;
    }
}

TEST(csv_reader, a_reader_keeping_few_fields_still_counts_them_all)
{
    // Fields after the kept ones hold quoted separators, run into later blocks, or make the
    // record irregular (a quote inside an unquoted field, parsed exactly).
    const std::string long_text(100, 'x');
    // The third record has 152 commas and so 153 fields, nearly all beyond the two kept. The empty
    // one still counts as one field, which is why the loop below takes the smaller of 2 and the
    // count.
    const std::string records[] = {
        "a,b,c,d,e",
        "\"a\",\"b,\r\n\",\"" + long_text + "\",d," + long_text,
        "a,b," + std::string(150, ',') + "\"x\"",
        "a,b,c\"d,e,f",
        "a",
        "",
    };
    std::string input;
    for (const std::string& record : records)
        input += record + "\r\n";
    for (const std::size_t piece : { std::size_t(7), std::size_t(1) << 20 }) {
        TrickleSource source(input, piece);
        RecordReader reader(source);
        // The limit is set before the first record is read, so it holds for all of them.
        reader.keep_fields(2);
        std::string text;
        for (const std::string& record : records) {
            const detail::RecordFields* fields = reader.next_fields();
            ASSERT_NE(fields, nullptr) << record;
            const std::vector<std::string> expected = split_fields(record);
            // The raw text of the record must be whole, without its line end, even where most of
            // its fields are not kept.
            EXPECT_EQ(fields->record(), record);
            EXPECT_EQ(fields->count, expected.size()) << record;
            // Fields are numbered from 1 but expected is indexed from 0, hence k - 1 below.
            for (std::size_t k = 1; k <= std::min<std::size_t>(2, fields->count); ++k) {
                const detail::RawField field = fields->field(k);
                if (field.plain)
                    text.assign(field.plain_text);
                else
                    detail::decode_field(field.raw, text);
                EXPECT_EQ(text, expected[k - 1]) << record << " field " << k;
            }
        }
        EXPECT_EQ(reader.next_fields(), nullptr);
    }

    // The row reader keeps fields up to its last column and gives the record's whole width.
    ExportColumns columns {};
    // Date is the only column set, so 2 is the last column the row reader needs.
    columns[index_of(ExportValue::date)] = 2;
    StringSource source("Title,Date\nx,31-03-2023" + std::string(200, ',') + "\n");
    ExportRowReader rows(source, columns);
    ExportRow row;
    ASSERT_TRUE(rows.next(row));
    EXPECT_EQ(row[ExportValue::date], "31-03-2023");
    // One comma after x and 200 after the date make 201, so 202 fields.
    EXPECT_EQ(row.field_count, 202u);
    EXPECT_FALSE(rows.next(row));
}

TEST(csv_reader, the_last_field_of_a_record_is_read_whole)
{
    // The fields of each record as the reader splits them, quotes resolved.
    const auto fields_of = [](ByteSource& source) {
        RecordReader reader(source);
        std::vector<std::vector<std::string>> records;
        std::string text;
        while (const detail::RecordFields* fields = reader.next_fields()) {
            // The record is added before its fields, so the results keep one list for each record
            // read.
            records.emplace_back();
            for (std::size_t k = 1; k <= fields->count; ++k) {
                const detail::RawField field = fields->field(k);
                if (field.plain)
                    text.assign(field.plain_text);
                else
                    detail::decode_field(field.raw, text);
                records.back().push_back(text);
            }
        }
        return records;
    };
    using Records = std::vector<std::vector<std::string>>;
    const std::string long_text(70, 'x'); // the record crosses a 64-byte block
    // A comma right before a line end or the end of the input opens one more, empty field. The
    // triple quote in "b""" is a doubled quote followed by the closing one, which gives b and a
    // quote.
    const std::pair<std::string, Records> cases[] = {
        { "\"a\",\"b\"", { { "a", "b" } } }, // quoted, the input ends without a line end
        { "\"a\",\"b\"\r\n", { { "a", "b" } } },
        { "a,b", { { "a", "b" } } }, // unquoted at the end of the input
        { "\"a\",\"\"", { { "a", "" } } }, // quoted and empty
        { "\"a\",\r\n\"c\",", { { "a", "" }, { "c", "" } } },
        { "\"a\",\"b\"\"\"", { { "a", "b\"" } } },
        { "\"a\"\r\n\"" + long_text + "\",\"b\"", { { "a" }, { long_text, "b" } } },
        { "\"" + long_text + "\",", { { long_text, "" } } },
        { "x\"y,\"b\"", { { "x\"y", "b" } } }, // a quote inside a field: parsed exactly
    };
    // Small pieces put the end of the buffered bytes right behind a quote or comma, where the
    // reader cannot yet tell whether the field is over.
    for (const auto& [text, records] : cases)
        for (const std::size_t piece : { std::size_t(1), std::size_t(2), std::size_t(1) << 20 }) {
            TrickleSource source(text, piece);
            EXPECT_EQ(fields_of(source), records) << ::testing::PrintToString(text) << " " << piece;
        }
}

TEST(csv_reader, a_column_may_be_the_last_field_of_the_record)
{
    // The columns reach the record's last field exactly, and one beyond it.
    ConversionSettings settings;
    // Name is the third and last field of each record and currency, at 4, lies one past it. The
    // second record also ends without a line end, so there the last field reaches the end of the
    // input.
    settings.col_date = 1;
    settings.col_name = 3;
    settings.col_gross = 2;
    settings.col_currency = 4;
    CsvRecord record;
    StringSource source("\"31-03-2023\",\"1,00\",\"Alice\"\r\n\"01-04-2023\",\"2,00\",\"Bob\"");
    RecordReader reader(source);
    for (const char* name : { "Alice", "Bob" }) {
        ASSERT_EQ(Paypal_line(reader, settings, record), LineRead::record);
        EXPECT_EQ(record.name, name);
        // A column beyond the record gives an empty value, not bytes that follow the record, such
        // as the start of Bob's row.
        EXPECT_EQ(record.currency, "");
    }
}
