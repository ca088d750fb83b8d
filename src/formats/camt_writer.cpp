/*
 * Builds a camt.053 XML file as text appended to strings the caller owns. file_head opens the
 * document, statement_head opens a Stmt with its account and both balances, entries and the fee
 * follow as Ntry blocks, and the two tails close what the heads opened. Values from the export go
 * through append_element, which escapes and shortens them, while the currency code is also written
 * directly. The version chosen in the settings changes three things: the namespace, the form of
 * the status and the wrapper around a party. mark_repeat works afterwards on the finished text of
 * an entry, so it depends on the exact tags append_entry writes.
 */
#include "formats/camt_writer.h"

#include "formats/markup_text.h"
#include "formats/statement_texts.h"

namespace kavrel {

namespace {

    // The lengths the schema allows.
    constexpr std::size_t max35 = 35;
    constexpr std::size_t max70 = 70;
    constexpr std::size_t max140 = 140;
    constexpr std::size_t max500 = 500;

    // An entry's status, booking date and value date (the same day).
    template <class Date> void append_booking(std::string& out, bool version_08, const Date& date)
    {
        // Version 08 holds the status code in a Cd child, version 02 holds it directly.
        out += version_08 ? "<Sts><Cd>BOOK</Cd></Sts>\n" : "<Sts>BOOK</Sts>\n";
        out += "<BookgDt><Dt>";
        // Date is a CalendarDate for a row and a day-first text for the fee entry; the overloads
        // of append_iso_date tell them apart.
        append_iso_date(out, date);
        out += "</Dt></BookgDt>\n<ValDt><Dt>";
        append_iso_date(out, date);
        out += "</Dt></ValDt>\n";
    }

    // The element is written even when nothing of text is left, so append_entry tests optional
    // fields before it calls this. name goes out unescaped and must be a plain tag name.
    void append_element(
        std::string& out, std::string_view name, std::string_view text, std::size_t max_characters)
    {
        out += '<';
        out += name;
        out += '>';
        append_markup_text(out, text, max_characters, Markup::xml);
        out += "</";
        out += name;
        out += ">\n";
    }

    // ISO 20022 IBANs: two letters, two digits, up to thirty letters or digits.
    bool is_iban(std::string_view id)
    {
        const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
        const auto digit = [](char c) { return c >= '0' && c <= '9'; };
        // The length comes first because the tests after it index up to id[3]. 34 is the four
        // leading characters plus thirty.
        if (id.size() < 5 || id.size() > 34 || !upper(id[0]) || !upper(id[1]) || !digit(id[2])
            || !digit(id[3]))
            return false;
        // Small letters pass here but not in the country code at the front.
        for (const char c : id.substr(4))
            if (!upper(c) && !digit(c) && !(c >= 'a' && c <= 'z'))
                return false;
        return true;
    }

} // namespace

// settings and texts are kept as references and must outlive the writer. A camt_version other than
// camt_version_08 gives version 02.
CamtWriter::CamtWriter(
    const ConversionSettings& settings, const MessageTexts& texts, std::string created)
    : settings_(settings)
    , texts_(texts)
    , version_08_(settings.camt_version == camt_version_08)
    , created_(std::move(created))
{
}

// append_decimal drops the sign, so the direction lies in CdtDbtInd alone: -1234 with debit set
// becomes 12.34 and DBIT. The caller decides debit; it is not derived from the amount here.
void CamtWriter::append_amount(std::string& out, Cents amount, bool debit) const
{
    out += "<Amt Ccy=\"";
    out += settings_.currency_code;
    out += "\">";
    append_decimal(out, amount);
    out += "</Amt>\n<CdtDbtInd>";
    out += debit ? "DBIT" : "CRDT";
    out += "</CdtDbtInd>\n";
}

void CamtWriter::append_balance(
    std::string& out, std::string_view code, Cents balance, std::string_view day_first_date) const
{
    out += "<Bal>\n<Tp><CdOrPrtry><Cd>";
    out += code;
    out += "</Cd></CdOrPrtry></Tp>\n";
    // A balance of zero counts as a credit.
    append_amount(out, balance, balance < 0);
    out += "<Dt><Dt>";
    append_iso_date(out, day_first_date);
    out += "</Dt></Dt>\n</Bal>\n";
}

void CamtWriter::append_code(std::string& out, std::string_view code) const
{
    out += "<BkTxCd><Prtry><Cd>";
    // A code is required; settings may leave it empty.
    append_markup_text(out, has_markup_text(code) ? code : "NMSC", max35, Markup::xml);
    out += "</Cd></Prtry></BkTxCd>\n";
}

// The schema fixes the order of an Ntry's children, so these steps cannot be rearranged freely.
void CamtWriter::append_entry(std::string& out, const EntryFacts& entry) const
{
    // Tested once because the reference is written three times below; without one, all three
    // places and the Refs block are left out.
    const bool reference = has_markup_text(entry.reference);
    out += "<Ntry>\n";
    append_amount(out, entry.gross, entry.debit);
    append_booking(out, version_08_, entry.date);
    if (reference)
        append_element(out, "AcctSvcrRef", entry.reference, max35);
    append_code(out, entry.type_code);
    out += "<NtryDtls><TxDtls>\n";
    if (reference) {
        out += "<Refs>\n";
        append_element(out, "AcctSvcrRef", entry.reference, max35);
        out += "<Prtry><Tp>FI-UMSATZ-ID</Tp>";
        append_element(out, "Ref", entry.reference, max35);
        out += "</Prtry>\n</Refs>\n";
    }
    const bool name = has_markup_text(entry.name);
    const bool address = has_markup_text(entry.address);
    if (name || address) {
        // The other party pays a credit and receives a debit.
        const std::string_view party = entry.debit ? "Cdtr" : "Dbtr";
        out += "<RltdPties><";
        out += party;
        // The closing tags further down test version_08_ again and must stay in step with this
        // line.
        out += version_08_ ? "><Pty>\n" : ">\n";
        if (name)
            append_element(out, "Nm", entry.name, max140);
        if (address) {
            out += "<PstlAdr>";
            append_element(out, "AdrLine", entry.address, max70);
            out += "</PstlAdr>\n";
        }
        out += version_08_ ? "</Pty></" : "</";
        out += party;
        out += "></RltdPties>\n";
    }
    // invoice has to stay a named string: remittance may be a view into it and is read afterwards.
    // The row's type stands in when there is no invoice text.
    const std::string invoice = invoice_text(entry.invoice, settings_);
    const std::string_view remittance = invoice.empty() ? entry.type : std::string_view(invoice);
    if (has_markup_text(remittance)) {
        out += "<RmtInf>";
        append_element(out, "Ustrd", remittance, max140);
        out += "</RmtInf>\n";
    }
    out += "</TxDtls></NtryDtls>\n";
    // Some readers take the entry's text from here alone.
    const std::string text = entry_text(entry, settings_);
    if (!text.empty())
        append_element(out, "AddtlNtryInf", text, max500);
    out += "</Ntry>\n";
}

// Both tags are needed because append_entry puts the reference in two AcctSvcrRef elements and one
// Ref. With repeat 2, "ABC" becomes "ABC-2" in all three. "<Ref>" does not match "<Refs>", and
// values cannot contain either tag since their '<' is escaped.
void CamtWriter::mark_repeat(std::string& text, std::size_t entry_start, std::uint32_t repeat) const
{
    mark_repeated_id(text, entry_start, "<AcctSvcrRef>", "</AcctSvcrRef>", repeat, max35);
    mark_repeated_id(text, entry_start, "<Ref>", "</Ref>", repeat, max35);
}

void CamtWriter::file_head(std::string& out, const FileFacts&)
{
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.";
    out += version_08_ ? "08" : "02";
    out += "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n<BkToCstmrStmt>\n"
           "<GrpHdr>\n";
    // The digits of the creation time make the message ID: "2026-12-18T04:30:00" and EUR give
    // "20261218043000-EUR".
    std::string id;
    for (const char c : created_)
        if (c >= '0' && c <= '9')
            id += c;
    append_element(out, "MsgId", id + "-" + settings_.currency_code, max35);
    append_element(out, "CreDtTm", created_, max35);
    out += "</GrpHdr>\n";
}

void CamtWriter::statement_head(std::string& out, const StatementFacts& statement)
{
    out += "<Stmt>\n";
    // The statement's month or day and currency name it within the file.
    std::string id;
    append_iso_date(id, statement.newest_date);
    // Cuts "2023-03-31" to "2023-03"; this relies on newest_date having yielded a full date.
    if (settings_.statement_period == statement_period_monthly)
        id.resize(7);
    id += '-';
    id += settings_.currency_code;
    append_element(out, "Id", id, max35);
    append_element(out, "CreDtTm", created_, max35);
    const std::string account = account_id(settings_);
    out += "<Acct>\n<Id>";
    if (is_iban(account)) {
        append_element(out, "IBAN", account, max35);
    } else {
        out += "<Othr>";
        // The schema allows 34 characters for this Id, one fewer than max35.
        append_element(out, "Id", account, 34);
        out += "</Othr>";
    }
    out += "</Id>\n<Ccy>";
    out += settings_.currency_code;
    out += "</Ccy>\n</Acct>\n";
    // The opening balance carries its own date, the closing one that of the newest entry.
    append_balance(out, "OPBD", statement.opening, statement.opening_date);
    append_balance(out, "CLBD", statement.closing, statement.newest_date);
}

void CamtWriter::fee_entry(std::string& out, const StatementFacts& statement)
{
    out += "<Ntry>\n";
    // The sign of the total gives the direction here, since StatementFacts has no debit flag: -250
    // becomes 2.50 and DBIT.
    append_amount(out, statement.fee_total, statement.fee_total < 0);
    append_booking(out, version_08_, statement.newest_date);
    append_code(out, statement.fee_type_code);
    const std::string text = fee_text(statement, settings_, texts_);
    out += "<NtryDtls><TxDtls>\n<RmtInf>";
    append_element(out, "Ustrd", text, max140);
    out += "</RmtInf>\n</TxDtls></NtryDtls>\n";
    append_element(out, "AddtlNtryInf", text, max500);
    out += "</Ntry>\n";
}

void CamtWriter::statement_tail(std::string& out, const StatementFacts&) { out += "</Stmt>\n"; }

void CamtWriter::file_tail(std::string& out, const FileFacts&)
{
    out += "</BkToCstmrStmt>\n</Document>\n";
}

} // namespace kavrel
