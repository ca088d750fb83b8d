/*
 * Checks the sentences that report a conversion: what the file was recognised as, which problem
 * stopped it, what was written and which balances do not follow. Small helpers build the readings
 * and problems by hand, so no CSV file is parsed here. English texts are compared in full. For the
 * other languages a table of functions produces the sentences by language number, and one loop
 * checks that they differ from English, keep the numbers and values and have no placeholder left.
 * Polish has tests of its own because its words change with the count.
 */
#include "convert/outcome_messages.h"
#include "language_numbers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kavrel;

namespace {

// Fields of the result that are not set here keep their defaults. In the texts padded decides
// between DD.MM.YYYY and D.M.YYYY.
DateForm form(DateOrder order, char separator, bool padded)
{
    DateForm result;
    result.order = order;
    result.separator = separator;
    result.padded = padded;
    return result;
}

// Sets both marks of success: not_recognised is none and columns_recognised is true. With the
// first alone, the line would end with "The column numbers as set are used.", as the set_by_hand
// case shows.
ExportReading recognised(ExportFamily family, std::size_t columns, ExportLanguage language,
    DateForm dates, RowOrder order)
{
    ExportReading reading;
    reading.layout.not_recognised = NotRecognised::none;
    reading.layout.family = family;
    reading.layout.language = language;
    reading.layout.column_count = columns;
    reading.columns_recognised = true;
    reading.date_form = dates;
    reading.row_order = order;
    return reading;
}

// A date form is filled in all the same, yet none of the lines expected for such readings mentions
// it.
ExportReading not_recognised(NotRecognised reason)
{
    ExportReading reading;
    reading.layout.not_recognised = reason;
    reading.date_form = form(DateOrder::day_month_year, '-', false);
    return reading;
}

// A base that tests copy to change a field or two, so that a difference in the text comes from
// those fields. It stands at namespace scope, so lambdas can use it without capturing it.
const ExportReading dutch_activity = recognised(ExportFamily::activity, 41, ExportLanguage::dutch,
    form(DateOrder::day_month_year, '-', false), RowOrder::oldest_first);

MessageTexts texts_in(std::int32_t language)
{
    return message_texts(as_language(language), "https://x.org");
}

TEST(outcome_messages, recognition_line_in_english)
{
    // The parts come in a fixed order: family, column count, language, dates, row order. A file
    // that is not recognised gets one reason instead, and the note on the column numbers. The
    // count picks the word, so 1 gives "1 column".
    const struct {
        ExportReading reading;
        std::string line;
    } cases[] = {
        { dutch_activity,
            "PayPal activity export, 41 columns, Dutch, dates D-M-YYYY, oldest first" },
        { recognised(ExportFamily::statement, 18, ExportLanguage::german,
              form(DateOrder::day_month_year, '.', true), RowOrder::newest_first),
            "PayPal statement report, 18 columns, German, dates DD.MM.YYYY, newest first" },
        // What is not known is left out.
        { recognised(ExportFamily::activity_custom, 1, ExportLanguage::unknown, DateForm {},
              RowOrder::unknown),
            "PayPal activity export (customised), 1 column" },
        { recognised(ExportFamily::old_history, 40, ExportLanguage::english,
              form(DateOrder::month_day_year, '/', false), RowOrder::unknown),
            "PayPal history download, 40 columns, English, dates M/D/YYYY" },
        { recognised(ExportFamily::simple, 10, ExportLanguage::japanese,
              form(DateOrder::year_month_day, '/', true), RowOrder::newest_first),
            "PayPal simple download, 10 columns, Japanese, dates YYYY/MM/DD, newest first" },
        { recognised(ExportFamily::personal, 22, ExportLanguage::spanish,
              form(DateOrder::day_month_year, '/', true), RowOrder::oldest_first),
            "PayPal personal activity download, 22 columns, Spanish, dates DD/MM/YYYY, oldest "
            "first" },
        { not_recognised(NotRecognised::empty),
            "Not recognised as a PayPal activity or statement export: the file has no header "
            "line. The column numbers as set are used." },
        { not_recognised(NotRecognised::record_typed),
            "Not recognised as a PayPal activity or statement export: it is a transaction detail "
            "or settlement report. The column numbers as set are used." },
        { not_recognised(NotRecognised::no_date),
            "Not recognised as a PayPal activity or statement export: no column holds the date. "
            "The column numbers as set are used." },
        { not_recognised(NotRecognised::no_amount),
            "Not recognised as a PayPal activity or statement export: no column holds the "
            "amount. The column numbers as set are used." },
        { not_recognised(NotRecognised::too_few_titles),
            "Not recognised as a PayPal activity or statement export: the column titles are not "
            "PayPal's. The column numbers as set are used." },
    };
    for (const auto& [reading, line] : cases)
        EXPECT_EQ(recognition_line(reading, as_language(1)), line);

    // Dates that read both ways show both forms; a chosen order says so.
    ExportReading both_ways = dutch_activity;
    // The order is unknown but separator and padding are not, so both readings can be shown: '/'
    // without padding gives D/M/YYYY or M/D/YYYY.
    both_ways.date_form = form(DateOrder::unknown, '/', false);
    both_ways.date_evidence = DateEvidence::undecided;
    EXPECT_EQ(recognition_line(both_ways, as_language(1)),
        "PayPal activity export, 41 columns, Dutch, dates D/M/YYYY or M/D/YYYY, oldest first");
    ExportReading chosen = dutch_activity;
    chosen.date_evidence = DateEvidence::chosen;
    EXPECT_EQ(recognition_line(chosen, as_language(1)),
        "PayPal activity export, 41 columns, Dutch, dates D-M-YYYY (chosen), oldest first");
    EXPECT_EQ(problem_message({ InputProblem::Kind::date_order, 2, "Date", "01/03/2026" },
                  both_ways, as_language(1)),
        "The order of day and month cannot be told from the file: the date \"01/03/2026\" in "
        "column \"Date\" on line 2 reads as D/M/YYYY or M/D/YYYY. Choose how the file writes its "
        "dates.");

    // Rows all of one date show no order of their own.
    ExportReading one_date = dutch_activity;
    // row_order is still oldest_first from the base reading; the assumed mark alone must keep it
    // out of the line.
    one_date.row_order_assumed = true;
    EXPECT_EQ(recognition_line(one_date, as_language(1)),
        "PayPal activity export, 41 columns, Dutch, dates D-M-YYYY");

    // A recognised header whose columns were not taken from it.
    ExportReading set_by_hand = dutch_activity;
    // Recognition and the choice of columns are separate: the line still tells what the file is
    // and then adds the note on the set numbers.
    set_by_hand.columns_recognised = false;
    EXPECT_EQ(recognition_line(set_by_hand, as_language(1)),
        "PayPal activity export, 41 columns, Dutch, dates D-M-YYYY, oldest first. The column "
        "numbers as set are used.");
}

TEST(outcome_messages, balance_message_in_english)
{
    // The braces hold the number of rows and the CSV lines of the first ones. The number changes
    // several words at once: rows, do, them, lines and these against row, does, it, line and this.
    EXPECT_EQ(balance_message({ 3, { 5, 9, 12 } }, as_language(1)),
        "3 booked rows do not follow from the balance before them (CSV lines 5, 9, 12). The "
        "MT940 file was written; compare these rows with PayPal.");
    EXPECT_EQ(balance_message({ 1, { 7 } }, as_language(1)),
        "1 booked row does not follow from the balance before it (CSV line 7). The MT940 file "
        "was written; compare this row with PayPal.");
    // Only the first lines are kept; the list says there are more.
    EXPECT_EQ(balance_message({ 8, { 2, 4, 6, 8, 10 } }, as_language(1)),
        "8 booked rows do not follow from the balance before them (CSV lines 2, 4, 6, 8, 10, …). "
        "The MT940 file was written; compare these rows with PayPal.");
    // No finding gives no text, so a caller can tell from an empty string that there is nothing to
    // show.
    EXPECT_EQ(balance_message({ 0, {} }, as_language(1)), "");
}

TEST(outcome_messages, no_records_message_in_english)
{
    const MessageTexts texts = texts_in(1);
    // The currencies appear in the order given, not by name: USD 12 comes before EUR 3. The base
    // text ends without a full stop, so one is added before the second sentence.
    EXPECT_EQ(no_records_message(texts, { { "USD", 12 }, { "EUR", 3 } }, as_language(1)),
        texts.msg_no_records + ". Rows per currency in the file: USD 12, EUR 3.");
    EXPECT_EQ(no_records_message(texts, {}, as_language(1)), texts.msg_no_records);
    // Rows with an empty currency cell name no currency.
    EXPECT_EQ(no_records_message(texts, { { "", 4 } }, as_language(1)), texts.msg_no_records);
    // Only the nameless entry is dropped, together with its 4 rows; GBP still gets its sentence.
    EXPECT_EQ(no_records_message(texts, { { "", 4 }, { "GBP", 1 } }, as_language(1)),
        texts.msg_no_records + ". Rows per currency in the file: GBP 1.");
}

TEST(outcome_messages, problem_message_in_english)
{
    const ExportReading reading = dutch_activity;
    // A problem holds its kind, the CSV line, the column title and the text of the cell.
    // 31-02-2020 is written as D-M-YYYY but is no real date, and the same message covers that. An
    // empty title drops the whole "in column" part.
    const struct {
        InputProblem problem;
        std::string message;
    } cases[] = {
        { { InputProblem::Kind::date, 7, "Datum", "31-02-2020" },
            "Line 7: the date \"31-02-2020\" in column \"Datum\" does not read as D-M-YYYY" },
        { { InputProblem::Kind::amount, 12, "Bruto", "12,50-" },
            "Line 12: the value \"12,50-\" in column \"Bruto\" is not an amount" },
        { { InputProblem::Kind::mixed_decimal_marks, 30, "Saldo", "1.50" },
            "Line 30: the amount \"1.50\" in column \"Saldo\" uses another decimal mark than the "
            "amounts before it" },
        // A header without a title for the column.
        { { InputProblem::Kind::amount, 4, "", "x" }, "Line 4: the value \"x\" is not an amount" },
        // Line breaks of a quoted field are shown as blanks; a long field is cut.
        { { InputProblem::Kind::amount, 9, "Fee", "1\r\n2" },
            "Line 9: the value \"1  2\" in column \"Fee\" is not an amount" },
        { { InputProblem::Kind::amount, 9, "Fee", std::string(70, 'x') },
            "Line 9: the value \"" + std::string(60, 'x')
                + "…\" in column \"Fee\" is not an amount" },
        // Placeholders in the file's text stay as written.
        { { InputProblem::Kind::amount, 3, "{line}", "{text}" },
            "Line 3: the value \"{text}\" in column \"{line}\" is not an amount" },
    };
    for (const auto& [problem, message] : cases)
        EXPECT_EQ(problem_message(problem, reading, as_language(1)), message);

    // Cut between characters, never inside one.
    std::string accented = "x";
    // In UTF-8 é takes two bytes, so the text has 1 + 40 × 2 = 81 bytes. A cut after 60 bytes
    // would split the 30th é, which fills bytes 60 and 61, so the cut moves on to 61: the x and 30
    // whole é. The leading x matters: without it byte 60 would end a character and the cut would
    // need no shift.
    for (int i = 0; i < 40; ++i)
        accented += "é";
    const std::string shown
        = problem_message({ InputProblem::Kind::amount, 2, "", accented }, reading, as_language(1));
    EXPECT_EQ(shown, "Line 2: the value \"" + accented.substr(0, 61) + "…\" is not an amount");

    ExportReading undecided = reading;
    // A default DateForm gives no pattern to name, so the sentence falls back to "a date".
    undecided.date_form = DateForm {};
    EXPECT_EQ(problem_message(
                  { InputProblem::Kind::date, 2, "Date", "2020-13-45" }, undecided, as_language(1)),
        "Line 2: the date \"2020-13-45\" in column \"Date\" does not read as a date");
}

TEST(outcome_messages, result_line_in_english)
{
    const std::string path = "/data/2023/export.txt";
    // The numbers in the first braces are the records and the statements, those in the second the
    // balance findings. Each count picks its own singular or plural.
    EXPECT_EQ(conversion_summary({ true, 7, 3 }, { 0, {} }, path, as_language(1)),
        "Converted: 7 records taken, 3 statements written to /data/2023/export.txt. The balances "
        "follow from row to row.");
    EXPECT_EQ(conversion_summary({ true, 1, 1 }, { 1, { 4 } }, path, as_language(1)),
        "Converted: 1 record taken, 1 statement written to /data/2023/export.txt. 1 row does not "
        "follow from the balance before it.");
    // Five findings are counted though two lines are listed: the summary uses the count and leaves
    // the lines to balance_message.
    EXPECT_EQ(conversion_summary({ true, 12, 2 }, { 5, { 2, 3 } }, path, as_language(1)),
        "Converted: 12 records taken, 2 statements written to /data/2023/export.txt. 5 rows do "
        "not follow from the balance before them.");
    // What the check could not see is said instead of, or after, its verdict.
    UncheckedBalances unchecked;
    // Without a balance column there is nothing to compare, so the note takes the place of "The
    // balances follow from row to row.", which would claim a check that did not happen.
    unchecked.no_balance_column = true;
    EXPECT_EQ(conversion_summary({ true, 2, 1 }, { 0, {} }, path, as_language(1), unchecked),
        "Converted: 2 records taken, 1 statement written to /data/2023/export.txt. No Balance "
        "column: opening balances start at 0.00 and are not checked.");
    UncheckedBalances empty;
    empty.empty = 7;
    empty.first_empty_lines = { 2, 3, 5, 6, 8 };
    EXPECT_EQ(conversion_summary({ true, 9, 1 }, { 1, { 4 } }, path, as_language(1), empty),
        "Converted: 9 records taken, 1 statement written to /data/2023/export.txt. 1 row does not "
        "follow from the balance before it. 7 booked rows have an empty Balance (CSV lines 2, 3, "
        "5, 6, 8, …): their balances follow from the rows before them, unchecked.");
    EXPECT_EQ(unchecked_balances_message({}, as_language(1)), "");
    // A path that holds a placeholder's name is shown as it is.
    EXPECT_EQ(
        conversion_summary({ true, 2, 1 }, { 0, {} }, "/tmp/{records}/{n}.txt", as_language(1)),
        "Converted: 2 records taken, 1 statement written to /tmp/{records}/{n}.txt. The balances "
        "follow from row to row.");

    EXPECT_EQ(not_converted_line("Line 4: the value \"x\" is not an amount", as_language(1)),
        "Not converted: Line 4: the value \"x\" is not an amount");

    const MessageTexts texts = texts_in(1);
    // Several misfits share one mismatch text behind their joined titles. A single misfit gives
    // the same string as misfit_message, and none gives an empty one.
    EXPECT_EQ(misfits_line({ Misfit::date, Misfit::gross, Misfit::fee }, texts),
        "Date, Gross, Paypal fee: " + texts.msg_column_mismatch);
    EXPECT_EQ(misfits_line({ Misfit::balance }, texts), misfit_message(Misfit::balance, texts));
    EXPECT_EQ(misfits_line({}, texts), "");

    EXPECT_EQ(config_save_error_message(
                  { IoError::Kind::write, "Kavrel.cfg", "Read-only file system" }, as_language(1)),
        "Kavrel.cfg cannot be saved (Read-only file system); the settings of this session are "
        "not kept");
}

TEST(outcome_messages, polish_result_line_counts)
{
    // Polish has three forms here: 1 takes the singular, counts ending in 2 to 4 the second, the
    // others the third. 12 to 14 belong to the third in spite of their last digit, so 12 gives
    // "rekordów" while 24 gives "rekordy". The participle changes along with the noun.
    const struct {
        std::uint64_t count;
        const char* records;
        const char* statements;
    } cases[] = {
        { 1, "1 rekord przetworzony", "1 wyciąg zapisany" },
        { 3, "3 rekordy przetworzone", "3 wyciągi zapisane" },
        { 5, "5 rekordów przetworzonych", "5 wyciągów zapisanych" },
        { 12, "12 rekordów przetworzonych", "12 wyciągów zapisanych" },
        { 24, "24 rekordy przetworzone", "24 wyciągi zapisane" },
    };
    for (const auto& [count, records, statements] : cases) {
        const std::string line
            = conversion_summary({ true, count, count }, { 0, {} }, "/x", as_language(5));
        EXPECT_NE(line.find(records), std::string::npos) << line;
        EXPECT_NE(line.find(statements), std::string::npos) << line;
    }
}

// Every text of one language, for one outcome of each kind.
struct LanguageCase {
    const char* what;
    std::function<std::string(std::int32_t)> text;
    std::vector<std::string> must_hold; // numbers and values that every language shows
};

std::vector<LanguageCase> language_cases()
{
    // Each problem has a line number of its own, unlikely to turn up in a sentence by chance, so a
    // match shows that the number was filled in.
    const InputProblem date { InputProblem::Kind::date, 417, "Datum", "31-02-2020" };
    const InputProblem amount { InputProblem::Kind::amount, 418, "Bruto", "abc" };
    const InputProblem mixed { InputProblem::Kind::mixed_decimal_marks, 419, "Saldo", "1.50" };
    ExportReading undecided = dutch_activity;
    undecided.date_form = DateForm {};
    const InputProblem date_order { InputProblem::Kind::date_order, 2, "Datum", "01/03/2026" };
    ExportReading both_ways = dutch_activity;
    // Padded here, so the forms expected in each language are DD/MM/YYYY and MM/DD/YYYY.
    both_ways.date_form = form(DateOrder::unknown, '/', true);
    both_ways.date_evidence = DateEvidence::undecided;
    UncheckedBalances empty_balances;
    empty_balances.empty = 3;
    empty_balances.first_empty_lines = { 4, 9 };
    // The functions outlive this call, so those that use its locals copy them with [=]; capturing
    // by reference would leave them with dead objects. The ones without a capture use
    // dutch_activity, which has static storage, or values of their own.
    return {
        { "recognised, dates both ways",
            [=](std::int32_t l) { return recognition_line(both_ways, as_language(l)); },
            { "DD/MM/YYYY", "MM/DD/YYYY" } },
        { "recognised, dates chosen",
            [](std::int32_t l) {
                ExportReading chosen = dutch_activity;
                chosen.date_evidence = DateEvidence::chosen;
                return recognition_line(chosen, as_language(l));
            },
            { "D-M-YYYY" } },
        { "date order",
            [=](std::int32_t l) { return problem_message(date_order, both_ways, as_language(l)); },
            { "2", "Datum", "01/03/2026", "DD/MM/YYYY", "MM/DD/YYYY" } },
        { "date order option",
            [](std::int32_t l) { return date_order_option_line(as_language(l)); },
            { "--date-order dmy", "mdy", "ymd" } },
        { "no balance column",
            [](std::int32_t l) {
                // With an empty must_hold the row is still checked for having a text, differing
                // from English and holding no brace.
                UncheckedBalances none;
                none.no_balance_column = true;
                return unchecked_balances_message(none, as_language(l));
            },
            {} },
        { "empty balances",
            [=](std::int32_t l) {
                return unchecked_balances_message(empty_balances, as_language(l));
            },
            { "3", "4, 9" } },
        { "recognised",
            [](std::int32_t l) { return recognition_line(dutch_activity, as_language(l)); },
            { "41", "D-M-YYYY" } },
        { "recognised, newest first",
            [](std::int32_t l) {
                ExportReading reading = dutch_activity;
                reading.row_order = RowOrder::newest_first;
                reading.layout.family = ExportFamily::statement;
                return recognition_line(reading, as_language(l));
            },
            { "41" } },
        { "not recognised",
            [](std::int32_t l) {
                return recognition_line(not_recognised(NotRecognised::no_date), as_language(l));
            },
            {} },
        { "balance, one row",
            [](std::int32_t l) {
                return balance_message({ 1, { 77 } }, as_language(l));
            },
            { "1", "77" } },
        { "balance, rows",
            [](std::int32_t l) {
                return balance_message({ 23, { 5, 9, 12 } }, as_language(l));
            },
            { "23", "5, 9, 12" } },
        { "no records",
            [](std::int32_t l) {
                // Both arguments must name the same language: the base text comes from
                // texts_in(l), while the sentence on the currencies follows as_language(l).
                return no_records_message(
                    texts_in(l), { { "USD", 12 }, { "EUR", 3 } }, as_language(l));
            },
            { "USD 12", "EUR 3" } },
        { "date",
            [=](std::int32_t l) { return problem_message(date, dutch_activity, as_language(l)); },
            { "417", "Datum", "31-02-2020", "D-M-YYYY" } },
        { "date of no form",
            [=](std::int32_t l) { return problem_message(date, undecided, as_language(l)); },
            { "417", "Datum", "31-02-2020" } },
        { "amount",
            [=](std::int32_t l) { return problem_message(amount, dutch_activity, as_language(l)); },
            { "418", "Bruto", "abc" } },
        { "mixed marks",
            [=](std::int32_t l) { return problem_message(mixed, dutch_activity, as_language(l)); },
            { "419", "Saldo", "1.50" } },
        { "converted, balances follow",
            [](std::int32_t l) {
                return conversion_summary(
                    { true, 417, 23 }, { 0, {} }, "/data/x/export.txt", as_language(l));
            },
            { "417", "23", "/data/x/export.txt" } },
        { "converted, one of each and a finding",
            [](std::int32_t l) {
                return conversion_summary(
                    { true, 1, 1 }, { 1, { 5 } }, "/data/y.txt", as_language(l));
            },
            { "1", "/data/y.txt" } },
        { "converted, findings",
            [](std::int32_t l) {
                return conversion_summary(
                    { true, 31, 2 }, { 6, { 5 } }, "/data/x/export.txt", as_language(l));
            },
            { "31", "2", "6", "/data/x/export.txt" } },
        { "not converted",
            [](std::int32_t l) { return not_converted_line("Line 9: \"x\"", as_language(l)); },
            { "Line 9: \"x\"" } },
        { "misfits",
            [](std::int32_t l) {
                // The titles stay English in every language, as "Date, Balance: " shows; the
                // mismatch text behind them is the translated part.
                return misfits_line({ Misfit::date, Misfit::balance }, texts_in(l));
            },
            { "Date, Balance: " } },
        { "configuration not saved",
            [](std::int32_t l) {
                // The reason is expected in its brackets just as it was passed in, so this message
                // does not translate it the way describe does.
                return config_save_error_message(
                    { IoError::Kind::write, "Kavrel.cfg", "Read-only file system" },
                    as_language(l));
            },
            { "Kavrel.cfg", "(Read-only file system)" } },
    };
}

TEST(outcome_messages, every_language_has_its_own_texts)
{
    for (const LanguageCase& each : language_cases()) {
        // The yardstick for the translations: one that was left out and fell back to English would
        // equal it and fail the comparison below.
        const std::string english = each.text(1);
        for (std::int32_t language = 1; language <= language_count; ++language) {
            SCOPED_TRACE(std::string(each.what) + ", language " + std::to_string(language));
            const std::string text = each.text(language);
            EXPECT_FALSE(text.empty());
            if (language > 1) {
                EXPECT_NE(text, english);
            }
            for (const std::string& part : each.must_hold)
                EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
            // No case passes in a brace, so one in the text means a placeholder that was not
            // filled, for example because its name is misspelt in one translation.
            EXPECT_EQ(text.find('{'), std::string::npos) << text;
        }
    }
}

TEST(outcome_messages, languages_outside_the_seven_are_english)
{
    // These sentences fall back to English, whereas message_texts gives empty texts for the same
    // numbers. So texts_in(1) stands on both sides below: with texts_in(language) the base text
    // would be empty and the two sides would differ.
    for (const std::int32_t language : { 0, 8, -1 }) {
        SCOPED_TRACE(language);
        EXPECT_EQ(recognition_line(dutch_activity, as_language(language)),
            recognition_line(dutch_activity, as_language(1)));
        EXPECT_EQ(balance_message({ 3, { 5, 9, 12 } }, as_language(language)),
            balance_message({ 3, { 5, 9, 12 } }, as_language(1)));
        EXPECT_EQ(no_records_message(texts_in(1), { { "USD", 12 } }, as_language(language)),
            no_records_message(texts_in(1), { { "USD", 12 } }, as_language(1)));
        const InputProblem problem { InputProblem::Kind::date, 7, "Datum", "x" };
        EXPECT_EQ(problem_message(problem, dutch_activity, as_language(language)),
            problem_message(problem, dutch_activity, as_language(1)));
        EXPECT_EQ(conversion_summary({ true, 3, 2 }, { 1, { 4 } }, "/x.txt", as_language(language)),
            conversion_summary({ true, 3, 2 }, { 1, { 4 } }, "/x.txt", as_language(1)));
        EXPECT_EQ(not_converted_line("why", as_language(language)),
            not_converted_line("why", as_language(1)));
    }
}

TEST(outcome_messages, polish_counts_take_their_plural_forms)
{
    // The last two digits decide: 22 and 104 take "kolumny", but 12 and 114 take "kolumn", as 12
    // to 14 are exceptions. 41 takes "kolumn" too, since only 1 itself has the singular.
    const struct {
        std::size_t columns;
        const char* words;
    } cases[] = { { 1, "1 kolumna" }, { 3, "3 kolumny" }, { 5, "5 kolumn" }, { 12, "12 kolumn" },
        { 22, "22 kolumny" }, { 41, "41 kolumn" }, { 104, "104 kolumny" }, { 114, "114 kolumn" } };
    for (const auto& [columns, words] : cases) {
        ExportReading reading = dutch_activity;
        reading.layout.column_count = columns;
        const std::string line = recognition_line(reading, as_language(5));
        // The marks on both sides pin down the whole words: without the closing comma, "5 kolumn"
        // would also be found in "5 kolumny".
        EXPECT_NE(line.find(std::string(", ") + words + ","), std::string::npos) << line;
    }
    // rfind from position 0 can match at the start alone, so a result of 0 means that the message
    // begins with these words. The verb follows the count as well: wynikają after 2, wynika after
    // 5 and 1.
    EXPECT_EQ(balance_message({ 2, { 3, 4 } }, as_language(5))
                  .rfind("2 zaksięgowane wiersze nie wynikają", 0),
        0u);
    EXPECT_EQ(balance_message({ 5, { 3 } }, as_language(5))
                  .rfind("5 zaksięgowanych wierszy nie wynika", 0),
        0u);
    EXPECT_EQ(
        balance_message({ 1, { 3 } }, as_language(5)).rfind("1 zaksięgowany wiersz nie wynika", 0),
        0u);
}

} // namespace

TEST(outcome_messages, misfit_messages_keep_the_english_prefix_in_every_language)
{
    const std::string english = message_texts(as_language(1), "").msg_column_mismatch;
    const std::string dutch = message_texts(as_language(2), "").msg_column_mismatch;
    // misfit_message gets no language of its own: the texts passed in carry the translation, and
    // the prefix stays the same, so "Currency: " stands before the Dutch text.
    const struct {
        Misfit misfit;
        std::int32_t language;
        std::string message;
    } cases[] = {
        { Misfit::date, 1, "Date: " + english },
        { Misfit::currency, 2, "Currency: " + dutch },
        { Misfit::gross, 1, "Gross: " + english },
        { Misfit::fee, 2, "Paypal fee: " + dutch },
        { Misfit::balance, 1, "Balance: " + english },
    };
    for (const auto& c : cases)
        EXPECT_EQ(misfit_message(c.misfit, message_texts(as_language(c.language), "")), c.message)
            << c.message;
    // Pins the English text itself, since the cases above compare with whatever message_texts
    // returns and would also pass if it were empty.
    EXPECT_EQ(english, "This column number might not match with the ones in the CSV file");
}
