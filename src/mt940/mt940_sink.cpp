/*
 * Supplies the MT940 lines that surround the entries, each appended to the caller's text and
 * finished by put. Dates come from the statement's newest record, except on the opening balance,
 * which has its own. The settings and texts are held by reference and must outlive the sink.
 */
#include "mt940/mt940_sink.h"

#include "mt940/statement_lines.h"

namespace kavrel {

namespace {

    void put(std::string& out, std::string_view line)
    {
        // Limits the mending to the new line; what out already holds stays as it is.
        const std::size_t start = out.size();
        out += line;
        finish_line(out, start);
    }

} // namespace

Mt940Sink::Mt940Sink(const ConversionSettings& settings, const MessageTexts& texts)
    : settings_(settings)
    , texts_(texts)
{
}

void Mt940Sink::file_head(std::string& out, const FileFacts&)
{
    // The standard dialect has no line ahead of the first :20:.
    if (settings_.mt940_dialect != dialect_standard)
        put(out, first_line);
}

void Mt940Sink::statement_head(std::string& out, const StatementFacts& statement)
{
    put(out, statement_reference_line(statement.newest_date));
    put(out, account_line(settings_));
    put(out, statement_number_line);
    // The statement adds up by construction; a broken balance chain is reported apart.
    put(out, opening_balance_line(statement.opening, statement.opening_date, settings_));
}

void Mt940Sink::fee_entry(std::string& out, const StatementFacts& statement)
{
    put(out,
        fee_record_line(
            statement.newest_date, statement.fee_total, statement.fee_type_code, settings_));
    put(out, fee_info_line(statement.period_key, statement.newest_date, settings_, texts_));
}

void Mt940Sink::statement_tail(std::string& out, const StatementFacts& statement)
{
    put(out, closing_balance_line(statement.closing, statement.newest_date, settings_));
}

void Mt940Sink::file_tail(std::string& out, const FileFacts&) { put(out, last_line); }

} // namespace kavrel
