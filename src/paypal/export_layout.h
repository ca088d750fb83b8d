#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavrel {

// The values an export can hold that the conversion or its checks use.
enum class ExportValue {
    date,
    name,
    currency,
    gross,
    fee,
    invoice,
    balance,
    address,
    reference,
    type,
    net,
    status,
    transaction_id,
    balance_impact,
    time,
    time_zone
};
inline constexpr std::size_t export_value_count = 16;

enum class ExportFamily {
    unknown,
    activity, // 41-column activity download, default selection (has Balance Impact, TimeZone ...)
    activity_custom, // activity download with a user-chosen subset or order of fields
    statement, // 18-column statement report (Description, Bank Name ...)
    old_history, // <= 2017 history download (Counterparty Status, Auction Site, Escrow Id ...)
    simple, // 10-column personal download with one Amount column, no Gross/Fee
    personal, // new personal activity: Amount/Fees/Total/Exchange Rate
};

enum class ExportLanguage {
    unknown,
    english,
    dutch,
    german,
    french,
    italian,
    polish,
    spanish,
    japanese,
    portuguese
};

enum class NotRecognised {
    none, // recognised
    empty, // no header at all
    record_typed, // transaction detail / settlement report (first cell RH, FH, SH, CH, SB, SF, SC,
                  // RF, RC, FF, RS, RD ...)
    no_date, // no title reads as the date
    no_amount, // neither gross nor a single amount column
    too_few_titles, // fewer than 3 titles known at all (not a PayPal export)
};

struct ExportColumn {
    std::int32_t column = 0; // counted from 1; 0 when the export has no such column
    std::string title; // the title as the file writes it (quotes removed, otherwise raw)
    // Its title being unknown: found from the column's values, or from where one of PayPal's
    // fixed layouts has it, when what the values found stands where it does there. With column
    // 0, values or position mean the export has no such column: the settings place nothing.
    enum class FoundBy { title, values, position };
    FoundBy found_by = FoundBy::title;
};

struct ExportLayout {
    NotRecognised not_recognised = NotRecognised::empty;
    ExportFamily family = ExportFamily::unknown;
    // What the known titles point to, also when they do not recognise the export.
    ExportFamily titles_family = ExportFamily::unknown;
    ExportLanguage language = ExportLanguage::unknown;
    std::size_t column_count = 0; // titles in the header (a trailing empty title not counted)
    std::array<ExportColumn, export_value_count> columns {};
    bool recognised() const { return not_recognised == NotRecognised::none; }
    const ExportColumn& column(ExportValue value) const;
    bool has(ExportValue value) const { return column(value).column > 0; }
};

// Title text as matched: UTF-8 BOM, surrounding blanks, tabs and no-break spaces (U+00A0,
// U+202F) and surrounding double quotes removed, inner no-break spaces made blanks, runs of
// blanks made one, case folded (ASCII and the accented Latin letters of the eight languages).
std::string normalise_title(std::string_view title);

// A header field as --describe and the window show it: without a BOM and surrounding quotes.
std::string raw_title(std::string_view field);

// PayPal's layouts whose columns stand in a fixed order, as their English titles give them: the
// default activity download (41 columns), the statement report (18), the simple personal
// download (10) and the personal activity download (15).
const std::array<ExportLayout, 4>& usual_layouts();

// Recognises the family, language and columns from the header's fields (as the CSV reader
// splits them: quotes already removed; they may still carry a BOM, blanks, NBSP).
// The family stays unknown when the header is not recognised; the columns found are kept.
ExportLayout recognise_export(const std::vector<std::string>& header_fields);

enum class BalanceImpact { credit, debit, memo, unknown };
// The meaning of a Balance Impact cell in any of the languages (e.g. Credit/Debit/Memo,
// Haben/Soll/Memo, Bij/Af/Memo, Crédit/Débit, Accredito/Addebito, 入金/引落し/備考); compared
// after normalise_title; an empty or unknown text is unknown.
BalanceImpact balance_impact_of(std::string_view value);

// English names for --describe: "activity export (default fields)", "Dutch", "gross", ...
std::string_view family_name(ExportFamily family);
std::string_view language_name(ExportLanguage language);
std::string_view value_name(ExportValue value);

} // namespace kavrel
