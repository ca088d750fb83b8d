// Prints every text the core and the CLI show, in every language, with its placeholders left
// unfilled where the functions allow it, and plural texts for a range of counts: the output is
// compared with a stored copy, so that a text changed in moving it between tables shows.

#include "convert/outcome_messages.h"
#include "lang/account_messages.h"
#include "lang/captions.h"
#include "lang/io_messages.h"
#include "lang/messages.h"

#include <cerrno>
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace kavrel;

// Plural rules may look at the last digit and at the last two, so the list takes counts on both
// sides of such borders: in Polish 22 takes the same form as 2, while 12 and 112 take that of 5.
// The long numbers 1000 and 1234567 would also show a change in the way digits are grouped.
constexpr std::uint64_t counts[]
    = { 0, 1, 2, 3, 4, 5, 11, 12, 13, 14, 21, 22, 25, 101, 102, 112, 122, 1000, 1234567 };

// Writes one entry as label, language number in brackets and text. The label and number must tell
// entries apart, since a comparison of two dumps has nothing else to say which text has changed.
void line(std::string_view what, Language language, const std::string& text)
{
    std::cout << what << " [" << language_number(language) << "] ";
    // Line breaks shown, so that every text is one line of the dump.
    for (const char c : text) {
        if (c == '\r')
            std::cout << "\\r";
        else if (c == '\n')
            std::cout << "\\n";
        else
            std::cout << c;
    }
    std::cout << '\n';
}

// Runs through the languages itself, so main calls it once, outside its own loop. Both loops cover
// -1 to 8 and must stay alike for captions and messages to be dumped for the same numbers.
void dump_captions()
{
    for (std::int32_t number = -1; number <= 8; ++number) {
        const auto language = static_cast<Language>(number);
        // Captions are labelled by their index, so one added in the middle of the enumeration
        // renumbers the lines of those after it, even where their texts are the same.
        for (std::size_t index = 0; index < caption_count; ++index)
            line("caption " + std::to_string(index), language,
                std::string(caption(static_cast<Caption>(index), language)));
        // account_label may give no value; "(none)" keeps a line for that case and tells it from
        // an empty label.
        for (const std::int32_t format : { -1, 0, 1, 2 })
            line("account_label " + std::to_string(format), language,
                account_label(language, format).value_or("(none)"));
    }
    line("about", designed_texts, about_text("{location}"));
}

// Some C libraries lack certain codes, so those are taken in only where the macro exists. The list
// and the values follow the platform, and so do the "errno" labels: ELOOP is 40 on Linux and 62 on
// macOS, so a stored copy fits the platform that made it.
const std::vector<int> error_numbers {
    ENOENT,
    EISDIR,
    ENOTDIR,
    EACCES,
    EPERM,
    ENOSPC,
#ifdef EDQUOT
    EDQUOT,
#endif
    EFBIG,
    EROFS,
    EINVAL,
    EIO,
#ifdef ELOOP
    ELOOP,
#endif
    ENAMETOOLONG,
    EEXIST,
    EBUSY,
#ifdef ETXTBSY
    ETXTBSY,
#endif
    EMFILE,
    ENFILE,
    ENOMEM,
    EXDEV,
    ENXIO,
    ENODEV,
    EAGAIN,
    EINTR,
#ifdef EOVERFLOW
    EOVERFLOW,
#endif
#ifdef ESTALE
    ESTALE,
#endif
#ifdef ENOTSUP
    ENOTSUP,
#endif
    ECHILD,
};

void dump_messages(Language language)
{
    // A name in braces instead of a real value shows in the dump at the place where a text takes
    // it in.
    const MessageTexts texts = message_texts(language, "{site}");
    line("msg_no_input_file", language, texts.msg_no_input_file);
    line("msg_column_mismatch", language, texts.msg_column_mismatch);
    line("msg_no_records", language, texts.msg_no_records);
    line("msg_fee_month", language, texts.msg_fee_month);
    line("msg_fee_day", language, texts.msg_fee_day);
    line("msg_month", language, texts.msg_month);
    line("help_url", language, texts.help_url);
    line("help_path", language, std::string(help_path(language)));
    line("help_folder", language, std::string(help_folder(language)));
    line("help_address file", language, help_address(language, "file:///{base}"));
    for (const int error_number : error_numbers)
        line("errno " + std::to_string(error_number), language,
            system_reason("{reason}", error_number, language));
    // These go in without an error number, so the wording alone can decide the text. The last one
    // is no real reason and shows what becomes of a wording that matches nothing.
    for (const std::string_view reason :
        { "Not a regular file (a FIFO)", "Not a regular file (a character device)",
            "Not a regular file (a block device)", "Not a regular file (a socket)",
            "Not a regular file", "Permission denied", "{reason}" })
        line("reason " + std::string(reason), language, system_reason(reason, language));
    line("editor_not_started", language, editor_not_started_message("{path}", language));
    line("default_settings", language, default_settings_question(language));
    line("help_not_opened", language, help_not_opened_message("{location}", language));
    for (const std::uint64_t rows : counts)
        line("currency_item " + std::to_string(rows), language,
            currency_item("EUR", rows, language));
    line("main_currency", language, main_currency_line("{chosen}", "{main}", language));
}

void dump_io_messages(Language language)
{
    for (const auto kind :
        { IoError::Kind::open_input, IoError::Kind::create_output, IoError::Kind::read,
            IoError::Kind::write, IoError::Kind::same_file, IoError::Kind::temporary }) {
        const IoError error { kind, "{path}", "{reason}", 0, {} };
        line("io " + std::to_string(static_cast<int>(kind)), language, describe(error, language));
        // Called without a language, so the same English text is expected under each language
        // number.
        line("io english " + std::to_string(static_cast<int>(kind)), language, describe(error));
    }
    for (const std::string_view encoding :
        { "{encoding}", "an 8-bit code page other than Windows-1252" }) {
        const IoError error { IoError::Kind::read, "{path}", "{reason}", 0, std::string(encoding) };
        line("io encoding " + std::string(encoding), language, describe(error, language));
        line(
            "io reason " + std::string(encoding), language, with_reason_in(error, language).reason);
    }
}

void dump_account_messages(Language language)
{
    for (const auto misfit :
        { AccountMisfit::no_format, AccountMisfit::empty, AccountMisfit::beyond_format })
        for (const std::int32_t format : { format_structured, format_unstructured })
            line("account " + std::to_string(static_cast<int>(misfit)) + " "
                    + std::to_string(format),
                language, account_message(misfit, "{account}", format, language));
}

// The common starting point of the recognition lines: an export recognised in full. It is returned
// by value, so a caller can change one field in its own copy and leave the other callers' readings
// as they are.
ExportReading recognised_reading()
{
    ExportReading reading;
    reading.layout.not_recognised = NotRecognised::none;
    reading.layout.family = ExportFamily::activity;
    reading.layout.language = ExportLanguage::english;
    reading.layout.column_count = 41;
    reading.columns_recognised = true;
    reading.date_form.order = DateOrder::day_month_year;
    reading.date_form.separator = '-';
    reading.date_evidence = DateEvidence::dates;
    reading.row_order = RowOrder::oldest_first;
    return reading;
}

void dump_recognition(Language language)
{
    // The enumerators are gone through by number and labelled so; a new family at the end needs a
    // higher bound here to be dumped.
    for (int family = 1; family <= 6; ++family) {
        ExportReading reading = recognised_reading();
        reading.layout.family = static_cast<ExportFamily>(family);
        line("recognition family " + std::to_string(family), language,
            recognition_line(reading, language));
    }
    for (const std::uint64_t columns : counts) {
        ExportReading reading = recognised_reading();
        reading.layout.column_count = columns;
        line("recognition columns " + std::to_string(columns), language,
            recognition_line(reading, language));
    }
    // This is the language of the export's header, apart from the language the text is written in,
    // so the two are crossed. The other row order and unrecognised columns are covered by the same
    // lines.
    for (int header = 0; header <= 9; ++header) {
        ExportReading reading = recognised_reading();
        reading.layout.language = static_cast<ExportLanguage>(header);
        reading.row_order = RowOrder::newest_first;
        reading.columns_recognised = false;
        line("recognition language " + std::to_string(header), language,
            recognition_line(reading, language));
    }
    for (const auto evidence : { DateEvidence::chosen, DateEvidence::undecided }) {
        ExportReading reading = recognised_reading();
        reading.date_evidence = evidence;
        reading.layout.columns[0].found_by = ExportColumn::FoundBy::values;
        line("recognition evidence " + std::to_string(static_cast<int>(evidence)), language,
            recognition_line(reading, language));
        line("date form " + std::to_string(static_cast<int>(evidence)), language,
            recognition_date_form(reading, language));
    }
    for (int reason = 1; reason <= 5; ++reason) {
        // Starts from a default reading rather than the recognised one, since a refused export has
        // no family, date form or row order to report.
        ExportReading reading;
        reading.layout.not_recognised = static_cast<NotRecognised>(reason);
        line("not recognised " + std::to_string(reason), language,
            recognition_line(reading, language));
    }
}

void dump_outcome(Language language)
{
    for (const std::uint64_t count : counts) {
        const std::string n = std::to_string(count);
        line("balance " + n, language, balance_message({ count, { 5, 9 } }, language));
        line("unchecked " + n, language,
            unchecked_balances_message({ false, count, { 7 } }, language));
        // The two summaries each fill one of the balance arguments and leave the other at zero, so
        // that each warning is seen by itself.
        ConversionResult result { true, count, count };
        line("summary " + n, language,
            conversion_summary(result, { count, { 3 } }, "{path}", language, { false, 0, {} }));
        line("summary unchecked " + n, language,
            conversion_summary(result, {}, "{path}", language, { false, count, { 4 } }));
    }
    ConversionResult one { true, 1, 1 };
    line("summary no balance", language,
        conversion_summary(one, {}, "{path}", language, { true, 0, {} }));
    line("unchecked no balance", language, unchecked_balances_message({ true, 0, {} }, language));
    line("date_order_option", language, date_order_option_line(language));
    const MessageTexts texts = message_texts(language, {});
    line("no_records", language, no_records_message(texts, { { "USD", 12 }, { "", 2 } }, language));
    line("no_records none", language, no_records_message(texts, {}, language));
    ExportReading reading = recognised_reading();
    // A default reading has no date form set, so the messages can be compared with and without one
    // to name.
    ExportReading formless;
    // Seven kinds, with and without a column title, for both readings: 28 lines for a language.
    for (int kind = 0; kind <= 6; ++kind)
        for (const std::string_view title : { "{title}", "" }) {
            const InputProblem problem { static_cast<InputProblem::Kind>(kind), 7,
                std::string(title), "{text}" };
            line("problem " + std::to_string(kind) + " " + std::string(title), language,
                problem_message(problem, reading, language));
            line("problem formless " + std::to_string(kind) + " " + std::string(title), language,
                problem_message(problem, formless, language));
        }
    const IoError config { IoError::Kind::read, "{path}", "{reason}", 0, {} };
    line("config_error", language, config_error_message(config, language));
    line("config_save_error", language, config_save_error_message(config, language));
    line("not_converted", language, not_converted_line("{reason}", language));
    for (int misfit = 0; misfit <= 4; ++misfit)
        line("misfit " + std::to_string(misfit), language,
            misfit_message(static_cast<Misfit>(misfit), texts));
    line("misfits", language, misfits_line({ Misfit::date, Misfit::fee, Misfit::balance }, texts));
}

} // namespace

// The order of the calls is the order of the dump, so moving one shifts its whole block in the
// comparison. The program judges nothing itself and returns 0 once all is printed.
int main()
{
    dump_captions();
    for (std::int32_t number = -1; number <= 8; ++number) {
        const auto language = static_cast<Language>(number);
        dump_messages(language);
        dump_io_messages(language);
        dump_account_messages(language);
        dump_recognition(language);
        dump_outcome(language);
    }
    return 0;
}
