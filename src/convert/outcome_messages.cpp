/*
 * Turns what a reading or conversion found into the one-line messages shown to the user, in the
 * language asked for. Constant tables hold the English texts and patterns; a function picks one by
 * an enum value or a count, has it translated, and fills its placeholders with numbers, quoted
 * fields or smaller texts built the same way. The helpers in the unnamed namespace build the parts
 * that several messages share, such as the date form and the list of CSV lines. The functions only
 * read their arguments and the constant tables, so they can be called in any order. Where there is
 * nothing to tell, some of them return an empty string.
 */
#include "convert/outcome_messages.h"

#include "lang/catalogue.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace kavrel {

namespace {

    // The initialiser below fills these members by position, and most of them are of the same
    // type, so two texts put in the wrong order would still compile and show up in each other's
    // messages. A new member needs its text at the same place in outcome_texts.
    struct OutcomeTexts {
        // By ExportFamily, unknown first.
        std::array<Text, 7> families;
        Text columns; // plural forms
        // By ExportLanguage, english first (unknown is not named).
        std::array<Text, 9> header_languages;
        Text dates;
        Text newest_first;
        Text oldest_first;
        Text by_values; // some columns were found by their values, not their titles
        Text not_recognised;
        // By NotRecognised, empty first (none has no reason).
        std::array<Text, 5> reasons;
        Text columns_as_set;
        // {count} and {lines} are filled in.
        Text balance; // plural forms
        Text currencies;
        // {line}, {text}, {column} and {form} are filled in; {column} by in_column or nothing.
        Text problem_date;
        Text problem_date_any_form;
        Text problem_amount;
        Text problem_mixed;
        Text in_column; // {title}
    };

    // Entries for plural forms are written here in the singular only; translated_plural gets the
    // count with them to choose the form. The arrays are indexed by the numeric values of enums,
    // so a changed enum needs the same change here.
    constexpr OutcomeTexts outcome_texts {
        { "PayPal export", "PayPal activity export", "PayPal activity export (customised)",
            "PayPal statement report", "PayPal history download", "PayPal simple download",
            "PayPal personal activity download" },
        "column",
        { "English", "Dutch", "German", "French", "Italian", "Polish", "Spanish", "Japanese",
            "Portuguese" },
        "dates",
        "newest first",
        "oldest first",
        "columns found by their values",
        "Not recognised as a PayPal activity or statement export: ",
        { "the file has no header line", "it is a transaction detail or settlement report",
            "no column holds the date", "no column holds the amount",
            "the column titles are not PayPal's" },
        "The column numbers as set are used.",
        "{count} booked row does not follow from the balance before it (CSV line {lines}). "
        "The MT940 file was written; compare this row with PayPal.",
        "Rows per currency in the file: ",
        "Line {line}: the date \"{text}\"{column} does not read as {form}",
        "Line {line}: the date \"{text}\"{column} does not read as a date",
        "Line {line}: the value \"{text}\"{column} is not an amount",
        "Line {line}: the amount \"{text}\"{column} uses another decimal mark than the amounts "
        "before it",
        " in column \"{title}\"",
    };

    // What stops a file before any value is read, and an unreadable configuration file.
    struct LimitTexts {
        Text record_too_long; // {line}
        Text too_many_fields; // {line}
        Text config_unreadable; // {reason}
        Text cut_off; // {line}
    };

    // The 1 MiB and the 1000 columns are plain words of the text, not taken from a constant. When
    // the reader's limits change, these sentences must be changed by hand.
    constexpr LimitTexts limit_texts {
        "Line {line}: a record longer than 1 MiB; this is not a PayPal export, nothing was "
        "converted",
        "Line {line}: the header has more than 1000 columns; this is not a PayPal export, "
        "nothing was converted",
        "Kavrel.cfg cannot be read ({reason}); the default settings are used",
        "Line {line}: the file ends in the middle of this row, as an interrupted download "
        "leaves it; download the export again, nothing was converted",
    };

    // The window's result line after Convert, and a Kavrel.cfg that could not be saved.
    struct ResultTexts {
        Text records; // plural forms; {n}
        Text statements; // plural forms; {n}
        // The first two placeholders take whole phrases that were counted and translated
        // beforehand, not bare numbers.
        Text converted; // {records}, {statements}, {path}
        Text balances_follow;
        Text findings; // plural forms; {count}
        Text not_converted; // {reason}
        Text config_not_saved; // {reason}
    };

    constexpr ResultTexts result_texts {
        "{n} record taken",
        "{n} statement written",
        "Converted: {records}, {statements} to {path}.",
        "The balances follow from row to row.",
        "{count} row does not follow from the balance before it.",
        "Not converted: {reason}",
        "Kavrel.cfg cannot be saved ({reason}); the settings of this session are not kept",
    };

    // Dates whose order the file does not tell, and balances that cannot be checked.
    struct UncertainTexts {
        Text date_order; // {line}, {text}, {column}, {forms}
        Text date_order_option;
        Text either_form; // {first}, {second}
        Text chosen_form; // {form}
        Text no_balance_column;
        Text empty_balances; // plural forms; {count}, {lines}
    };

    constexpr UncertainTexts uncertain_texts {
        "The order of day and month cannot be told from the file: the date \"{text}\"{column} "
        "on line {line} reads as {forms}. Choose how the file writes its dates.",
        "Run again with --date-order dmy (day first), mdy (month first) or ymd (year first).",
        "{first} or {second}",
        "{form} (chosen)",
        "No Balance column: opening balances start at 0.00 and are not checked.",
        "{count} booked row has an empty Balance (CSV line {lines}): its balance follows "
        "from the rows before it, unchecked.",
    };

    // A field as a one-line message quotes it: line breaks as blanks, and a long field cut
    // (between UTF-8 characters) so the message stays readable.
    std::string quoted_field(std::string_view text)
    {
        // Counted in bytes, so a text with many multi-byte characters is cut after fewer than 60
        // characters.
        constexpr std::size_t longest = 60;
        std::string shown;
        for (std::size_t at = 0; at < text.size(); ++at) {
            // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut waits until the
            // next character starts. With a two-byte character at offsets 59 and 60, the byte at
            // 60 is still copied and the cut comes at 61. A text of exactly 60 bytes ends the loop
            // before this test and gets no ellipsis.
            if (shown.size() >= longest && (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
                shown += "…";
                break;
            }
            const char c = text[at];
            // One byte replaces one byte, so a CR LF pair becomes two blanks. No part of a
            // multi-byte UTF-8 character has these values, so other characters stay whole.
            shown += c == '\r' || c == '\n' || c == '\t' ? ' ' : c;
        }
        return shown;
    }

    // The two forms the file's dates read in, e.g. "D/M/YYYY or M/D/YYYY".
    std::string either_form(const DateForm& form, Language language_index)
    {
        // The copies differ from the given form only in the order, so both descriptions keep
        // whatever else was found out about the dates.
        DateForm day_first = form;
        day_first.order = DateOrder::day_month_year;
        DateForm month_first = form;
        month_first.order = DateOrder::month_day_year;
        return fill_placeholders(translated(uncertain_texts.either_form, language_index),
            { { "{first}", describe_date_form(day_first) },
                { "{second}", describe_date_form(month_first) } });
    }

    // The date form as the recognition line shows it: chosen, or undecided between two.
    std::string shown_date_form(const ExportReading& reading, Language language_index)
    {
        // Tested first because an undecided form has no order to describe; either_form sets both
        // candidate orders itself.
        if (reading.date_evidence == DateEvidence::undecided)
            return either_form(reading.date_form, language_index);
        const std::string form = describe_date_form(reading.date_form);
        // An empty description must stay empty: recognised_line leaves the dates out on an empty
        // string, and would otherwise show the mark for a chosen form with no form before it.
        if (reading.date_evidence == DateEvidence::chosen && !form.empty())
            return fill_placeholders(
                translated(uncertain_texts.chosen_form, language_index), { { "{form}", form } });
        return form;
    }

    std::string lines_listed(const std::vector<std::uint64_t>& first_lines, std::uint64_t count)
    {
        std::string lines;
        for (const std::uint64_t line : first_lines) {
            if (!lines.empty())
                lines += ", ";
            lines += std::to_string(line);
        }
        if (count > first_lines.size())
            lines += lines.empty() ? "…" : ", …";
        return lines;
    }

    // Builds the line for a recognised layout from parts joined by commas, for example the family,
    // "2 columns", the header's language, the dates with their form, and the row order. Parts that
    // are not known are left out, so the number of parts varies.
    std::string recognised_line(
        const ExportReading& reading, const OutcomeTexts& texts, Language language_index)
    {
        const ExportLayout& layout = reading.layout;
        // The family's numeric value is the index, with no bounds check. A new family needs a text
        // at the same position in the table.
        std::string line(
            translated(texts.families[static_cast<std::size_t>(layout.family)], language_index));
        const auto add = [&line](std::string_view part) {
            line += ", ";
            line += part;
        };
        add(std::to_string(layout.column_count) + ' '
            + std::string(translated_plural(texts.columns, layout.column_count, language_index)));
        // The table starts at english and has no entry for unknown, hence the index one below the
        // enum value. The test has to come first, since unknown would give an index outside the
        // table.
        if (layout.language != ExportLanguage::unknown)
            add(translated(texts.header_languages[static_cast<std::size_t>(layout.language) - 1],
                language_index));
        if (const std::string form = shown_date_form(reading, language_index); !form.empty())
            add(std::string(translated(texts.dates, language_index)) + ' ' + form);
        // An order assumed for rows all of one date tells the user nothing about the file.
        if (!reading.row_order_assumed) {
            if (reading.row_order == RowOrder::newest_first)
                add(translated(texts.newest_first, language_index));
            else if (reading.row_order == RowOrder::oldest_first)
                add(translated(texts.oldest_first, language_index));
        }
        // One column placed by other means than its title is enough for this note, even when
        // titles placed the rest.
        if (std::any_of(
                layout.columns.begin(), layout.columns.end(), [](const ExportColumn& column) {
                    return column.found_by != ExportColumn::FoundBy::title;
                }))
            add(translated(texts.by_values, language_index));
        return line;
    }

} // namespace

// Tells either what the header was recognised as or why it was not. A recognised layout does not
// mean that its columns are in use: with recognition turned off in the ColumnChoice, the layout is
// still named, and the sentence about the column numbers as set is added.
std::string recognition_line(const ExportReading& reading, Language language_index)
{
    const OutcomeTexts& texts = outcome_texts;
    const ExportLayout& layout = reading.layout;
    if (layout.recognised()) {
        std::string line = recognised_line(reading, texts, language_index);
        if (!reading.columns_recognised)
            line += ". " + std::string(translated(texts.columns_as_set, language_index));
        return line;
    }
    // The table has no entry for none, so the index is one below the enum value. This relies on
    // not_recognised holding a reason whenever recognised() is false.
    const auto reason = static_cast<std::size_t>(layout.not_recognised) - 1;
    return std::string(translated(texts.not_recognised, language_index))
        + std::string(translated(texts.reasons[reason], language_index)) + ". "
        + std::string(translated(texts.columns_as_set, language_index));
}

// Returns an empty string when no row was found at fault. The plural form and {count} follow the
// total, while {lines} lists only the lines that were kept, with an ellipsis if there are more.
std::string balance_message(const BalanceFindings& findings, Language language_index)
{
    if (findings.count == 0)
        return {};
    const std::string lines = lines_listed(findings.first_lines, findings.count);
    const std::string count = std::to_string(findings.count);
    return fill_placeholders(
        translated_plural(outcome_texts.balance, findings.count, language_index),
        { { "{count}", count }, { "{lines}", lines } });
}

// Adds the rows per currency to the stored text, in the order of the vector, so the user sees
// which code could have been chosen. Counts of 12 for EUR and 3 for USD give "EUR 12, USD 3".
std::string no_records_message(const MessageTexts& texts,
    const std::vector<CurrencyCount>& currencies, Language language_index)
{
    std::string list;
    for (const CurrencyCount& currency : currencies) {
        // A row without a currency names none.
        if (currency.code.empty())
            continue;
        if (!list.empty())
            list += ", ";
        list += currency.code + ' ' + std::to_string(currency.rows);
    }
    // Without a named currency the stored text is returned as it stands, without a full stop. If
    // the stored text is empty, the message begins directly with the currencies.
    std::string message = texts.msg_no_records;
    if (list.empty())
        return message;
    // The stored texts end without a full stop.
    if (!message.empty())
        message += ". ";
    return message + std::string(translated(outcome_texts.currencies, language_index)) + list + '.';
}

// The kinds that need only a line number return from within the switch. The others choose a
// pattern there and share the filling at the end. The switch has no default, so a new kind without
// a case would leave the pattern empty.
std::string problem_message(
    const InputProblem& problem, const ExportReading& reading, Language language_index)
{
    const OutcomeTexts& texts = outcome_texts;
    const std::string form = describe_date_form(reading.date_form);
    std::string_view pattern;
    switch (problem.kind) {
    case InputProblem::Kind::date:
        // The form can be empty, and the usual sentence would then end without saying what the
        // date should read as; the other pattern does without it.
        pattern = form.empty() ? translated(texts.problem_date_any_form, language_index)
                               : translated(texts.problem_date, language_index);
        break;
    case InputProblem::Kind::amount:
        pattern = translated(texts.problem_amount, language_index);
        break;
    case InputProblem::Kind::mixed_decimal_marks:
        pattern = translated(texts.problem_mixed, language_index);
        break;
    case InputProblem::Kind::date_order:
        pattern = translated(uncertain_texts.date_order, language_index);
        break;
    case InputProblem::Kind::record_too_long:
        return fill_placeholders(translated(limit_texts.record_too_long, language_index),
            { { "{line}", std::to_string(problem.line) } });
    case InputProblem::Kind::too_many_fields:
        return fill_placeholders(translated(limit_texts.too_many_fields, language_index),
            { { "{line}", std::to_string(problem.line) } });
    case InputProblem::Kind::cut_off:
        return fill_placeholders(translated(limit_texts.cut_off, language_index),
            { { "{line}", std::to_string(problem.line) } });
    }
    // The phrase brings its own leading blank, so the sentence closes up without a gap when the
    // header has no title. The title comes from the file like the text, and is therefore shortened
    // and kept on one line too.
    const std::string column = problem.title.empty()
        ? std::string()
        : fill_placeholders(translated(texts.in_column, language_index),
            { { "{title}", quoted_field(problem.title) } });
    const std::string line = std::to_string(problem.line);
    const std::string text = quoted_field(problem.text);
    // The same values are offered for all four remaining patterns, of which each uses only some:
    // {forms}, for example, stands only in the date_order pattern.
    return fill_placeholders(pattern,
        { { "{line}", line }, { "{text}", text }, { "{column}", column }, { "{form}", form },
            { "{forms}", either_form(reading.date_form, language_index) } });
}

// Gives the date form alone, worded exactly as in the recognition line because both come from
// shown_date_form.
std::string recognition_date_form(const ExportReading& reading, Language language_index)
{
    return shown_date_form(reading, language_index);
}

// Names the command-line option that settles the order; the date_order text of problem_message
// does not mention it.
std::string date_order_option_line(Language language_index)
{
    return std::string(translated(uncertain_texts.date_order_option, language_index));
}

// A missing column takes precedence over the count of empty balances, since nothing is checked
// then. Returns an empty string when there is a Balance column and no booked row left it empty.
std::string unchecked_balances_message(const UncheckedBalances& unchecked, Language language_index)
{
    const UncertainTexts& texts = uncertain_texts;
    if (unchecked.no_balance_column)
        return std::string(translated(texts.no_balance_column, language_index));
    if (unchecked.empty == 0)
        return {};
    return fill_placeholders(
        translated_plural(texts.empty_balances, unchecked.empty, language_index),
        { { "{count}", std::to_string(unchecked.empty) },
            { "{lines}", lines_listed(unchecked.first_empty_lines, unchecked.empty) } });
}

// Only the reason is taken from the error; the file's name is a fixed part of the text.
std::string config_error_message(const IoError& error, Language language_index)
{
    return fill_placeholders(translated(limit_texts.config_unreadable, language_index),
        { { "{reason}", error.reason } });
}

std::string config_save_error_message(const IoError& error, Language language_index)
{
    return fill_placeholders(translated(result_texts.config_not_saved, language_index),
        { { "{reason}", error.reason } });
}

// Puts the counts and the output path into one sentence and the state of the balances after it.
// One record and one statement give "Converted: 1 record taken, 1 statement written to out.txt.
// The balances follow from row to row."
std::string conversion_summary(const ConversionResult& result, const BalanceFindings& balance,
    std::string_view output_path, Language language_index, const UncheckedBalances& unchecked)
{
    const ResultTexts& texts = result_texts;
    // Fills a count into its own phrase before the phrase goes into the sentence, so records and
    // statements get separate plural forms. The placeholder's name is passed in because the
    // findings text uses {count} and the others {n}.
    const auto counted = [language_index](Text forms, std::string_view name, std::uint64_t count) {
        return fill_placeholders(
            translated_plural(forms, count, language_index), { { name, std::to_string(count) } });
    };
    std::string line = fill_placeholders(translated(texts.converted, language_index),
        { { "{records}", counted(texts.records, "{n}", result.records_taken) },
            { "{statements}", counted(texts.statements, "{n}", result.statements) },
            { "{path}", output_path } });
    line += ' ';
    // Must come before the balances are judged: a findings count of 0 would otherwise claim that
    // the balances follow, although nothing was checked.
    if (unchecked.no_balance_column)
        return line + unchecked_balances_message(unchecked, language_index);
    // Gives only the number of rows; balance_message is the one that lists their lines.
    line += balance.count == 0 ? std::string(translated(texts.balances_follow, language_index))
                               : counted(texts.findings, "{count}", balance.count);
    // Added after either sentence about the balances, because rows with an empty Balance limit
    // what that sentence can vouch for.
    if (unchecked.empty > 0)
        line += ' ' + unchecked_balances_message(unchecked, language_index);
    return line;
}

std::string not_converted_line(std::string_view reason, Language language_index)
{
    return fill_placeholders(
        translated(result_texts.not_converted, language_index), { { "{reason}", reason } });
}

std::string misfit_message(Misfit misfit, const MessageTexts& texts)
{
    // In the order of Misfit.
    constexpr std::array<std::string_view, 5> prefixes { prefix_date, prefix_currency, prefix_gross,
        prefix_fee, prefix_balance };
    // Stops the build when a value is added before balance without a prefix of its own. It does
    // not notice prefixes in the wrong order or a value added after balance.
    static_assert(static_cast<std::size_t>(Misfit::balance) == prefixes.size() - 1);
    return std::string(prefixes[static_cast<std::size_t>(misfit)]) + texts.msg_column_mismatch;
}

// Names all misfitting fields before the shared text, which appears once. Misfits whose prefixes
// are "A: " and "B: " give "A, B: " and then the text, in the order of the vector.
std::string misfits_line(const std::vector<Misfit>& misfits, const MessageTexts& texts)
{
    if (misfits.empty())
        return {};
    // Each misfit's message is its field's name and ": " before the shared text.
    std::string names;
    for (const Misfit misfit : misfits) {
        // Default texts are passed to get the prefix alone. This relies on their
        // msg_column_mismatch being empty; otherwise that text would be repeated with every name.
        std::string name = misfit_message(misfit, MessageTexts {});
        // Takes the colon and blanks off the end, so that "A: " becomes "A" and can stand in the
        // list.
        while (!name.empty() && (name.back() == ' ' || name.back() == ':'))
            name.pop_back();
        if (!names.empty())
            names += ", ";
        names += name;
    }
    return names + ": " + texts.msg_column_mismatch;
}

} // namespace kavrel
