/*
 * Builds the short texts statements carry from an entry's or statement's facts, the settings and
 * the message texts. entry_text gets its invoice part from invoice_text, whose empty result makes
 * it drop out together with its separator.
 */
#include "formats/statement_texts.h"

#include "formats/markup_text.h"

namespace kavrel {

std::string invoice_text(std::string_view invoice, const ConversionSettings& settings)
{
    if (!has_markup_text(invoice))
        return {};
    std::string text = settings.invoice_prefix;
    if (!text.empty())
        text += ' ';
    text += invoice;
    return text;
}

std::string entry_text(const EntryFacts& entry, const ConversionSettings& settings)
{
    std::string text;
    const auto add = [&](std::string_view part) {
        if (!has_markup_text(part))
            return;
        if (!text.empty())
            text += ", ";
        text += part;
    };
    add(entry.name);
    add(entry.type);
    add(invoice_text(entry.invoice, settings));
    return text;
}

std::string fee_text(
    const StatementFacts& statement, const ConversionSettings& settings, const MessageTexts& texts)
{
    std::string text;
    if (settings.statement_period == statement_period_monthly) {
        text += texts.msg_fee_month;
        text += statement.period_key;
    } else {
        text += texts.msg_fee_day;
        text += statement.period_key;
        text += texts.msg_month;
        // Takes characters 3 and 4 as the month, "03" in "31.03.2024"; substr throws
        // std::out_of_range when the date has fewer than three characters.
        text += statement.newest_date.substr(3, 2);
    }
    return text;
}

std::string account_id(const ConversionSettings& settings)
{
    std::string id;
    // Only spaces are dropped, so "12 34" gives "1234" and a number made of spaces counts as none.
    for (const char c : settings.account_number)
        if (c != ' ')
            id += c;
    return id.empty() ? std::string("PAYPAL") : id;
}

} // namespace kavrel
