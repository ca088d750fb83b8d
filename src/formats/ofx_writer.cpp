/*
 * Builds an OFX 1.0.2 file in SGML form, with one transaction list that all statements share. For
 * that reason statement_head and statement_tail write nothing, and a statement shows only through
 * its entries and its fee entry. file_head needs the date range of the whole file, so its text is
 * made after the entries although it stands before them; file_tail closes the list and adds the
 * final balance. Fields here have no end tag: the line break ends a value, and both append_field
 * and mark_repeat depend on that.
 */
#include "formats/ofx_writer.h"

#include "formats/markup_text.h"
#include "formats/statement_texts.h"

namespace kavrel {

namespace {

    // The lengths OFX 1.0.2 allows.
    constexpr std::size_t name_length = 32;
    constexpr std::size_t memo_length = 255;
    constexpr std::size_t id_length = 255;

    // append_markup_text turns line breaks inside text into blanks, so a value cannot run into the
    // next line and the CRLF marks its end.
    void append_field(
        std::string& out, std::string_view tag, std::string_view text, std::size_t max_characters)
    {
        out += '<';
        out += tag;
        out += '>';
        append_markup_text(out, text, max_characters, Markup::sgml);
        out += "\r\n";
    }

    // "31-03-2023" becomes "20230331"; a text shorter than ten characters appends nothing.
    void append_compact_date(std::string& out, std::string_view day_first)
    {
        if (day_first.size() < 10)
            return;
        out += day_first.substr(6, 4);
        out += day_first.substr(3, 2);
        out += day_first.substr(0, 2);
    }

    void append_compact_date(std::string& out, const CalendarDate& date)
    {
        std::string iso;
        // Goes through the ISO form for its zero padding, then takes the parts from around the
        // hyphens.
        append_iso_date(iso, date);
        out += iso.substr(0, 4);
        out += iso.substr(5, 2);
        out += iso.substr(8, 2);
    }

    void append_signed(std::string& out, Cents amount)
    {
        // append_decimal writes the magnitude only, so -5 needs its minus here to become "-0.05".
        if (amount < 0)
            out += '-';
        append_decimal(out, amount);
    }

    bool is_digit(char c) { return c >= '0' && c <= '9'; }

    // HHMMSS from "14:05:09" or "9:05"; false when the time does not read so.
    bool append_clock(std::string& out, std::string_view time)
    {
        // Collected apart from out, so that a time refused halfway leaves out unchanged;
        // append_entry relies on this for its IDs.
        std::string digits;
        std::size_t part_digits = 0;
        std::size_t parts = 1;
        for (const char c : time) {
            if (c == ':') {
                // Refuses a colon with no digit before it and a fourth part.
                if (part_digits == 0 || ++parts > 3)
                    return false;
                // Pads a part of one digit: for "9:05" the "9" becomes "09", and the result is
                // "090500".
                if (part_digits == 1)
                    digits.insert(digits.size() - 1, 1, '0');
                part_digits = 0;
            } else if (is_digit(c) && part_digits < 2) {
                digits += c;
                ++part_digits;
            } else {
                return false;
            }
        }
        // The last part has no colon after it to set off the padding above.
        if (part_digits == 1)
            digits.insert(digits.size() - 1, 1, '0');
        // Refuses a bare number such as "14" and a time that ends in a colon.
        if (parts < 2 || part_digits == 0)
            return false;
        // Seconds that were not given become 00.
        digits.resize(6, '0');
        out += digits;
        return true;
    }

    // Accepts one to five capital letters. For other names append_entry writes the offset without
    // a name.
    bool zone_name(std::string_view zone)
    {
        if (zone.empty() || zone.size() > 5)
            return false;
        for (const char c : zone)
            if (c < 'A' || c > 'Z')
                return false;
        return true;
    }

} // namespace

// settings and texts are held by reference and must outlive the writer; created is copied into the
// head as it stands.
OfxWriter::OfxWriter(
    const ConversionSettings& settings, const MessageTexts& texts, std::string created)
    : settings_(settings)
    , texts_(texts)
    , created_(std::move(created))
{
}

void OfxWriter::append_entry(std::string& out, const EntryFacts& entry) const
{
    out += "<STMTTRN>\r\n<TRNTYPE>";
    out += entry.debit ? "DEBIT" : "CREDIT";
    out += "\r\n<DTPOSTED>";
    append_compact_date(out, entry.date);
    // A time without its offset would be read as UTC and could move the entry to another day:
    // only a time whose zone is known in whole hours, as OFX writes offsets, is written.
    std::string clock;
    // The tests run in this order so that the offset is read only when present. 19800 seconds is
    // five and a half hours and leaves a remainder of 1800, so that entry gets its date alone.
    if (entry.zone_offset && *entry.zone_offset % 3600 == 0 && append_clock(clock, entry.time)) {
        out += clock;
        // The time 14:05:09 with an offset of 3600 and zone CET is written as "140509[+1:CET]".
        const std::int32_t hours = *entry.zone_offset / 3600;
        out += '[';
        out += hours < 0 ? '-' : '+';
        out += std::to_string(hours < 0 ? -hours : hours);
        if (zone_name(entry.zone)) {
            out += ':';
            out += entry.zone;
        }
        out += ']';
    }
    out += "\r\n<TRNAMT>";
    // The debit flag alone decides the sign, whatever sign gross has: 1250 as a debit gives
    // "-12.50".
    const Cents magnitude = entry.gross < 0 ? -entry.gross : entry.gross;
    append_signed(out, entry.debit ? -magnitude : magnitude);
    out += "\r\n";
    if (has_markup_text(entry.reference)) {
        append_field(out, "FITID", entry.reference, id_length);
    } else {
        // Without a transaction ID the row's moment, amount and balance stand for it, as the
        // next export of the same rows gives them too; without a balance, where the row stands.
        std::string id;
        // For 31 March 2023, 14:05:09, a gross of -1250 and a balance of 5000 the ID is
        // "20230331-140509--12.50-50.00". A time that does not read leaves its place empty, but
        // the hyphens stay.
        append_compact_date(id, entry.date);
        id += '-';
        append_clock(id, entry.time);
        id += '-';
        append_signed(id, entry.gross);
        id += '-';
        // The '@' keeps a record's offset from looking like a balance.
        if (entry.balance)
            append_signed(id, *entry.balance);
        else
            id += '@' + std::to_string(entry.offset);
        append_field(out, "FITID", id, id_length);
    }
    if (has_markup_text(entry.name))
        append_field(out, "NAME", entry.name, name_length);
    std::string memo(entry.type);
    const std::string invoice = invoice_text(entry.invoice, settings_);
    if (!invoice.empty())
        memo += has_markup_text(memo) ? ", " + invoice : invoice;
    if (has_markup_text(memo))
        append_field(out, "MEMO", memo, memo_length);
    out += "</STMTTRN>\r\n";
}

// The CRLF serves as the closing mark because FITID has no end tag. The search starts at
// entry_start, so earlier entries in text keep their IDs.
void OfxWriter::mark_repeat(std::string& text, std::size_t entry_start, std::uint32_t repeat) const
{
    mark_repeated_id(text, entry_start, "<FITID>", "\r\n", repeat, id_length);
}

// Needs facts filled in, which head_needs_file_facts asks for: both dates of the list come from
// them.
void OfxWriter::file_head(std::string& out, const FileFacts& facts)
{
    out += "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:UTF-8\r\n"
           "CHARSET:NONE\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n"
           "<OFX>\r\n<SIGNONMSGSRSV1>\r\n<SONRS>\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n"
           "</STATUS>\r\n<DTSERVER>";
    out += created_;
    out += "\r\n<LANGUAGE>ENG\r\n</SONRS>\r\n</SIGNONMSGSRSV1>\r\n<BANKMSGSRSV1>\r\n<STMTTRNRS>\r\n"
           "<TRNUID>0\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n</STATUS>\r\n<STMTRS>\r\n"
           "<CURDEF>";
    out += settings_.currency_code;
    out += "\r\n<BANKACCTFROM>\r\n<BANKID>PAYPAL\r\n";
    // 22 characters is the length OFX allows for an account ID.
    append_field(out, "ACCTID", account_id(settings_), 22);
    out += "<ACCTTYPE>CHECKING\r\n</BANKACCTFROM>\r\n<BANKTRANLIST>\r\n<DTSTART>";
    // The range starts at the opening date of the oldest statement, not at the date of its first
    // entry.
    append_compact_date(out, facts.oldest_opening_date);
    out += "\r\n<DTEND>";
    append_compact_date(out, facts.newest_date);
    out += "\r\n";
}

void OfxWriter::statement_head(std::string&, const StatementFacts&) { }

void OfxWriter::fee_entry(std::string& out, const StatementFacts& statement)
{
    out += "<STMTTRN>\r\n<TRNTYPE>FEE\r\n<DTPOSTED>";
    append_compact_date(out, statement.newest_date);
    out += "\r\n<TRNAMT>";
    // fee_total is written with its own sign, whereas append_entry sets the sign from a flag.
    append_signed(out, statement.fee_total);
    out += "\r\n";
    // One fee entry per statement: its date names it.
    std::string id = "FEE-";
    append_compact_date(id, statement.newest_date);
    append_field(out, "FITID", id, id_length);
    out += "<NAME>PayPal\r\n";
    append_field(out, "MEMO", fee_text(statement, settings_, texts_), memo_length);
    out += "</STMTTRN>\r\n";
}

void OfxWriter::statement_tail(std::string&, const StatementFacts&) { }

// Closes the elements file_head left open, so the two must change together. LEDGERBAL has to
// follow the transaction list, and its balance and date are those of the newest statement.
void OfxWriter::file_tail(std::string& out, const FileFacts& facts)
{
    out += "</BANKTRANLIST>\r\n<LEDGERBAL>\r\n<BALAMT>";
    append_signed(out, facts.closing);
    out += "\r\n<DTASOF>";
    append_compact_date(out, facts.newest_date);
    out += "\r\n</LEDGERBAL>\r\n</STMTRS>\r\n</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n";
}

} // namespace kavrel
