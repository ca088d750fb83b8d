#include "lang/captions.h"

#include "lang/catalogue.h"
#include "lang/messages.h"

#include "settings/conversion_settings.h"

#include <iterator>

namespace kavrel {

namespace {

    // One row per destination, in the order of Caption: the designed text and the catalogues'
    // entry, whose context is the destination's name.
    struct CaptionRow {
        std::string_view designed;
        Text text;
    };

    // clang-format off
    constexpr CaptionRow caption_table[] = {
        { "Settings", { "MenuItem1", "Settings" } },
        { "Default settings", { "MenuItem8", "Default settings" } },
        { "Exit", { "MenuItem3", "Exit" } },
        { "Language", { "MenuItem9", "Language" } },
        { "Help", { "MenuItem2", "Help" } },
        { "Help", { "MenuItem12", "Help" } },
        { "update", { "MenuItem14", "Update" } },
        { "about", { "MenuItem13", "About" } },
        { "Load CSV file", { "Button1", "Load CSV file" } },
        { "Layout check", { "Button4", "Layout check" } },
        { "Convert", { "Button2", "Convert" } },
        { "Advanced settings", { "Label3", "Advanced settings" } },
        { "Date ", { "Label4", "Date" } },
        { "Name", { "Label5", "Name" } },
        { "Currency", { "Label6", "Currency" } },
        { "Gross", { "Label7", "Gross" } },
        { "Paypal fee", { "Label8", "Paypal fee" } },
        { "Invoice nr.", { "Label9", "Invoice nr." } },
        { "Balance", { "Label10", "Balance" } },
        { "Type of transaction", { "Label11", "Type of transaction" } },
        { "Transaction reference", { "Label12", "Transaction reference" } },
        { "Invoice prefix", { "Label14", "Invoice prefix" } },
        { "For MT940 structured only", { "Label15", "For MT940 structured only" } },
        { "Address counterpart", { "Label16", "Address counterpart" } },
        { "Column Nr.", { "Label18", "Column nr." } },
        { "Currency that affacts the balance", { "Label22", "Currency that affacts the balance" } },
        { "MT940 bank copy period", { "Label24", "MT940 bank copy period" } },
        { "SEPA transaction code tag :61", { "Label27", "SEPA transaction code tag :61" } },
        { "Credit transactions", { "Label28", "Credit transactions" } },
        { "Debit transactions", { "Label30", "Debit transactions" } },
        { "Transaction date order", { "Label33", "Transaction date ranking" } },
        { "Account number, ", { "account_first_line", "Account number," } },
        { "IBAN format (max. 30 positions)", { "account_hint_structured", "IBAN format (max. 30 positions)" } },
        { "your refference (10 positions)", { "account_hint_unstructured", "your refference (min. 10 positions)" } },
        { "Monthly", { "period_monthly", "Monthly" } },
        { "Daily", { "period_daily", "Daily" } },
        { "Ascending", { "order_ascending", "Ascending" } },
        { "Decending", { "order_descending", "Descending" } },
        { "Column nr.", { "grid_heading", "Column nr." } },
        { "Header CSV", { "grid_header_row", "Column title" } },
        { "Data second row", { "grid_data_row", "Data second row" } },
        { "Download a CSV file of your Paypal history of all activities first.\r\nDo not edit or filter data in the CSV file!\r\nThe result of the conversion will be stored in a *.txt \r\nfile with the same name in the MT940 format.", { "Button1_hint", "Download a CSV file of your Paypal history of all activities first.\r\nDo not edit or filter data in the CSV file!\r\nThe result of the conversion will be stored in a *.txt\r\nfile with the same name in the MT940 format." } },
        { "MT940 dialect", { "LabelDialect", "MT940 dialect" } },
        { "as designed (:940:)", { "dialect_item_designed", "as designed (:940:)" } },
        { "standard (all readers)", { "dialect_item_standard", "standard (all readers)" } },
        { "Output format", { "LabelOutput", "Output format" } },
        { "MT940 (.txt)", { "output_item_mt940", "MT940 (.txt)" } },
        { "camt.053 (.xml)", { "output_item_camt053", "camt.053 (.xml)" } },
        { "OFX (.ofx)", { "output_item_ofx", "OFX (.ofx)" } },
        { "The order of day, month and year in the dates of the file chosen.\r\nIt is not saved.", { "ComboBoxDateForm_hint", "The order of day, month and year in the dates of the file chosen.\r\nIt is not saved." } },
        { "Dates: from the file", { "date_form_item_file", "Dates: from the file" } },
        { "Dates: D/M/Y", { "date_form_item_day_first", "Dates: D/M/Y" } },
        { "Dates: M/D/Y", { "date_form_item_month_first", "Dates: M/D/Y" } },
        { "Dates: Y/M/D", { "date_form_item_year_first", "Dates: Y/M/D" } },
        { "All currencies", { "currency_all", "All currencies" } },
        { "Statement preview", { "preview_caption", "Statement preview" } },
        { "Statements", { "preview_statements", "Statements" } },
        { "Period", { "preview_period", "Period" } },
        { "Entries", { "preview_entries", "Entries" } },
        { "Fees", { "preview_fees", "Fees" } },
        { "Opening balance", { "preview_opening", "Opening balance" } },
        { "Closing balance", { "preview_closing", "Closing balance" } },
        { "Balances", { "preview_balances", "Balances" } },
        { "follow", { "preview_follow", "follow" } },
        { "do not follow", { "preview_break", "do not follow" } },
        { "CSV lines", { "preview_lines", "CSV lines" } },
        { "Cancel", { "preview_cancel", "Cancel" } },
        { "Preview cancelled", { "preview_cancelled", "Preview cancelled" } },
    };
    // clang-format on
    static_assert(std::size(caption_table) == caption_count, "one row per destination");

} // namespace

std::string_view caption(Caption destination, Language language_index)
{
    if (language_number(language_index) < 0 || language_number(language_index) > language_count)
        return {};
    const CaptionRow& row = caption_table[static_cast<std::size_t>(destination)];
    return language_index == designed_texts ? row.designed : translated(row.text, language_index);
}

std::optional<std::string> account_label(Language language_index, std::int32_t mt940_format)
{
    if (language_number(language_index) < 0 || language_number(language_index) > language_count)
        return std::nullopt;
    std::string_view hint;
    if (mt940_format == 0)
        hint = caption(Caption::account_hint_structured, language_index);
    else if (mt940_format == 1)
        hint = caption(Caption::account_hint_unstructured, language_index);
    else
        return std::nullopt;
    std::string label(caption(Caption::account_first_line, language_index));
    label += "\r\n";
    label += hint;
    return label;
}

namespace {

    // Digits in groups of three, for the currency box's row counts.
    std::string grouped(std::uint64_t number, std::string_view separator)
    {
        std::string digits = std::to_string(number);
        for (std::size_t end = digits.size(); end > 3; end -= 3)
            digits.insert(end - 3, separator);
        return digits;
    }

} // namespace

std::string currency_item(std::string_view code, std::uint64_t rows, Language language_index)
{
    // French and Polish group digits by a no-break space.
    const std::string_view separator = translated({ "digit group separator", "," }, language_index);
    return std::string(code) + " (" + grouped(rows, separator) + " "
        + std::string(translated_plural("row", rows, language_index)) + ")";
}

std::string main_currency_line(
    std::string_view chosen, std::string_view main, Language language_index)
{
    return fill_placeholders(
        translated(
            "The file holds no {chosen}: {main}, its main currency, is chosen.", language_index),
        { { "{chosen}", chosen }, { "{main}", main } });
}

std::string about_text(std::string_view help_location)
{
    return " The Kavrel developers\r\n December 2026\r\n version 1.0\r\n Help: "
        + std::string(help_location);
}

} // namespace kavrel
