#pragma once

#include "settings/conversion_settings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavrel {

// The window's texts that follow the language, one per destination. Named after the control
// that shows them where there is one.
enum class Caption : std::size_t {
    MenuItem1,
    MenuItem8,
    MenuItem3,
    MenuItem9,
    MenuItem2,
    MenuItem12,
    MenuItem14,
    MenuItem13,
    Button1,
    Button4,
    Button2,
    Label3,
    Label4,
    Label5,
    Label6,
    Label7,
    Label8,
    Label9,
    Label10,
    Label11,
    Label12,
    Label14,
    Label15,
    Label16,
    Label18,
    Label22,
    Label24,
    Label27,
    Label28,
    Label30,
    Label33,
    account_first_line,
    account_hint_structured,
    account_hint_unstructured,
    period_monthly,
    period_daily,
    order_ascending,
    order_descending,
    grid_heading,
    grid_header_row,
    grid_data_row,
    Button1_hint,
    LabelDialect,
    dialect_item_designed,
    dialect_item_standard,
    LabelOutput,
    output_item_mt940,
    output_item_camt053,
    output_item_ofx,
    ComboBoxDateForm_hint,
    date_form_item_file,
    date_form_item_day_first,
    date_form_item_month_first,
    date_form_item_year_first,
    currency_all,
    preview_caption,
    preview_statements,
    preview_period,
    preview_entries,
    preview_fees,
    preview_opening,
    preview_closing,
    preview_balances,
    preview_follow,
    preview_break,
    preview_lines,
    preview_cancel,
    preview_cancelled,
};
inline constexpr std::size_t caption_count
    = static_cast<std::size_t>(Caption::preview_cancelled) + 1;

// Language 0 stands for the texts the window is designed with, before any language is applied.
inline constexpr Language designed_texts = static_cast<Language>(0);

// The text of a destination in language_index (1 to 7 as in messages.h, 0 the designed text);
// empty outside 0 to 7. Line breaks are CR LF.
std::string_view caption(Caption destination, Language language_index);

// The account number label: its first line, CR LF, and the hint for the format (0 structured,
// 1 unstructured); nullopt for any other format or a language outside 0 to 7.
std::optional<std::string> account_label(Language language_index, std::int32_t mt940_format);

// Texts that read the same in every language.
inline constexpr std::string_view application_title = "Kavrel";
inline constexpr std::string_view window_caption = "Paypal CSV to MT940 convertor";
inline constexpr std::string_view format_label = "MT940 format";
inline constexpr std::string_view structured_column_heading = "Column Nr.";
inline constexpr std::array<std::string_view, 2> format_items { "Structured", "Unstructured" };
inline constexpr std::string_view tag_name = "/NAME/";
inline constexpr std::string_view tag_address = "/ADDR/";
inline constexpr std::string_view tag_reference = "/EREF/";
inline constexpr std::string_view tag_invoice = "/REMI/";
inline constexpr std::string_view tag_type = "/TRTP/";
inline constexpr std::string_view csv_filter_description = "Paypal comma seperated values *.csv";
inline constexpr std::string_view csv_filter_pattern = "*.csv";
inline constexpr std::string_view input_designed_text = "*.csv";

// The About text: four lines, each starting with a blank: who, when, the version, and where the
// help pages are (help_location: the web site's address or the shipped pages' path). The version
// is the About box's own short form ("1.0"); kavrel-convert --version prints CMake's full
// project version ("1.0.0").
std::string about_text(std::string_view help_location);

// One entry of the Language menu: its object name, its caption (always in its own language)
// and the language it applies, in the order the menu lists them.
struct LanguageMenuEntry {
    std::string_view object_name;
    std::string_view caption;
    Language language_index;
};
inline constexpr std::array<LanguageMenuEntry, 7> language_menu { {
    { "MenuItem4", "Deutsch", Language::german },
    { "MenuItem10", "English", Language::english },
    { "MenuItem5", "Français", Language::french },
    { "MenuItem7", "Italiano", Language::italian },
    { "MenuItem11", "Nederlands", Language::dutch },
    { "MenuItem6", "Polski", Language::polish },
    { "MenuItem15", "Español", Language::spanish },
} };

// An entry of the currency box for a loaded file: the code and how many rows of the file are in
// it, e.g. "EUR (1,204 rows)", with the digits grouped and the noun as the language writes them.
std::string currency_item(std::string_view code, std::uint64_t rows, Language language_index);

// Said after the recognition line when a loaded file holds no row in the currency that was chosen
// and its main currency (the one with the most rows) is chosen instead, e.g. "The file holds no
// EUR: USD, its main currency, is chosen."
std::string main_currency_line(
    std::string_view chosen, std::string_view main, Language language_index);

} // namespace kavrel
