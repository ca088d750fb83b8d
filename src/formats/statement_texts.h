#pragma once

#include "formats/statement_sink.h"
#include "lang/messages.h"
#include "settings/conversion_settings.h"

#include <string>
#include <string_view>

namespace kavrel {

// The invoice with the settings' prefix ("INVOICE 1001"); empty without an invoice.
std::string invoice_text(std::string_view invoice, const ConversionSettings& settings);

// What an entry says in one line: name, type and invoice, those that are there.
std::string entry_text(const EntryFacts& entry, const ConversionSettings& settings);

// The text of a statement's fee entry, as the MT940 file words it ("Paypal fee month 03").
std::string fee_text(
    const StatementFacts& statement, const ConversionSettings& settings, const MessageTexts& texts);

// The account as statements name it; accounts without a number are PayPal's.
std::string account_id(const ConversionSettings& settings);

} // namespace kavrel
