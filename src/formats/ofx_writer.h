#pragma once

#include "formats/statement_sink.h"
#include "lang/messages.h"
#include "settings/conversion_settings.h"

#include <string>

namespace kavrel {

// OFX 1.0.2 in SGML: one STMTRS for the currency, one STMTTRN per entry and per statement's fee,
// the closing balance of the newest statement as LEDGERBAL. The transaction list opens with the
// file's first and last dates, so the head is written last.
class OfxWriter final : public StatementSink, public EntryWriter {
public:
    // created: when the file is made, as YYYYMMDDHHMMSS in UTC.
    OfxWriter(const ConversionSettings& settings, const MessageTexts& texts, std::string created);

    const EntryWriter* entries() const override { return this; }
    void append_entry(std::string& out, const EntryFacts& entry) const override;
    void mark_repeat(
        std::string& text, std::size_t entry_start, std::uint32_t repeat) const override;
    bool head_needs_file_facts() const override { return true; }
    void file_head(std::string& out, const FileFacts& facts) override;
    void statement_head(std::string& out, const StatementFacts& statement) override;
    void fee_entry(std::string& out, const StatementFacts& statement) override;
    void statement_tail(std::string& out, const StatementFacts& statement) override;
    void file_tail(std::string& out, const FileFacts& facts) override;

private:
    const ConversionSettings& settings_;
    const MessageTexts& texts_;
    const std::string created_;
};

} // namespace kavrel
