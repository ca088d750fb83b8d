#pragma once

#include "formats/statement_sink.h"
#include "lang/messages.h"
#include "settings/conversion_settings.h"

#include <string>

namespace kavrel {

// ISO 20022 bank-to-customer statements (camt.053): one Stmt per statement with its opening and
// closing balances, one Ntry per entry.
class CamtWriter final : public StatementSink, public EntryWriter {
public:
    // created: when the file is made, as an ISO date and time ("2026-12-18T04:30:00").
    CamtWriter(const ConversionSettings& settings, const MessageTexts& texts, std::string created);

    const EntryWriter* entries() const override { return this; }
    void append_entry(std::string& out, const EntryFacts& entry) const override;
    void mark_repeat(
        std::string& text, std::size_t entry_start, std::uint32_t repeat) const override;
    void file_head(std::string& out, const FileFacts& facts) override;
    void statement_head(std::string& out, const StatementFacts& statement) override;
    void fee_entry(std::string& out, const StatementFacts& statement) override;
    void statement_tail(std::string& out, const StatementFacts& statement) override;
    void file_tail(std::string& out, const FileFacts& facts) override;

private:
    void append_amount(std::string& out, Cents amount, bool debit) const;
    void append_balance(std::string& out, std::string_view code, Cents balance,
        std::string_view day_first_date) const;
    void append_code(std::string& out, std::string_view code) const;

    const ConversionSettings& settings_;
    const MessageTexts& texts_;
    const bool version_08_;
    const std::string created_;
};

} // namespace kavrel
