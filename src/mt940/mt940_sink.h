#pragma once

#include "formats/statement_sink.h"
#include "lang/messages.h"
#include "settings/conversion_settings.h"

namespace kavrel {

// The MT940 lines around the entries: :20: to :60F:, the fee entry, :62F:, and the designed
// dialect's :940: first line and the -XXX last line.
class Mt940Sink final : public StatementSink {
public:
    Mt940Sink(const ConversionSettings& settings, const MessageTexts& texts);

    const EntryWriter* entries() const override { return nullptr; }
    void file_head(std::string& out, const FileFacts& facts) override;
    void statement_head(std::string& out, const StatementFacts& statement) override;
    void fee_entry(std::string& out, const StatementFacts& statement) override;
    void statement_tail(std::string& out, const StatementFacts& statement) override;
    void file_tail(std::string& out, const FileFacts& facts) override;

private:
    const ConversionSettings& settings_;
    const MessageTexts& texts_;
};

} // namespace kavrel
